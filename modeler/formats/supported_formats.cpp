/*
 * Builds the help text on file formats: fixed lines for the formats handled by our own code, then
 * a wrapped list of what the Assimp importer adds.
 */
#include "formats/supported_formats.h"

#include <algorithm>
#include <vector>

#include "formats/assimp_reader.h"

namespace {

// Extensions read by our own readers, which take them before the importer.
const char *const kOwnReadExtensions[] = {".lwo", ".obj"};

// The words after an indent, wrapped so that no line passes 80 columns.
std::string wrapped(const std::string &indent, const std::vector<std::string> &words) {
  constexpr size_t kWidth = 80;
  std::string text, line = indent;
  for (const std::string &word : words) {
    // The first word of a line is placed without a width check, so an overlong word gets its own
    // line instead of looping. With an indent of 4 and four-letter words, 15 words fill 78
    // columns; another would need 83 and starts a new line.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
      text += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + word;
  }
  return text + line + "\n";
}

}  // namespace

std::string describeSupportedFormats() {
  std::vector<std::string> imported;
  for (const std::string &extension : assimpExtensions()) {
    // An exact match, so both lists must spell extensions alike, with the dot.
    if (std::find(std::begin(kOwnReadExtensions), std::end(kOwnReadExtensions), extension) ==
        std::end(kOwnReadExtensions)) {
      imported.push_back(extension);
    }
  }
  return "File formats, chosen by the file's extension in any case:\n"
         "  read and write: .lwo (LWO2), .obj (Wavefront OBJ)\n"
         "  write: .glb (glTF 2.0 binary), .gltf (glTF 2.0 JSON, buffer embedded)\n"
         "  read as the foreground layer through the Assimp importer:\n" +
         wrapped("    ", imported);
}
