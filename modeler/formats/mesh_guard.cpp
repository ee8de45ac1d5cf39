/*
 * Checks PLY, STL and OFF data held in memory for content that would upset the importer, and
 * returns a description of the first problem met, or an empty string when there is none. The entry
 * points at the end, plyHazard, stlHazard and offHazard, run the steps in order and stop at the
 * first message. For PLY and OFF, a header is read into a struct and the body is then walked
 * against its counts and types, so the walks rely on what the header step has already refused. STL
 * has no such struct: the size and the first word decide between the binary and the ASCII form.
 * Tokens and OffLines are cursors over the caller's buffer, and their words and lines are views
 * into it, not copies.
 */
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "formats/import_guard_formats.h"

namespace {

bool isSpace(char character) {
  return character == ' ' || character == '\t' || character == '\r' || character == '\n' ||
         character == '\f' || character == '\v';
}

// Whitespace-separated words of a text, with the offset of each.
class Tokens {
 public:
  // size is the end of the readable range counted from data, not the length after at. A caller
  // that passes the whole buffer, a line's end and the line's start therefore gets words of that
  // line alone, with offsets that count from the start of the file.
  Tokens(const uint8_t *data, size_t size, size_t at = 0)
      : text_(reinterpret_cast<const char *>(data), size), at_(at) {}
  bool next(std::string_view &word) {
    while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    start_ = at_;
    while (at_ < text_.size() && !isSpace(text_[at_])) ++at_;
    // At the end of the text the word is empty, which is what makes the result false; start_ then
    // equals the end of the text.
    word = text_.substr(start_, at_ - start_);
    return !word.empty();
  }
  // Valid after a call of next or nextOnLine. When nextOnLine stops at a line end, this is still
  // the start of the word read before.
  size_t offset() const { return start_; }
  // The next word when it is on the current line.
  bool nextOnLine(std::string_view &word) {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r')) ++at_;
    // The line break stays unread, so asking again fails again, while next would cross it to the
    // following line.
    if (at_ < text_.size() && text_[at_] == '\n') {
      word = {};
      return false;
    }
    return next(word);
  }
  // Passes the rest of the current line; returns how long it was.
  size_t skipLine() {
    // Stops on the line break without passing it. The length takes in leading blanks and a CR:
    // after "solid", the rest of "solid cube" with a CR LF ending counts 6 bytes.
    const size_t begin = at_;
    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    return at_ - begin;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
  size_t start_ = 0;
};

// Takes digits alone: from_chars accepts no sign for an unsigned type and no leading blanks, and
// the comparison of last refuses trailing characters as in "12a". A number beyond 64 bits fails
// through status.
bool wholeNumber(std::string_view word, uint64_t &value) {
  const auto [last, status] = std::from_chars(word.data(), word.data() + word.size(), value);
  return status == std::errc() && last == word.data() + word.size();
}

// A decimal number as text files write it; false for words that are none.
bool decimal(std::string_view word, double &value) {
  // from_chars accepts a minus but not a plus, which text files may hold.
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  // from_chars also reads words such as "inf" and "nan", so a true result does not mean a finite
  // number; callers that need one must test for it.
  const auto [last, status] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars leaves value as it was when the number is out of range. Infinity is stored instead,
  // so that a word such as 1e999 counts as a number here and is refused by the finiteness tests.
  if (status == std::errc::result_out_of_range) {
    value = HUGE_VAL;
    return true;
  }
  return status == std::errc() && last == word.data() + word.size();
}

// The importer keeps coordinates in single precision: a larger number is infinite there.
bool isFiniteFloat(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

// point is a ready phrase such as "point 7", and offset counts from the start of the file.
std::string notFinite(const std::string &point, size_t offset) {
  return point + " at offset " + std::to_string(offset) +
         " has a coordinate that is not a finite number";
}

// ---------------------------------------------------------------- PLY

struct PlyProperty {
  std::string name;
  bool isList = false;
  size_t countSize = 0;  // bytes of a list's count in a binary body
  size_t valueSize = 0;  // bytes of a value in a binary body; 0 when unknown
  // Tells about the value type; a list's count type is refused when it is a float, so it needs no
  // flag.
  bool isFloat = false;
};

// The body holds the elements in header order, count instances of each, and an instance holds its
// properties in the order of this vector. Both walks depend on that order being kept.
struct PlyElement {
  std::string name;
  // At most UINT32_MAX, which readPlyHeader enforces.
  uint64_t count = 0;
  std::vector<PlyProperty> properties;
};

enum class PlyFormat { kAscii, kLittleEndian, kBigEndian };

struct PlyHeader {
  bool hasFormat = false;
  PlyFormat format = PlyFormat::kAscii;
  std::vector<PlyElement> elements;
  // The byte after the line break of end_header; set only when the header was read to its end.
  size_t bodyOffset = 0;
};

// Returns 0 for a type it does not know, which callers must refuse before using the size. isFloat
// is written in either case.
size_t plyTypeSize(std::string_view type, bool &isFloat) {
  static const std::pair<const char *, size_t> kTypes[] = {
      {"char", 1},   {"int8", 1},    {"uchar", 1},  {"uint8", 1},  {"short", 2},  {"int16", 2},
      {"ushort", 2}, {"uint16", 2},  {"int", 4},    {"int32", 4},  {"uint", 4},   {"uint32", 4},
      {"float", 4},  {"float32", 4}, {"double", 8}, {"float64", 8}};
  isFloat = type == "float" || type == "float32" || type == "double" || type == "float64";
  for (const auto &[name, size] : kTypes) {
    if (type == name) return size;
  }
  return 0;
}

// A name as PLY writers write them: a letter or underscore, then letters,
// digits, underscores, dots or hyphens. The importer reads a name that starts
// with digits as a count.
bool isPlyName(std::string_view name) {
  // isalpha and isalnum are undefined for negative values, which a plain char can have for bytes
  // above 0x7F, hence the casts.
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
  });
}

// Reads what follows the word "property" and adds it to the element declared last. For "property
// list uchar int vertex_indices", countType is uchar and type becomes int, giving countSize 1,
// valueSize 4 and the name vertex_indices. Like the other checks here it returns an empty string
// on success.
std::string readPlyProperty(Tokens &words, PlyHeader &header) {
  if (header.elements.empty()) return "a property before any element in the header";
  PlyProperty property;
  std::string_view type, countType, name;
  if (!words.next(type)) return "a property without a type in the header";
  if (type == "list") {
    property.isList = true;
    bool countIsFloat = false;
    // type held the word "list" until here and now takes the type of the list's values, so the
    // code below serves lists and single values alike.
    if (!words.next(countType) || !words.next(type)) return "a list property without its types";
    property.countSize = plyTypeSize(countType, countIsFloat);
    if (property.countSize == 0 || countIsFloat) {
      return "a list property counted by \"" + std::string(countType) + "\", not an integer type";
    }
  }
  property.valueSize = plyTypeSize(type, property.isFloat);
  // walkBinaryPly divides by valueSize, so a property of size 0 must not get into the header.
  if (property.valueSize == 0) return "a property of the unknown type \"" + std::string(type) + "\"";
  std::string_view extra;
  // The second call has to fail: it succeeds when another word follows the name.
  if (!words.next(name) || words.next(extra) || !isPlyName(name)) {
    return "a property line that is not TYPE NAME";
  }
  property.name = name;
  // The importer takes duplicate names apart badly (it crashes on some).
  std::vector<PlyProperty> &properties = header.elements.back().properties;
  if (std::any_of(properties.begin(), properties.end(),
                  [&](const PlyProperty &other) { return other.name == name; })) {
    return "the property " + std::string(name) + " comes twice in one element";
  }
  properties.push_back(property);
  return "";
}

// Goes through the text line by line until end_header and fills header on the way. After a
// problem, header may be partly filled and must not be used.
std::string readPlyHeader(const uint8_t *data, size_t size, PlyHeader &header) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  bool first = true;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    // A last line without a line break is not examined, so an end_header that lacks one ends in
    // the message about a file cut short.
    if (end == std::string_view::npos) break;
    std::string_view line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The importer's header parser loops on control bytes and on an
    // end_header with anything after it, so the header is plain text.
    const auto control = std::find_if(line.begin(), line.end(), [](char c) {
      // Without the cast, bytes above 0x7F could be negative and count as control bytes. As it is
      // they pass, for example in a comment with accented letters.
      return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
    });
    if (control != line.end()) {
      return "a control byte in the header at offset " +
             std::to_string(begin + static_cast<size_t>(control - line.begin()));
    }
    // Covers this line alone, so a failing next means that the line has no more words.
    Tokens words(data + begin, line.size());
    // Moved on before the line is parsed: blank lines can then be skipped with continue, and at
    // end_header begin is already the start of the body.
    begin = end + 1;
    std::string_view keyword, value;
    if (!words.next(keyword)) continue;
    // The two sides differ in two cases: the first line with words is not "ply", or a later one
    // is. The value of first tells which message applies.
    if (first != (keyword == "ply")) return first ? "not a PLY file" : "a second ply line in the header";
    first = false;
    if (keyword == "end_header") {
      if (words.next(value)) return "words after end_header on its line";
      if (!header.hasFormat) return "the PLY header has no format line";
      header.bodyOffset = begin;
      return "";
    }
    if (keyword == "format") {
      // Exactly one format line is accepted, and it has to come before the first element.
      if (header.hasFormat || !header.elements.empty()) {
        return "a second format line, or one after the elements";
      }
      std::string_view version, extra;
      if (!words.next(value) || !words.next(version) || words.next(extra) || version != "1.0") {
        return "a format line that is not FORMAT 1.0";
      }
      header.hasFormat = true;
      if (value == "ascii") header.format = PlyFormat::kAscii;
      else if (value == "binary_little_endian") header.format = PlyFormat::kLittleEndian;
      else if (value == "binary_big_endian") header.format = PlyFormat::kBigEndian;
      else return "an unknown PLY format \"" + std::string(value) + "\"";
    } else if (keyword == "element") {
      std::string_view name, count, extra;
      uint64_t instances = 0;
      if (!words.next(name) || !words.next(count) || words.next(extra) || !isPlyName(name) ||
          !wholeNumber(count, instances) || instances > UINT32_MAX) {
        return "an element line that is not NAME COUNT, with a count up to " +
               std::to_string(UINT32_MAX);
      }
      if (std::any_of(header.elements.begin(), header.elements.end(),
                      [&](const PlyElement &other) { return other.name == name; })) {
        return "the element " + std::string(name) + " comes twice";
      }
      // The property lines that follow go to this element, the last in the vector, until another
      // element line comes.
      PlyElement &element = header.elements.emplace_back();
      element.name = name;
      element.count = instances;
    } else if (keyword == "property") {
      // "ply" is in the list below because the first line also runs through this chain after its
      // own test above.
      if (std::string problem = readPlyProperty(words, header); !problem.empty()) return problem;
    } else if (keyword != "comment" && keyword != "obj_info" && keyword != "ply") {
      return "the header line \"" + std::string(keyword.substr(0, 40)) + "\" is not PLY";
    }
  }
  return "the PLY header has no end_header line; the file is cut short";
}

// Puts the most significant byte first into value. The bytes 02 01 give 0x0102 = 258 in
// little-endian order and 0x0201 = 513 in big-endian order. It reads single bytes, so neither
// alignment nor the machine's own byte order matters. The caller must have size bytes at hand, 8
// at most.
uint64_t binaryUnsigned(const uint8_t *bytes, size_t size, bool bigEndian) {
  uint64_t value = 0;
  for (size_t k = 0; k < size; ++k) {
    const uint8_t byte = bytes[bigEndian ? k : size - 1 - k];
    value = value << 8 | byte;
  }
  return value;
}

// size must be 4 or 8. The bits are copied with memcpy because reading them through a pointer of
// another type would be undefined.
double binaryFloat(const uint8_t *bytes, size_t size, bool bigEndian) {
  const uint64_t bits = binaryUnsigned(bytes, size, bigEndian);
  if (size == 4) {
    float value;
    const auto narrow = static_cast<uint32_t>(bits);
    std::memcpy(&value, &narrow, sizeof value);
    return value;
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool isCoordinate(const PlyElement &element, const PlyProperty &property) {
  return element.name == "vertex" && !property.isList &&
         (property.name == "x" || property.name == "y" || property.name == "z");
}

// instance counts from 0, as do the point, vertex and face numbers in the other messages.
std::string cutShort(const PlyElement &element, uint64_t instance) {
  return "the header announces " + std::to_string(element.count) + " " + element.name +
         " elements but the file ends in number " + std::to_string(instance) +
         ": the file is cut short";
}

// Steps through the packed body by the sizes from the header. at never exceeds size, because it
// moves only after a check that the bytes are there; this keeps size - at from wrapping around.
// Bytes after the last element are not looked at.
std::string walkBinaryPly(const uint8_t *data, size_t size, const PlyHeader &header) {
  const bool bigEndian = header.format == PlyFormat::kBigEndian;
  size_t at = header.bodyOffset;
  for (const PlyElement &element : header.elements) {
    // A huge announced count does not keep this loop going: an instance with a property takes at
    // least one byte, so the walk ends with the file. plyHazard refuses announced instances
    // without properties beforehand.
    for (uint64_t instance = 0; instance < element.count; ++instance) {
      for (const PlyProperty &property : element.properties) {
        uint64_t values = 1;
        if (property.isList) {
          if (size - at < property.countSize) return cutShort(element, instance);
          // A negative signed count reads as a huge one and is cut short below.
          values = binaryUnsigned(data + at, property.countSize, bigEndian);
          at += property.countSize;
        }
        // Dividing the bytes left avoids the overflow that values * valueSize could have. With 10
        // bytes left and 4-byte values, 10 / 4 = 2, so a list of 3 is cut short. Past this line
        // the product fits, and the coordinate below can be read.
        if (values > (size - at) / property.valueSize) return cutShort(element, instance);
        if (isCoordinate(element, property) && property.isFloat &&
            !std::isfinite(binaryFloat(data + at, property.valueSize, bigEndian))) {
          return notFinite("point " + std::to_string(instance), at);
        }
        at += static_cast<size_t>(values * property.valueSize);
      }
    }
  }
  return "";
}

// A number the property's type holds: finite and in range, whole for the
// integer types. The importer's results on others vary, out of memory included.
bool fitsPlyType(double value, size_t size, bool isFloat) {
  if (!std::isfinite(value)) return false;
  if (isFloat) return size == 8 || isFiniteFloat(value);
  // One range serves the signed and the unsigned type of a size. For one byte limit is 256, so
  // -128 to 255 pass while 256, -129 and 1.5 do not.
  const double limit = std::ldexp(1.0, static_cast<int>(8 * size));  // unsigned range, signed below
  return value == std::floor(value) && value < limit && value >= -limit / 2;
}

// The importer reads one element per line and stops on a word that is no
// number (leaking what it read), so the body is checked the same way.
std::string walkAsciiPly(const uint8_t *data, size_t size, const PlyHeader &header) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  size_t at = header.bodyOffset;
  for (const PlyElement &element : header.elements) {
    for (uint64_t instance = 0; instance < element.count; ++instance) {
      // An instance needs a line of its own, so a huge announced count stops here once the text is
      // used up.
      if (at >= text.size()) return cutShort(element, instance);
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      // The words end with this line, so that an instance with too few values cannot borrow from
      // the next one. Passing data and at separately keeps the offsets relative to the file.
      Tokens words(data, end, at);
      const std::string where =
          element.name + " number " + std::to_string(instance) + " at offset " + std::to_string(at);
      // True when the line break is the file's last byte or is missing. Too few values on such a
      // line are reported as a file cut short, elsewhere as a faulty line.
      const bool lastLine = end >= text.size() - 1;
      // Without a final line break this is one past the size, which is why the test above uses >=
      // and not ==.
      at = end + 1;
      std::string_view word;
      for (const PlyProperty &property : element.properties) {
        uint64_t values = 1;
        if (property.isList) {
          // The count has to fit its declared type too: 300 is refused for a list counted by
          // uchar.
          if (!words.next(word) || !wholeNumber(word, values) ||
              !fitsPlyType(static_cast<double>(values), property.countSize, false)) {
            return where + " does not give a list count where " + property.name + " belongs";
          }
        }
        // A large count does no harm to the running time, as the loop ends at the first value
        // missing from the line.
        for (uint64_t value = 0; value < values; ++value) {
          double number = 0;
          if (!words.next(word)) {
            return lastLine ? cutShort(element, instance)
                            : where + " holds fewer values than its properties";
          }
          if (!decimal(word, number)) {
            return where + ": \"" + std::string(word.substr(0, 40)) + "\" is not a number";
          }
          // Coordinates are tested first to get the message that names the point; other values get
          // the one that names the property.
          if (isCoordinate(element, property) &&
              !fitsPlyType(number, property.valueSize, property.isFloat)) {
            return notFinite("point " + std::to_string(instance), words.offset());
          }
          if (!fitsPlyType(number, property.valueSize, property.isFloat)) {
            return where + ": \"" + std::string(word.substr(0, 40)) + "\" does not fit the type of " +
                   property.name;
          }
        }
      }
    }
  }
  return "";
}

// ---------------------------------------------------------------- OFF

// The lines of an OFF file that hold something, comments (from #) removed.
class OffLines {
 public:
  OffLines(const uint8_t *data, size_t size) : text_(reinterpret_cast<const char *>(data), size) {}
  // Gives the next line with content, without its comment and line break. Lines that are blank or
  // hold only a comment are passed over, so a returned line has at least one word.
  bool next(std::string_view &line) {
    while (at_ < text_.size()) {
      size_t end = text_.find_first_of("\r\n", at_);
      if (end == std::string_view::npos) end = text_.size();
      line = text_.substr(at_, end - at_);
      start_ = at_;
      // CR and LF each end a line. A CR LF pair thus leaves an empty line between them, which the
      // loop skips.
      at_ = end + 1;
      if (const size_t comment = line.find('#'); comment != std::string_view::npos) {
        line = line.substr(0, comment);
      }
      if (line.find_first_not_of(" \t\f\v") != std::string_view::npos) return true;
    }
    return false;
  }
  size_t offset() const { return start_; }
  // The longest line, for the importer's line buffer of kOffLineBuffer bytes.
  size_t longestLine() const {
    // Measures the whole text wherever the cursor stands, with comments and blank lines included.
    size_t longest = 0;
    for (size_t begin = 0; begin < text_.size();) {
      size_t end = text_.find_first_of("\r\n", begin);
      if (end == std::string_view::npos) end = text_.size();
      longest = std::max(longest, end - begin);
      begin = end + 1;
    }
    return longest;
  }
  // An upper bound on the lines left, for checking the header's counts.
  size_t linesLeft() const {
    // Starts at 1 for a last line without a break. Blank lines, comment lines and both bytes of a
    // CR LF pair count as well, so the result can be too high but not too low.
    size_t lines = at_ < text_.size() ? 1 : 0;
    for (size_t k = at_; k < text_.size(); ++k) lines += text_[k] == '\n' || text_[k] == '\r';
    return lines;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
  size_t start_ = 0;
};

// The importer copies each OFF line into a buffer of this many bytes.
constexpr size_t kOffLineBuffer = 4096;

// The maximum of corners the importer reads in one OFF face.
constexpr uint64_t kOffMaxCorners = 9;

struct OffHeader {
  // 0 for a moment when the keyword has the "n" flag: the dimension then follows as a number, and
  // readOffHeader replaces the 0 with 1 to 3.
  uint64_t dimensions = 3;
  // Vertices carry one number more than the dimension.
  bool homogeneous = false;
  uint64_t vertices = 0;
  uint64_t faces = 0;
};

// Accepts "OFF" with flags before it, each at most once and in the order of the list. "4nOFF" sets
// homogeneous, then dimensions to 0, and leaves no prefix, so it is a keyword; "NCOFF" leaves "C"
// and is not. The fields may be changed even when the result is false.
bool isOffKeyword(std::string_view word, OffHeader &header) {
  if (word.size() < 3 || word.substr(word.size() - 3) != "OFF") return false;
  std::string_view prefix = word.substr(0, word.size() - 3);
  for (const char *flag : {"ST", "C", "N", "4", "n"}) {
    if (prefix.rfind(flag, 0) == 0) {
      if (flag[0] == '4') header.homogeneous = true;
      if (flag[0] == 'n') header.dimensions = 0;
      prefix.remove_prefix(std::strlen(flag));
    }
  }
  return prefix.empty();
}

// On success lines stands behind the line that completed the header, where offVertices has to
// start. For "OFF" and then "8 6 12", needed grows to 3, the second line brings words to 4, and
// the result is 8 vertices and 6 faces.
std::string readOffHeader(const uint8_t *data, OffLines &lines, OffHeader &header) {
  // The keyword, the dimension and the counts, over as many lines as they take.
  std::vector<std::string_view> words;
  // The two counts, for a file without a keyword. A keyword adds one word, and a keyword that
  // announces a dimension adds two. The number of edges is optional and is not waited for.
  size_t needed = 2;
  for (std::string_view line; words.size() < needed && lines.next(line);) {
    // line is a view into data, so the difference of the pointers is its offset in the file.
    const size_t begin = static_cast<size_t>(line.data() - reinterpret_cast<const char *>(data));
    Tokens tokens(data, begin + line.size(), begin);
    for (std::string_view word; tokens.next(word);) words.push_back(word);
    if (words.size() == 0 || needed != 2) continue;
    // A scratch header: the keyword is only sized up here, and is read into the real header once
    // the words are complete.
    OffHeader flags;
    if (isOffKeyword(words[0], flags)) needed += flags.dimensions == 0 ? 2 : 1;
  }
  size_t at = 0;
  if (!words.empty() && isOffKeyword(words[0], header)) ++at;
  if (header.dimensions == 0) {
    if (at >= words.size() || !wholeNumber(words[at], header.dimensions) ||
        header.dimensions == 0 || header.dimensions > 3) {
      return "the OFF header's dimension is not 1, 2 or 3";
    }
    ++at;
  }
  uint64_t edges = 0;
  // A third number is the count of edges. It has to be a whole number when present but is not used
  // otherwise.
  if (words.size() < at + 2 || !wholeNumber(words[at], header.vertices) ||
      !wholeNumber(words[at + 1], header.faces) ||
      (words.size() > at + 2 && !wholeNumber(words[at + 2], edges))) {
    return "the OFF header does not give the numbers of vertices and faces";
  }
  if (header.vertices == 0 || header.faces == 0) return "the OFF file holds no vertices or no faces";
  // The first two tests bound both counts to 32 bits, so their sum cannot overflow in the third. A
  // vertex or a face takes a line of its own, so 8 vertices and 6 faces need at least 14 lines
  // after the header.
  if (header.vertices > UINT32_MAX || header.faces > UINT32_MAX ||
      header.vertices + header.faces > lines.linesLeft()) {
    return "the header counts " + std::to_string(header.vertices) + " vertices and " +
           std::to_string(header.faces) + " faces, more than the file has lines";
  }
  return "";
}

// Takes one line per vertex and leaves lines at the first face. Words after the coordinates, such
// as colours, are not looked at.
std::string offVertices(const uint8_t *data, OffLines &lines, const OffHeader &header) {
  std::string_view line;
  const uint64_t numbers = header.dimensions + (header.homogeneous ? 1 : 0);
  for (uint64_t vertex = 0; vertex < header.vertices; ++vertex) {
    if (!lines.next(line)) return "the file ends in vertex " + std::to_string(vertex);
    const size_t begin = static_cast<size_t>(line.data() - reinterpret_cast<const char *>(data));
    Tokens words(data, begin + line.size(), begin);
    std::string_view word;
    for (uint64_t k = 0; k < numbers; ++k) {
      double value = 0;
      if (!words.next(word)) {
        return "vertex " + std::to_string(vertex) + " at offset " + std::to_string(begin) +
               " has fewer than " + std::to_string(numbers) + " numbers";
      }
      // The last homogeneous number divides the others, so with a zero there the point has no
      // finite coordinates.
      if (!decimal(word, value) || !isFiniteFloat(value) ||
          (header.homogeneous && k + 1 == numbers && value == 0)) {
        return notFinite("point " + std::to_string(vertex), words.offset());
      }
    }
  }
  return "";
}

// Must follow offVertices on the same lines. Words after the corners are not looked at.
std::string offFaces(const uint8_t *data, OffLines &lines, const OffHeader &header) {
  std::string_view line;
  for (uint64_t face = 0; face < header.faces; ++face) {
    if (!lines.next(line)) return "the file ends in face " + std::to_string(face);
    const size_t begin = static_cast<size_t>(line.data() - reinterpret_cast<const char *>(data));
    const std::string where = "face " + std::to_string(face) + " at offset " + std::to_string(begin);
    Tokens words(data, begin + line.size(), begin);
    std::string_view word;
    uint64_t corners = 0;
    if (!words.next(word) || !wholeNumber(word, corners) || corners == 0 ||
        corners > kOffMaxCorners) {
      return where + " does not start with a corner count from 1 to " +
             std::to_string(kOffMaxCorners);
    }
    for (uint64_t k = 0; k < corners; ++k) {
      uint64_t vertex = 0;
      if (!words.next(word) || !wholeNumber(word, vertex)) {
        return where + " lists fewer than its " + std::to_string(corners) + " corners";
      }
      // Corners count from 0: with 8 vertices, 7 is the last one allowed. A negative index has
      // already failed in wholeNumber.
      if (vertex >= header.vertices) {
        return where + " refers to vertex " + std::to_string(vertex) + ", but the file lists " +
               std::to_string(header.vertices);
      }
    }
  }
  return "";
}

// ---------------------------------------------------------------- STL

constexpr size_t kStlHeaderSize = 84;
// Twelve 4-byte floats, for the normal and three corners, and a 2-byte attribute field: 48 + 2.
constexpr size_t kStlTriangleSize = 50;

// Reads the little-endian count in bytes 80 to 83, highest byte first. The caller must have made
// sure of at least 84 bytes.
uint32_t stlTriangleCount(const uint8_t *data) {
  uint32_t count = 0;
  for (int k = 3; k >= 0; --k) count = count << 8 | data[80 + k];
  return count;
}

// size equals the 84-byte header plus 50 bytes for each triangle it counts.
bool isBinaryStl(const uint8_t *data, size_t size) {
  // The size test comes first because the count can be read only then. The product is taken in 64
  // bits, where the largest 32-bit count cannot wrap. 12 triangles make 12 * 50 + 84 = 684 bytes.
  return size >= kStlHeaderSize &&
         uint64_t{stlTriangleCount(data)} * kStlTriangleSize + kStlHeaderSize == size;
}

// A binary file's free-form header may begin with this word too, so stlHazard tries isBinaryStl
// first.
bool startsAsAsciiStl(const uint8_t *data, size_t size) {
  Tokens words(data, size);
  std::string_view word;
  return words.next(word) && word == "solid";
}

// The importer refuses longer names (and leaks as it does).
constexpr size_t kStlMaxName = 1000;

// solid NAME, then facets of three vertices each, then endsolid NAME; a file
// may hold several solids. The importer leaks what it read of a facet that
// breaks this form, so the form is checked in full.
class AsciiStl {
 public:
  AsciiStl(const uint8_t *data, size_t size) : words_(data, size) {}

  // Reads one word ahead: the word that ended one part decides what comes next, either another
  // facet or endsolid. A solid without facets passes, and a text without any word is reported as
  // empty.
  std::string check() {
    std::string_view word;
    bool any = false;
    while (words_.next(word)) {
      if (word != "solid") return expected("solid", word);
      any = true;
      if (words_.skipLine() > kStlMaxName) {  // the solid's name
        return "a solid name longer than " + std::to_string(kStlMaxName) + " bytes";
      }
      if (!words_.next(word)) return "the file ends inside solid, before endsolid";
      while (word == "facet") {
        if (std::string problem = facet(); !problem.empty()) return problem;
        if (!words_.next(word)) return "the file ends before endsolid";
      }
      if (word != "endsolid") return expected("facet or endsolid", word);
      // The name after endsolid is passed over without being compared to the one after solid.
      words_.skipLine();
    }
    return any ? "" : "an empty STL file";
  }

 private:
  std::string expected(const char *what, std::string_view word) const {
    return "\"" + std::string(word.substr(0, 40)) + "\" at offset " + std::to_string(words_.offset()) +
           " where " + what + " belongs";
  }
  // Reads the next word, across line breaks, and wants it to be what. The problem goes into a
  // parameter so that facet can chain the calls with || and stop at the first that fails.
  bool keyword(const char *what, std::string &problem) {
    std::string_view word;
    if (!words_.next(word)) {
      problem = std::string("the file ends where ") + what + " belongs";
      return false;
    }
    if (word != what) {
      problem = expected(what, word);
      return false;
    }
    return true;
  }
  // The numbers must stand on the line of the keyword before them; nextOnLine keeps a short line
  // from taking words of the next. isVertex adds the finiteness test, which normals are not put
  // to.
  bool numbers(int count, bool isVertex, std::string &problem) {
    for (int k = 0; k < count; ++k) {
      std::string_view word;
      double value = 0;
      if (!words_.nextOnLine(word) || !decimal(word, value)) {
        problem = "a number is missing on the line at offset " + std::to_string(words_.offset());
        return false;
      }
      if (isVertex && !isFiniteFloat(value)) {
        problem = notFinite("point " + std::to_string(vertices_), words_.offset());
        return false;
      }
    }
    return true;
  }
  // check has already read the word "facet". The calls follow the order of the words in the file,
  // and || stops at the first failure, so problem holds that one.
  std::string facet() {
    std::string problem;
    if (!keyword("normal", problem) || !numbers(3, false, problem) ||
        !keyword("outer", problem) || !keyword("loop", problem)) {
      return problem;
    }
    for (int k = 0; k < 3; ++k, ++vertices_) {
      if (!keyword("vertex", problem) || !numbers(3, true, problem)) return problem;
    }
    if (!keyword("endloop", problem) || !keyword("endfacet", problem)) return problem;
    return "";
  }

  Tokens words_;
  // Runs on over the facets and solids of the file, so a point's number in a message counts from
  // the file's beginning.
  uint64_t vertices_ = 0;
};

// The importer reads a text format up to its first NUL byte, splits lines at
// CR or LF and words at spaces and tabs only: any other control byte, or a CR
// not ending a line, makes it see other words than the checks do.
std::string controlInText(const uint8_t *data, size_t size) {
  for (size_t at = 0; at < size; ++at) {
    const uint8_t byte = data[at];
    // A CR passes only directly before an LF; a CR as the very last byte is refused, and the bound
    // keeps the look ahead inside the data.
    const bool lineEnd = byte == '\n' || (byte == '\r' && at + 1 < size && data[at + 1] == '\n');
    if ((byte < 0x20 && byte != '\t' && !lineEnd) || byte == 0x7F) {
      return "a control byte (" + std::to_string(byte) + ") at offset " + std::to_string(at) +
             " in the text";
    }
  }
  return "";
}

}  // namespace

// The header comes first, since the later steps use its elements. The layout is checked before the
// body is walked, because the walk counts on instances that take up space.
std::string plyHazard(const uint8_t *data, size_t size) {
  PlyHeader header;
  if (std::string problem = readPlyHeader(data, size, header); !problem.empty()) return problem;
  // A binary body may hold any byte, so there the text ends with the header.
  const size_t textEnd = header.format == PlyFormat::kAscii ? size : header.bodyOffset;
  if (std::string problem = controlInText(data, textEnd); !problem.empty()) return problem;
  // The importer refuses faces before vertices only after reading them, out
  // of memory on some.
  const auto named = [&](const char *name) {
    return std::find_if(header.elements.begin(), header.elements.end(),
                        [&](const PlyElement &element) { return element.name == name; });
  };
  // find_if gives end() for a missing element, and end() is not before anything. A file with
  // vertices and no faces therefore passes, while faces placed ahead of the vertices do not.
  if (named("vertex") == header.elements.end() || named("face") < named("vertex")) {
    return "no vertex element before the faces";
  }
  for (const PlyElement &element : header.elements) {
    // The importer runs out of memory on some vertex elements with a list.
    if (element.name == "vertex" &&
        std::any_of(element.properties.begin(), element.properties.end(),
                    [](const PlyProperty &property) { return property.isList; })) {
      return "a list property in the vertex element, which the importer cannot read";
    }
    // Such instances take no bytes, so the end of the file would not stop the binary walk from
    // counting through them.
    if (element.count > 0 && element.properties.empty()) {
      return "element " + element.name + " claims " + std::to_string(element.count) +
             " instances of nothing";
    }
  }
  return header.format == PlyFormat::kAscii ? walkAsciiPly(data, size, header)
                                            : walkBinaryPly(data, size, header);
}

std::string stlHazard(const uint8_t *data, size_t size) {
  // The importer takes a file for binary when the count matches the size in
  // 32-bit arithmetic, where a huge count can wrap around to a small file.
  const bool wrapsToSize =
      size >= kStlHeaderSize &&
      static_cast<uint32_t>(stlTriangleCount(data) * uint32_t{kStlTriangleSize} + kStlHeaderSize) ==
          static_cast<uint32_t>(size);
  // A true binary file also meets the first test, so it is ruled out here. A count of 2147483660
  // is caught: times 50 plus 84 it comes to 684 in 32 bits, the size of a file with 12 triangles.
  if (wrapsToSize && !isBinaryStl(data, size)) {
    return "the binary STL header counts " + std::to_string(stlTriangleCount(data)) +
           " triangles, far more than the file's " + std::to_string(size) + " bytes hold";
  }
  if (isBinaryStl(data, size)) {
    const uint32_t triangles = stlTriangleCount(data);
    for (uint64_t triangle = 0; triangle < triangles; ++triangle) {
      // isBinaryStl has matched the size to the count, so these reads stay inside the data.
      const size_t at = kStlHeaderSize + triangle * kStlTriangleSize + 12;  // past the normal
      for (size_t k = 0; k < 9; ++k) {
        if (!std::isfinite(binaryFloat(data + at + 4 * k, 4, false))) {
          // k / 3 is the corner within the triangle. For triangle 2 and k = 4 this is point 3 * 2
          // + 1 = 7, at offset 84 + 100 + 12 + 16 = 212.
          return notFinite("point " + std::to_string(3 * triangle + k / 3), at + 4 * k);
        }
      }
    }
    return "";
  }
  // Control bytes are looked for only now, as a binary file would be full of them.
  if (startsAsAsciiStl(data, size)) {
    if (std::string problem = controlInText(data, size); !problem.empty()) return problem;
    return AsciiStl(data, size).check();
  }
  if (size < kStlHeaderSize) return "too short for a binary STL file (" + std::to_string(size) + " bytes)";
  // Neither form matched. The product below is taken in 64 bits, so the message gives the true
  // size for a large count.
  const uint64_t triangles = stlTriangleCount(data);
  return "a binary STL file counting " + std::to_string(triangles) + " triangles takes " +
         std::to_string(triangles * kStlTriangleSize + kStlHeaderSize) + " bytes, but the file holds " +
         std::to_string(size);
}

std::string offHazard(const uint8_t *data, size_t size) {
  if (std::string problem = controlInText(data, size); !problem.empty()) return problem;
  OffLines lines(data, size);
  // Tested before any parsing; 4095 bytes pass and 4096 do not.
  if (lines.longestLine() >= kOffLineBuffer) {
    return "a line longer than " + std::to_string(kOffLineBuffer - 1) + " bytes";
  }
  OffHeader header;
  // The three steps share the cursor in lines, each starting where the one before stopped, so
  // their order cannot change. offFaces also needs the vertex count from the header.
  if (std::string problem = readOffHeader(data, lines, header); !problem.empty()) return problem;
  if (std::string problem = offVertices(data, lines, header); !problem.empty()) return problem;
  return offFaces(data, lines, header);
}
