/*
 * Picks the check that fits a model file from its first bytes and its extension, and returns the
 * first problem found as text, empty when there is none. importerHazard only dispatches; the
 * walking of each format happens in the per-format functions. The two reference helpers form a
 * pair that must run in order: percentDecoded first, then referenceProblem on its result, since an
 * escaped "%2e%2e/" only shows as "../" once decoded.
 */
#include "formats/import_guard.h"

#include <cctype>
#include <cstring>

#include "formats/import_guard_formats.h"

namespace {

bool startsWith(const uint8_t *data, size_t size, const char *prefix) {
  const size_t length = std::strlen(prefix);
  return size >= length && std::memcmp(data, prefix, length) == 0;
}

bool startsAsJson(const uint8_t *data, size_t size) {
  for (size_t at = 0; at < size; ++at) {
    if (!std::isspace(data[at])) return data[at] == '{';
  }
  return false;
}

// "name:" at the start, as in "http:", "file:" or a drive letter "C:".
bool hasScheme(const std::string &reference) {
  const size_t colon = reference.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t k = 0; k < colon; ++k) {
    const char c = reference[k];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

const char *const kFolderRule =
    "a file may refer only to files in its own folder or below, or hold the data in a data: URI";

}  // namespace

std::optional<std::string> percentDecoded(const std::string &reference) {
  std::string decoded;
  for (size_t at = 0; at < reference.size(); ++at) {
    if (reference[at] != '%') {
      decoded += reference[at];
      continue;
    }
    // Both digits must exist: "%4" has size 2, so 0 + 2 >= 2 refuses it, while "%41" passes and
    // gives 4 * 16 + 1 = 65, "A". The result is not decoded again, so "%2541" becomes "%41".
    if (at + 2 >= reference.size()) return std::nullopt;
    const int high = hexValue(reference[at + 1]), low = hexValue(reference[at + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return decoded;
}

std::string referenceProblem(const std::string &reference) {
  if (reference.empty()) return "an empty reference";
  if (reference.find('\0') != std::string::npos) return "a reference holding a NUL byte";
  if (hasScheme(reference)) return std::string("a URL or drive, not a file beside it; ") + kFolderRule;
  if (reference[0] == '/' || reference[0] == '\\') {
    return std::string("an absolute path; ") + kFolderRule;
  }
  // Depth below the folder after each part; it may never dip under zero, even if later parts climb
  // back. "a/../b" runs 1, 0, 1 and passes; "a/../../b" reaches -1 and is refused. Backslashes
  // separate parts too.
  int depth = 0;
  for (size_t begin = 0; begin <= reference.size();) {
    size_t end = reference.find_first_of("/\\", begin);
    if (end == std::string::npos) end = reference.size();
    const std::string part = reference.substr(begin, end - begin);
    if (part == "..") {
      if (--depth < 0) return std::string("outside the file's folder; ") + kFolderRule;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    begin = end + 1;
  }
  return "";
}

std::string importerHazard(const ImportSource &source) {
  const uint8_t *data = source.data;
  const size_t size = source.size;
  if (startsWith(data, size, "glTF")) return glbHazard(source);
  // A .glb holding JSON text is checked as a .gltf, with no binary chunk to back its buffers.
  if (source.extension == ".gltf" || (source.extension == ".glb" && startsAsJson(data, size))) {
    return gltfJsonHazard(std::string_view(reinterpret_cast<const char *>(data), size), 0, source);
  }
  if (source.extension == ".glb") return "not a binary glTF file (it does not start with glTF)";
  if (startsWith(data, size, "ply")) return plyHazard(data, size);
  if (source.extension == ".ply") return "not a PLY file (it does not start with ply)";
  if (source.extension == ".stl") return stlHazard(data, size);
  if (source.extension == ".off") return offHazard(data, size);
  return "";
}
