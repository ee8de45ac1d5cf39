#include "formats/obj_reader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <istream>
#include <map>
#include <new>
#include <streambuf>
#include <string_view>
#include <vector>

#include "formats/file_bytes.h"

namespace {

// ---------------------------------------------------------------- line check

// What the lines so far have defined, for checking the faces' references.
struct DefinedCounts {
  // Signed, so that isReference can negate a count to get the lower bound of a relative reference.
  int64_t positions = 0;
  int64_t texcoords = 0;
  int64_t normals = 0;
};

// The numbers of the v and vt lines, read exactly: tinyobjloader's own number
// parser is not correctly rounded, so a written double would not come back.
struct ExactValues {
  std::vector<Position> positions;
  std::vector<float> texcoords;  // u, v of every vt
};

bool isBlank(char character) { return character == ' ' || character == '\t'; }

// The blank-separated words of one line, one after another.
class Words {
 public:
  // Keeps a view and no copy, so the text must outlive this object.
  explicit Words(std::string_view line) : line_(line) {}
  bool next(std::string_view &word) {
    while (at_ < line_.size() && isBlank(line_[at_])) ++at_;
    const size_t begin = at_;
    while (at_ < line_.size() && !isBlank(line_[at_])) ++at_;
    word = line_.substr(begin, at_ - begin);
    // After the last word only blanks remain, begin reaches the end of the line and the empty word
    // ends the caller's loop.
    return !word.empty();
  }

 private:
  std::string_view line_;
  size_t at_ = 0;
};

// Returns at unchanged when no digit stands there, which is how isNumber notices an exponent
// without digits.
size_t skipDigits(std::string_view text, size_t at) {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// Doubles below this in magnitude round to a finite float: FLT_MAX and half
// of its last place. The shortest text of FLT_MAX itself, "3.4028235e+38",
// reads as a double a little above FLT_MAX.
constexpr double kFloatOverflow = 0x1.ffffffp+127;

// [+-] digits [. digits] | [+-] . digits, then an optional exponent: the forms
// that tinyobjloader reads the same way, and finite in single precision.
bool isNumber(std::string_view token, double &value) {
  size_t at = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
  const size_t integerEnd = skipDigits(token, at);
  size_t end = integerEnd;
  if (end < token.size() && token[end] == '.') end = skipDigits(token, end + 1);
  if (end - at < (integerEnd > at ? 1u : 2u)) return false;
  if (end < token.size() && (token[end] == 'e' || token[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < token.size() && (token[exponent] == '+' || token[exponent] == '-')) ++exponent;
    end = skipDigits(token, exponent);
    if (end == exponent) return false;
  }
  if (end != token.size()) return false;
  if (token[0] == '+') token.remove_prefix(1);
  value = 0.0;
  const auto [last, status] = std::from_chars(token.data(), token.data() + token.size(), value);
  return status == std::errc() && last == token.data() + token.size() &&
         std::fabs(value) < kFloatOverflow;
}

// A 1-based reference, or negative counting back from the last one defined.
bool isReference(std::string_view text, int64_t defined) {
  // As in isNumber, std::from_chars would stop at a plus sign.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [last, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || status != std::errc() || last != text.data() + text.size()) return false;
  // With 5 vertices defined, 1 to 5 and -5 to -1 pass, while 0, 6 and -6 fail.
  return value != 0 && value >= -defined && value <= defined;
}

// v, v/t, v//n or v/t/n.
bool isCorner(std::string_view token, const DefinedCounts &counts) {
  std::string_view parts[3];
  int partCount = 0;
  // Cuts the token at its slashes. "7//2" gives "7", "" and "2"; the last part is stored before
  // the break, so partCount is raised once more after the loop.
  for (size_t begin = 0;; ++partCount) {
    const size_t slash = token.find('/', begin);
    // A third slash would start a fourth part, which parts has no room for.
    if (partCount == 3) return false;
    parts[partCount] = token.substr(begin, slash == std::string_view::npos ? slash : slash - begin);
    if (slash == std::string_view::npos) break;
    begin = slash + 1;
  }
  ++partCount;
  // The texture part may be empty only in the v//n form. "7/" has two parts with the second one
  // empty, so it goes to isReference and is refused.
  const bool textureGiven = partCount >= 2 && !(partCount == 3 && parts[1].empty());
  return isReference(parts[0], counts.positions) &&
         (!textureGiven || isReference(parts[1], counts.texcoords)) &&
         (partCount < 3 || isReference(parts[2], counts.normals));
}

// At least `least` numbers; the first `capacity` of them go to values.
// The messages are built with append: GCC 12 at -O3 wrongly reports -Wrestrict
// for a literal + std::string (GCC bug 105651).
bool checkNumbers(std::string_view keyword, Words &words, int least, double *values, int capacity,
                  std::string &problem) {
  int count = 0;
  for (std::string_view word; words.next(word); ++count) {
    double value = 0.0;
    if (!isNumber(word, value)) {
      problem = std::string(1, '"').append(word).append("\" is not a finite number");
      return false;
    }
    if (count < capacity) values[count] = value;
  }
  if (count < least) {
    problem = std::string(1, '\'').append(keyword).append("' needs ");
    problem.append(std::to_string(least)).append(" numbers");
    return false;
  }
  return true;
}

// Needs one corner at least; faces of one or two corners pass and become polygons of that size.
bool checkFace(Words &words, const DefinedCounts &counts, std::string &problem) {
  int count = 0;
  for (std::string_view word; words.next(word); ++count) {
    if (!isCorner(word, counts)) {
      problem = "face corner \"" + std::string(word) +
                "\" does not refer to a vertex (and texture coordinate or normal) defined above";
      return false;
    }
  }
  if (count == 0) {
    problem = "a face without corners";
    return false;
  }
  return true;
}

bool checkLine(std::string_view line, DefinedCounts &counts, ExactValues &exact,
               std::string &problem) {
  Words words(line);
  std::string_view keyword;
  if (!words.next(keyword) || keyword[0] == '#') return true;
  double values[3] = {0.0, 0.0, 0.0};
  if (keyword == "v") {
    ++counts.positions;
    if (!checkNumbers(keyword, words, 3, values, 3, problem)) {
      problem += " (point " + std::to_string(counts.positions - 1) + ")";
      return false;
    }
    exact.positions.push_back({values[0], values[1], values[2]});
    return true;
  }
  if (keyword == "vt") {
    ++counts.texcoords;
    if (!checkNumbers(keyword, words, 1, values, 2, problem)) return false;
    exact.texcoords.push_back(static_cast<float>(values[0]));
    exact.texcoords.push_back(static_cast<float>(values[1]));
    return true;
  }
  if (keyword == "vn") {
    ++counts.normals;
    return checkNumbers(keyword, words, 3, values, 3, problem);
  }
  if (keyword == "f") return checkFace(words, counts, problem);
  return true;
}

// Lines end at \n, \r or \r\n, as tinyobjloader splits them.
bool checkObjText(std::string_view text, const std::string &name, ExactValues &exact,
                  std::string &error) {
  DefinedCounts counts;
  std::string problem;
  size_t lineNumber = 1;
  // The bound includes text.size(), so the text after the last line end, possibly empty, is
  // handled as a line too. The step past it makes begin larger than the size and ends the loop.
  for (size_t begin = 0; begin <= text.size(); ++lineNumber) {
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(begin, end - begin);
    if (line.find('\0') != std::string_view::npos) problem = "a NUL byte: this is not a text file";
    if (problem.empty()) checkLine(line, counts, exact, problem);
    if (!problem.empty()) {
      error = name + ": line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
    // Skips both characters of \r\n so that the pair counts as one line end; otherwise the line
    // numbers in messages would run double for such files.
    begin = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
  }
  return true;
}

// ---------------------------------------------------------------- parse

class MemoryStreamBuffer : public std::streambuf {
 public:
  // setg wants non-const pointers, hence the cast; the stream built on this buffer is only read.
  // The bytes are not copied and must outlive the buffer.
  MemoryStreamBuffer(const char *data, size_t size) {
    char *begin = const_cast<char *>(data);
    setg(begin, begin, begin + size);
  }
};

// The colours of one material library, by material name.
struct MaterialColour {
  std::string name;
  std::array<float, 3> colour;
};

struct ObjBuild {
  Scene scene;
  std::vector<MaterialColour> materialColours;  // from the material libraries, in file order
  ExactValues exact;                    // every v and vt, in file order
  size_t positionsSeen = 0;
  size_t texcoordsSeen = 0;
  std::vector<float> texcoords;         // u, v of every vt
  std::vector<int32_t> cornerTexcoord;  // per corner of the layer: its vt, or -1
  std::vector<uint32_t> faceCorners;
  int32_t surfaceTag = kNoTag;
  std::string problem;  // set when the parser's view and the line check disagree
};

// Needs the layer that parseObj adds before it starts the parser.
Layer &buildLayer(ObjBuild &build) { return build.scene.layers.front(); }

// The parser's numbers are replaced by the exactly read ones of the same line.
void addVertex(void *user, tinyobj::real_t, tinyobj::real_t, tinyobj::real_t, tinyobj::real_t) {
  ObjBuild &build = *static_cast<ObjBuild *>(user);
  if (build.positionsSeen >= build.exact.positions.size()) {
    build.problem = "the parser found more vertices than the file lists";
    return;
  }
  buildLayer(build).addPoint(build.exact.positions[build.positionsSeen++]);
}

void addTexcoord(void *user, tinyobj::real_t, tinyobj::real_t, tinyobj::real_t) {
  ObjBuild &build = *static_cast<ObjBuild *>(user);
  // Tests the index of the pair's second value. With two vt lines the vector holds 4 floats, and a
  // third call would need index 5.
  if (2 * build.texcoordsSeen + 1 >= build.exact.texcoords.size()) {
    build.problem = "the parser found more texture coordinates than the file lists";
    return;
  }
  build.texcoords.push_back(build.exact.texcoords[2 * build.texcoordsSeen]);
  build.texcoords.push_back(build.exact.texcoords[2 * build.texcoordsSeen + 1]);
  ++build.texcoordsSeen;
}

// A raw reference as 0-based index, or -1 when missing or out of range.
int64_t resolve(int raw, size_t defined) {
  // With 5 defined, 3 becomes 2 and -1 becomes 4, while -6 becomes -1 and is rejected below.
  const int64_t index = raw > 0 ? int64_t{raw} - 1 : static_cast<int64_t>(defined) + raw;
  return raw != 0 && index >= 0 && index < static_cast<int64_t>(defined) ? index : -1;
}

void addFace(void *user, tinyobj::index_t *indices, int count) {
  ObjBuild &build = *static_cast<ObjBuild *>(user);
  Layer &layer = buildLayer(build);
  build.faceCorners.clear();
  for (int k = 0; k < count; ++k) {
    // The layer holds the points read so far, so a negative reference counts back from the latest
    // v above this face, as in the line check.
    const int64_t point = resolve(indices[k].vertex_index, layer.points.size());
    if (point < 0) {
      build.problem = "face " + std::to_string(layer.polygons.size() + 1) +
                      " refers to a missing vertex";
      return;
    }
    build.faceCorners.push_back(static_cast<uint32_t>(point));
    // Zero stands for a corner without a vt. It is stored as -1 so that cornerTexcoord still gets
    // one entry per corner.
    const int64_t texcoord = indices[k].texcoord_index == 0
                                 ? -1
                                 : resolve(indices[k].texcoord_index, build.texcoords.size() / 2);
    build.cornerTexcoord.push_back(static_cast<int32_t>(texcoord));
  }
  layer.addPolygon(LWPOLTYPE_FACE, build.faceCorners.data(),
                   static_cast<uint32_t>(build.faceCorners.size()), build.surfaceTag);
}

std::string trimmed(const char *text) {
  std::string_view view(text);
  while (!view.empty() && isBlank(view.front())) view.remove_prefix(1);
  while (!view.empty() && isBlank(view.back())) view.remove_suffix(1);
  return std::string(view);
}

// Reads the libraries that `mtllib` names, from the OBJ file's own directory
// only: a library name with a path in it (or none to look in) is passed
// over, so that a file cannot make the reader open files elsewhere. A
// missing or unreadable library leaves the default colours.
class MaterialLibraryReader : public tinyobj::MaterialReader {
 public:
  MaterialLibraryReader(std::string directory, std::vector<MaterialColour> &colours)
      : directory_(std::move(directory)), colours_(colours) {}

  bool operator()(const std::string &name, std::vector<tinyobj::material_t> *,
                  std::map<std::string, int> *, std::string *, std::string *) override {
    if (directory_.empty() || name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name == "." || name == "..") {
      return false;
    }
    std::vector<uint8_t> bytes;
    std::string ignored;
    if (!readFileBytes(directory_ + name, bytes, ignored)) return false;
    MemoryStreamBuffer buffer(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    std::istream stream(&buffer);
    std::vector<tinyobj::material_t> materials;
    std::map<std::string, int> byName;
    std::string warning;
    tinyobj::LoadMtl(&byName, &materials, &stream, &warning, &warning);
    for (const tinyobj::material_t &material : materials) {
      const std::array<float, 3> colour{material.diffuse[0], material.diffuse[1],
                                        material.diffuse[2]};
      if (std::all_of(colour.begin(), colour.end(), [](float c) { return std::isfinite(c); })) {
        colours_.push_back({trimmed(material.name.c_str()), colour});
      }
    }
    // Telling the parser nothing was read keeps it from handing over a material list.
    return false;
  }

 private:
  std::string directory_;
  std::vector<MaterialColour> &colours_;
};

void useMaterial(void *user, const char *name, int) {
  ObjBuild &build = *static_cast<ObjBuild *>(user);
  const std::string surface = trimmed(name);
  // A usemtl without a name ends the current surface, so the faces after it carry no tag.
  if (surface.empty()) {
    build.surfaceTag = kNoTag;
    return;
  }
  build.surfaceTag = build.scene.tagIndex(surface);
  build.scene.surface(surface);
}

// The first object's name names the layer.
void nameObject(void *user, const char *name) {
  Layer &layer = buildLayer(*static_cast<ObjBuild *>(user));
  // A blank o line leaves the name empty, so the next o can still set it.
  if (layer.name.empty()) layer.name = trimmed(name);
}

// A point's UV is the vt of its first corner that has one; corners that
// disagree keep theirs as per-polygon values.
void buildUvMaps(ObjBuild &build) {
  Layer &layer = buildLayer(build);
  // Leaves early so that a file without vt lines gets no empty "txuv" map.
  if (build.texcoords.empty()) return;
  VertexMap &perPoint = layer.vertexMap(LWVMAP_TXUV, "txuv", 2);
  for (uint32_t polygon = 0; polygon < layer.polygons.size(); ++polygon) {
    const ScenePolygon &record = layer.polygons[polygon];
    for (uint32_t k = 0; k < record.cornerCount; ++k) {
      const int32_t texcoord = build.cornerTexcoord[record.firstCorner + k];
      if (texcoord < 0) continue;
      const float *uv = build.texcoords.data() + size_t{2} * static_cast<size_t>(texcoord);
      const uint32_t point = layer.corners[record.firstCorner + k];
      const float *own = perPoint.find(point);
      // The first corner with a vt sets the point's value. If a point is used with (0, 0) and
      // later with (1, 0), it keeps (0, 0) and the later corner stores (1, 0) under its point and
      // polygon index.
      if (!own) {
        perPoint.set(point, uv);
      } else if (own[0] != uv[0] || own[1] != uv[1]) {
        layer.discontinuousMap(LWVMAP_TXUV, "txuv", 2).set(point, polygon, uv);
      }
    }
  }
}

// Surfaces that a material library colours take its colour; a material
// defined twice takes the later one.
void colourSurfaces(ObjBuild &build) {
  for (const MaterialColour &material : build.materialColours) {
    if (build.scene.findSurface(material.name)) {
      build.scene.surface(material.name).colour = material.colour;
    }
  }
}

bool parseObj(const uint8_t *data, size_t size, const std::string &materialDirectory,
              ObjBuild &build) {
  build.scene.layers.emplace_back();
  tinyobj::callback_t callbacks;
  callbacks.vertex_cb = addVertex;
  callbacks.texcoord_cb = addTexcoord;
  callbacks.index_cb = addFace;
  callbacks.usemtl_cb = useMaterial;
  callbacks.object_cb = nameObject;
  MemoryStreamBuffer buffer(reinterpret_cast<const char *>(data), size);
  std::istream stream(&buffer);
  std::string warning, parseError;
  MaterialLibraryReader libraries(materialDirectory, build.materialColours);
  const bool parsed =
      tinyobj::LoadObjWithCallback(stream, callbacks, &build, &libraries, &warning, &parseError);
  if (!parsed && build.problem.empty()) build.problem = parseError.empty() ? "unreadable" : parseError;
  if (!build.problem.empty()) return false;
  buildUvMaps(build);
  colourSurfaces(build);
  return true;
}

}  // namespace

namespace {

// materialDirectory ends in '/', or is empty when no material library is to be read.
bool readObj(const uint8_t *data, size_t size, const std::string &displayName,
             const std::string &materialDirectory, Scene &scene, std::string &error) {
  const size_t mark = byteOrderMarkLength(data, size);
  data += mark;
  size -= mark;
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  try {
    ObjBuild build;
    if (!checkObjText(text, displayName, build.exact, error)) return false;
    if (!parseObj(data, size, materialDirectory, build)) {
      error = displayName + ": " + build.problem;
      return false;
    }
    scene = std::move(build.scene);
    return true;
  } catch (const std::bad_alloc &) {
    error = displayName + ": not enough memory to read the file";
    return false;
  }
}

std::string directoryOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

bool readObjBytes(const uint8_t *data, size_t size, const std::string &displayName, Scene &scene,
                  std::string &error) {
  return readObj(data, size, displayName, {}, scene, error);
}

bool readObjFile(const std::string &path, Scene &scene, std::string &error) {
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, bytes, error)) return false;
  return readObj(bytes.data(), bytes.size(), path, directoryOf(path), scene, error);
}
