/*
 * Examines a glTF file before the importer gets it and describes the first problem found, or
 * returns an empty string. glbHazard walks the binary container, checks its lengths and passes the
 * JSON text and the size of the binary data to gltfJsonHazard, which also takes bare JSON. That
 * function bounds the nesting, parses, and runs GltfCheck over the document. The checks build on
 * each other: buffers are held against the data present, views against buffers, accessors against
 * views, and the first failure ends the run.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <nlohmann/json.hpp>

#include "formats/import_guard_formats.h"

namespace {

using Json = nlohmann::json;

// Assembled byte by byte, so the result depends neither on the host's byte order nor on the
// alignment of the pointer. Each byte is widened before its shift, which keeps the top byte out of
// the sign bit of an int.
uint32_t littleEndian32(const uint8_t *bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// The deepest nesting of arrays and objects, counted without parsing (the
// parsers recurse) and stopping once past the bound.
bool nestsTooDeep(std::string_view json) {
  int depth = 0;
  bool inString = false;
  for (size_t at = 0; at < json.size(); ++at) {
    const char character = json[at];
    if (inString) {
      if (character == '\\') {
        // Steps over the escaped character, so that an escaped quote does not end the string and
        // brackets after it are not counted by mistake.
        ++at;
      } else if (character == '"') {
        inString = false;
      }
    } else if (character == '"') {
      inString = true;
    } else if (character == '[' || character == '{') {
      // Depth is raised before the comparison: exactly kMaxJsonDepth open levels pass, one more is
      // refused.
      if (++depth > kMaxJsonDepth) return true;
    } else if (character == ']' || character == '}') {
      --depth;
    }
  }
  return false;
}

// The items of a glTF collection: an array in glTF 2, an object keyed by id in glTF 1.
std::vector<std::pair<std::string, const Json *>> itemsOf(const Json &document, const char *name) {
  // The pointers lead into document, so they are valid only while it lives and stays unchanged. A
  // collection that is absent gives an empty list, which the checks accept.
  std::vector<std::pair<std::string, const Json *>> items;
  const auto found = document.find(name);
  if (found == document.end()) return items;
  if (found->is_array()) {
    for (size_t k = 0; k < found->size(); ++k) items.emplace_back(std::to_string(k), &(*found)[k]);
  } else if (found->is_object()) {
    for (const auto &[key, value] : found->items()) items.emplace_back(key, &value);
  }
  return items;
}

// The item a reference (an index, or a glTF 1 id) names, or nullptr.
const Json *referencedItem(const Json &document, const char *collection, const Json &reference) {
  const auto found = document.find(collection);
  if (found == document.end()) return nullptr;
  // The kind of reference must suit the kind of collection: an unsigned index below the size for
  // an array, a string id for an object. A mismatch ends in nullptr, like an index out of range.
  if (found->is_array() && reference.is_number_unsigned() &&
      reference.get<uint64_t>() < found->size()) {
    return &(*found)[reference.get<size_t>()];
  }
  if (found->is_object() && reference.is_string()) {
    const auto item = found->find(reference.get<std::string>());
    return item == found->end() ? nullptr : &*item;
  }
  return nullptr;
}

// A whole number of bytes or items the document claims; absent is the default.
bool claimedCount(const Json &item, const char *key, uint64_t fallback, uint64_t &value) {
  const auto found = item.find(key);
  if (found == item.end()) {
    value = fallback;
    return true;
  }
  // The JSON library stores 12 as unsigned, -1 as signed and 12.0 as floating point, so the last
  // two are refused here.
  if (!found->is_number_unsigned()) return false;
  value = found->get<uint64_t>();
  return true;
}

bool isDataUri(const std::string &uri) {
  return uri.size() >= 5 && (uri.compare(0, 5, "data:") == 0 || uri.compare(0, 5, "DATA:") == 0);
}

// Counts the characters before the comma, "data:" included: a comma at position 99 passes, one at
// 100 does not.
constexpr size_t kMaxDataUriHeader = 100;

// The base64 text of a data: URI, or "" with problem set when it has none
// the importer can decode (it leaks what it read of a malformed one).
std::string_view dataUriBase64(const std::string &uri, std::string &problem) {
  // The marker must end right at the first comma. In "data:;base64,AAAA" the comma is at 12 and
  // ";base64" starts at 5; 5 + 7 = 12, so the text after it is taken as base64.
  const size_t comma = uri.find(',');
  if (comma == std::string::npos || uri.rfind(";base64", comma) == std::string::npos ||
      uri.rfind(";base64", comma) + 7 != comma) {
    problem = "a data: URI that is not base64";
    return {};
  }
  // The importer keeps the offsets into this header in signed bytes.
  if (comma >= kMaxDataUriHeader) {
    problem = "a data: URI whose media type is longer than " +
              std::to_string(kMaxDataUriHeader) + " bytes";
    return {};
  }
  std::string_view text(uri);
  text.remove_prefix(comma + 1);
  // At most two trailing '=' are left out of the alphabet check, so a third one, or one in the
  // middle, makes the text malformed. Empty text passes, having length 0.
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  const bool wellFormed =
      text.size() % 4 == 0 &&
      std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
      });
  if (!wellFormed) problem = "a data: URI whose base64 text is malformed";
  return text;
}

// One pass over a parsed document. It holds references to the document and the source, which must
// both outlive it, and keeps the message of the check that failed in problem.
struct GltfCheck {
  const Json &document;
  const ImportSource &source;
  uint64_t binaryChunkSize;
  std::string problem;

  // Returns false so that a check can record its message and give up in a single return statement.
  bool fail(const std::string &what) {
    problem = what;
    return false;
  }

  // The reference a `uri` makes, checked by the folder rule.
  bool checkUri(const std::string &owner, const Json &item, std::optional<uint64_t> *fileSize) {
    const auto found = item.find("uri");
    // Without a uri, fileSize is left untouched, so the caller's starting value stands.
    if (found == item.end()) return true;
    if (!found->is_string()) return fail(owner + " has a uri that is not a string");
    const std::string uri = found->get<std::string>();
    if (isDataUri(uri)) {
      std::string uriProblem;
      const std::string_view text = dataUriBase64(uri, uriProblem);
      if (!uriProblem.empty()) return fail(owner + " has " + uriProblem);
      // Four base64 characters stand for up to three bytes, so a text of 8 characters counts as 6.
      if (fileSize) *fileSize = text.size() / 4 * 3;
      return true;
    }
    // The folder rule is applied to the decoded name, so a path separator or dots written as
    // %-escapes are judged as what they mean.
    const std::optional<std::string> decoded = percentDecoded(uri);
    const std::string rule = decoded ? referenceProblem(*decoded) : "a malformed %-escape";
    if (!rule.empty()) return fail(owner + " refers to \"" + uri + "\": " + rule);
    if (fileSize) {
      *fileSize = source.referencedFileSize ? source.referencedFileSize(*decoded) : std::nullopt;
      if (!*fileSize) return fail(owner + " refers to \"" + uri + "\", which cannot be read");
    }
    return true;
  }

  // Must run first: total, the size of the source plus the byte lengths claimed by the buffers,
  // becomes the limit that checkAccessors applies.
  bool checkBuffers(uint64_t &total) {
    total = source.size;
    for (const auto &[id, buffer] : itemsOf(document, "buffers")) {
      const std::string owner = "buffer " + id;
      if (!buffer->is_object()) return fail(owner + " is not an object");
      // A buffer without a uri is measured against the binary chunk; otherwise checkUri replaces
      // this with the size of the data the uri leads to.
      std::optional<uint64_t> available = binaryChunkSize;
      if (!checkUri(owner, *buffer, &available)) return false;
      // A binary glTF 1.0 file keeps this buffer in its body, whatever its uri says.
      if (id == "binary_glTF") available = binaryChunkSize;
      uint64_t length = 0;
      if (!claimedCount(*buffer, "byteLength", 0, length)) {
        return fail(owner + ": byteLength is not a whole number");
      }
      if (length > *available) {
        return fail(owner + " claims " + std::to_string(length) + " bytes but its data holds " +
                    std::to_string(*available));
      }
      // Added only after the length was found to fit its data, so an invented byteLength cannot
      // raise the limit for accessors.
      total += length;
    }
    return true;
  }

  // Establishes that each view lies inside its buffer. checkSpan relies on this, since it compares
  // elements with the view's own length and does not look at the buffer again.
  bool checkBufferViews() {
    for (const auto &[id, view] : itemsOf(document, "bufferViews")) {
      const std::string owner = "buffer view " + id;
      if (!view->is_object()) return fail(owner + " is not an object");
      const auto reference = view->find("buffer");
      const Json *buffer = reference == view->end() ? nullptr
                                                    : referencedItem(document, "buffers", *reference);
      if (!buffer) return fail(owner + " names no buffer of the file");
      uint64_t offset = 0, length = 0, bufferLength = 0;
      if (!claimedCount(*view, "byteOffset", 0, offset) ||
          !claimedCount(*view, "byteLength", 0, length) ||
          !claimedCount(*buffer, "byteLength", 0, bufferLength)) {
        return fail(owner + ": an offset or length is not a whole number");
      }
      // Written as a subtraction because offset + length could wrap around in 64 bits. With a
      // buffer of 100 bytes and an offset of 90, a length of 20 exceeds the remaining 10 and is
      // refused.
      if (offset > bufferLength || length > bufferLength - offset) {
        return fail(owner + " reaches past the end of its buffer (" + std::to_string(offset) +
                    " + " + std::to_string(length) + " > " + std::to_string(bufferLength) + ")");
      }
    }
    return true;
  }

  // Bytes per component, or 0 for an unknown code; the 0 carries through the product in
  // checkAccessors and is refused there, before anything is divided by it.
  static uint64_t componentSize(uint64_t componentType) {
    switch (componentType) {
      case 5120: case 5121: return 1;
      case 5122: case 5123: return 2;
      case 5124: case 5125: case 5126: return 4;
      default: return 0;
    }
  }

  // Components per element, or 0 for a type that is not a string or not in the table.
  static uint64_t componentCount(const Json &type) {
    static const std::pair<const char *, uint64_t> kTypes[] = {
        {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}};
    if (!type.is_string()) return 0;
    for (const auto &[name, count] : kTypes) {
      if (type.get<std::string>() == name) return count;
    }
    return 0;
  }

  // count elements of elementSize bytes, from byteOffset of the named view on.
  bool checkSpan(const std::string &owner, const Json &holder, uint64_t count,
                 uint64_t elementSize) {
    const auto reference = holder.find("bufferView");
    // Without a view there is no span to check; the count is then bounded only by the limit in
    // checkAccessors, or for sparse data by the accessor's own count.
    if (reference == holder.end()) return true;
    const Json *view = referencedItem(document, "bufferViews", *reference);
    if (!view || !view->is_object()) return fail(owner + " names no buffer view of the file");
    uint64_t offset = 0, viewLength = 0, stride = 0;
    if (!claimedCount(holder, "byteOffset", 0, offset) ||
        !claimedCount(*view, "byteLength", 0, viewLength) ||
        !claimedCount(*view, "byteStride", 0, stride)) {
      return fail(owner + ": an offset, length or stride is not a whole number");
    }
    // An absent or zero stride means tightly packed elements. The replacement also keeps the
    // division below from dividing by zero.
    if (stride == 0) stride = elementSize;
    // No elements need no bytes, and returning here keeps count - 1 from wrapping around.
    if (count == 0) return true;
    // The last element needs only its own size, not a full stride. With a view of 100 bytes,
    // offset 4, elements of 12 and stride 16, (100 - 4 - 12) / 16 = 5, so 6 elements fit: the
    // sixth covers bytes 84 to 95.
    const bool fits = offset <= viewLength && elementSize <= viewLength - offset &&
                      count - 1 <= (viewLength - offset - elementSize) / stride;
    if (!fits) {
      return fail(owner + " claims " + std::to_string(count) +
                  " elements, more than its buffer view holds");
    }
    return true;
  }

  // Bounds each accessor twice: by the total of all bytes at hand, which also covers accessors
  // without a view, and then by its view. With 1000 bytes in all, elements of 12 bytes may number
  // at most 83.
  bool checkAccessors(uint64_t totalBytes) {
    for (const auto &[id, accessor] : itemsOf(document, "accessors")) {
      const std::string owner = "accessor " + id;
      if (!accessor->is_object()) return fail(owner + " is not an object");
      uint64_t count = 0, componentType = 0;
      if (!claimedCount(*accessor, "count", 0, count) ||
          !claimedCount(*accessor, "componentType", 0, componentType)) {
        return fail(owner + ": its count or component type is not a whole number");
      }
      const auto type = accessor->find("type");
      const uint64_t elementSize =
          componentSize(componentType) * (type == accessor->end() ? 0 : componentCount(*type));
      if (elementSize == 0) return fail(owner + " has an unknown component type or type");
      // Data without a buffer view is made (zeros) at the claimed size: no more
      // than the file and its buffers hold.
      if (count > totalBytes / elementSize) {
        return fail(owner + " claims " + std::to_string(count) + " elements of " +
                    std::to_string(elementSize) + " bytes, more than the file holds");
      }
      if (!checkSpan(owner, *accessor, count, elementSize)) return false;
      if (!checkSparse(owner, *accessor, count, elementSize)) return false;
    }
    return true;
  }

  // A sparse accessor replaces some elements: one list gives their indices, the other their new
  // values. Both hold sparseCount entries, but an index has the size of its own component type and
  // a value that of the accessor's elements.
  bool checkSparse(const std::string &owner, const Json &accessor, uint64_t count,
                   uint64_t elementSize) {
    const auto sparse = accessor.find("sparse");
    if (sparse == accessor.end()) return true;
    if (!sparse->is_object()) return fail(owner + ": sparse is not an object");
    uint64_t sparseCount = 0, indexType = 0;
    // Keeping the count within the accessor's own, already bounded by checkAccessors, also bounds
    // lists that name no view.
    if (!claimedCount(*sparse, "count", 0, sparseCount) || sparseCount > count) {
      return fail(owner + ": sparse count is not a whole number up to the accessor's count");
    }
    const auto indices = sparse->find("indices");
    const auto values = sparse->find("values");
    if (indices == sparse->end() || values == sparse->end() || !indices->is_object() ||
        !values->is_object() || !claimedCount(*indices, "componentType", 0, indexType) ||
        componentSize(indexType) == 0) {
      return fail(owner + ": sparse indices or values are missing or malformed");
    }
    return checkSpan(owner + " (sparse indices)", *indices, sparseCount, componentSize(indexType)) &&
           checkSpan(owner + " (sparse values)", *values, sparseCount, elementSize);
  }

  // Images, and the shaders of glTF 1.0, refer to files the importer may read.
  bool checkReferences(const char *collection, const char *kind) {
    for (const auto &[id, item] : itemsOf(document, collection)) {
      if (!item->is_object()) return fail(std::string(kind) + " " + id + " is not an object");
      // The null size pointer means only the form of the reference is checked; a referenced file
      // is not looked up or measured.
      if (!checkUri(std::string(kind) + " " + id, *item, nullptr)) return false;
    }
    return true;
  }

  // The importer crashes on a skin without inverse bind matrices, which the
  // format allows.
  bool checkSkins() {
    for (const auto &[id, skin] : itemsOf(document, "skins")) {
      if (!skin->is_object() || !skin->contains("inverseBindMatrices")) {
        return fail("skin " + id + " has no inverseBindMatrices, which the importer cannot read; "
                    "export the skin with its bind matrices, or without the skin");
      }
    }
    return true;
  }

  // The order matters: checkBuffers fills totalBytes before checkAccessors reads it, and views are
  // checked before the spans inside them. The chain stops at the first failure, so problem keeps
  // that message.
  bool run() {
    uint64_t totalBytes = 0;
    return checkBuffers(totalBytes) && checkBufferViews() && checkAccessors(totalBytes) &&
           checkReferences("images", "image") && checkReferences("shaders", "shader") &&
           checkSkins();
  }
};

}  // namespace

// Reads the container's header and chunks without parsing the JSON. Later bounds use the length
// the header states, once it is known not to exceed the file, so bytes after that length are
// ignored.
std::string glbHazard(const ImportSource &source) {
  const uint8_t *data = source.data;
  const size_t size = source.size;
  // 20 bytes are the whole version 1 header, or in version 2 the 12-byte header and the first
  // chunk's 8-byte header; the fixed reads below depend on this.
  if (size < 20) return "too short for a binary glTF file (" + std::to_string(size) + " bytes)";
  const uint32_t version = littleEndian32(data + 4);
  const uint64_t length = littleEndian32(data + 8);
  if (version != 1 && version != 2) {
    return "binary glTF version " + std::to_string(version) + " is not one the importer reads";
  }
  if (length < 20 || length > size) {
    return "the binary glTF header claims " + std::to_string(length) + " bytes but the file holds " +
           std::to_string(size);
  }
  if (version == 1) {
    // Header: magic, version, length, content length, content format (0: JSON).
    const uint64_t contentLength = littleEndian32(data + 12);
    if (littleEndian32(data + 16) != 0) return "the binary glTF 1.0 content is not JSON";
    // length is at least 20 here, so the subtraction cannot wrap around.
    if (contentLength > length - 20) {
      return "the binary glTF 1.0 content claims " + std::to_string(contentLength) +
             " bytes but the file holds " + std::to_string(length - 20) + " after its header";
    }
    const std::string_view json(reinterpret_cast<const char *>(data + 20), contentLength);
    // What follows the JSON is the binary body: with a length of 1000 and 300 bytes of content,
    // 680 remain.
    return gltfJsonHazard(json, length - 20 - contentLength, source);
  }
  std::string_view json;
  uint64_t binaryChunkSize = 0;
  // Each pass first makes sure that the chunk's header and then its data fit, so at never passes
  // length and the differences stay non-negative. A first chunk of 100 bytes at offset 12 puts the
  // next one at 120.
  for (uint64_t at = 12, index = 0; at < length; ++index) {
    if (length - at < 8) return "chunk " + std::to_string(index) + " is cut off by the end of the file";
    const uint64_t chunkLength = littleEndian32(data + at);
    const bool isJson = std::memcmp(data + at + 4, "JSON", 4) == 0;
    if (chunkLength > length - at - 8) {
      return "chunk " + std::to_string(index) + " at offset " + std::to_string(at) + " claims " +
             std::to_string(chunkLength) + " bytes but " + std::to_string(length - at - 8) +
             " follow it";
    }
    if (index == 0 && !isJson) return "the first chunk of a binary glTF file is not its JSON";
    if (index == 0) json = std::string_view(reinterpret_cast<const char *>(data + at + 8), chunkLength);
    if (index == 1) binaryChunkSize = chunkLength;
    at += 8 + chunkLength;
  }
  // The loop has run at least once, so json is empty here only when the first chunk has length 0.
  if (json.empty()) return "the binary glTF file has no JSON chunk";
  return gltfJsonHazard(json, binaryChunkSize, source);
}

std::string gltfJsonHazard(std::string_view json, uint64_t binaryChunkSize,
                           const ImportSource &source) {
  // The scan has to come before the parse, which would otherwise meet the nesting first.
  if (nestsTooDeep(json)) {
    return "the JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  }
  // Some writers pad the JSON chunk with NUL bytes rather than spaces.
  while (!json.empty() && (json.back() == '\0' || json.back() == ' ')) json.remove_suffix(1);
  Json document;
  try {
    document = Json::parse(json);
  } catch (const Json::exception &fault) {
    return std::string("the glTF JSON cannot be read: ") + fault.what();
  }
  if (!document.is_object()) return "the glTF JSON is not an object";
  GltfCheck check{document, source, binaryChunkSize, {}};
  // The returned bool is not needed, because problem stays empty unless a check failed.
  check.run();
  return check.problem;
}
