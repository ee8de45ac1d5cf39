#include "formats/supported_formats.h"

#include <algorithm>

#include "formats/assimp_reader.h"
#include "formats/file_extension.h"
#include "formats/gltf_writer.h"
#include "formats/lwo2_reader.h"
#include "formats/lwo2_writer.h"
#include "formats/obj_reader.h"
#include "formats/obj_writer.h"

namespace {

struct UnreadableFormat {
  const char *extension;
  const char *advice;
};

// Extensions the importer claims that fail on the files current programs write.
constexpr UnreadableFormat kUnreadableFormats[] = {
    {".blend",
     "files of current Blender versions cannot be read; export as glTF from Blender "
     "(File > Export > glTF 2.0) and use the .glb"},
};

bool readLwo2(const std::string &path, Scene &scene, StatedFrame &, std::string &error) {
  return readLwo2File(path, scene, error);
}

bool readObj(const std::string &path, Scene &scene, StatedFrame &, std::string &error) {
  return readObjFile(path, scene, error);
}

bool readImported(const std::string &path, Scene &scene, StatedFrame &stated, std::string &error) {
  return readAssimpFile(path, scene, error, &stated);
}

bool isUnreadable(const std::string &extension) {
  return std::any_of(std::begin(kUnreadableFormats), std::end(kUnreadableFormats),
                     [&](const UnreadableFormat &format) { return extension == format.extension; });
}

SceneFormat importedFormat(const char *name, std::vector<std::string> extensions, Travel carried,
                           Travel uvs, UpRule up, UnitRule unit) {
  return {name,    std::move(extensions), readImported, nullptr, kNeither, carried, carried, uvs,
          carried, up,                    unit,         Handedness::right};
}

std::vector<SceneFormat> makeFormats() {
  std::vector<SceneFormat> formats = {
      {"LWO2", {".lwo"}, readLwo2, writeLwo2File, kBoth, kBoth, kBoth, kBoth, kBoth, UpRule::yUp,
       UnitRule::metres, Handedness::left},
      {"Wavefront OBJ", {".obj"}, readObj, writeObjFile, kWritten, kBoth, kNeither, kBoth,
       kNeither, UpRule::chosen, UnitRule::assumed, Handedness::right},
      {"glTF 2.0", {".glb", ".gltf"}, readImported, writeGltfFile, kWritten, kBoth, kBoth, kBoth,
       kBoth, UpRule::yUp, UnitRule::metres, Handedness::right},
  };
  formats.push_back(importedFormat("FBX", {".fbx"}, kRead, kRead, UpRule::stated, UnitRule::stated));
  formats.push_back(
      importedFormat("Collada", {".dae"}, kRead, kRead, UpRule::stated, UnitRule::stated));
  formats.push_back(
      importedFormat("PLY", {".ply"}, kNeither, kRead, UpRule::chosen, UnitRule::assumed));
  formats.push_back(
      importedFormat("STL", {".stl"}, kNeither, kNeither, UpRule::chosen, UnitRule::assumed));
  std::vector<std::string> others;
  for (const std::string &extension : assimpExtensions()) {
    const bool listed = std::any_of(formats.begin(), formats.end(), [&](const SceneFormat &f) {
      return std::find(f.extensions.begin(), f.extensions.end(), extension) != f.extensions.end();
    });
    if (!listed && !isUnreadable(extension)) others.push_back(extension);
  }
  formats.push_back(importedFormat("other formats the Assimp importer reads", std::move(others),
                                   kRead, kRead, UpRule::chosen, UnitRule::assumed));
  return formats;
}

const SceneFormat *formatOf(const std::string &path, bool writing) {
  const std::string extension = lowerExtension(path);
  for (const SceneFormat &format : sceneFormats()) {
    if (!(writing ? format.write != nullptr : format.read != nullptr)) continue;
    if (std::find(format.extensions.begin(), format.extensions.end(), extension) !=
        format.extensions.end()) {
      return &format;
    }
  }
  return nullptr;
}

// The words after an indent, wrapped so that no line passes 80 columns.
std::string wrapped(const std::string &indent, const std::vector<std::string> &words) {
  constexpr size_t kWidth = 80;
  std::string text, line = indent;
  for (const std::string &word : words) {
    if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
      text += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + word;
  }
  return text + line + "\n";
}

std::vector<std::string> wordsOf(const std::string &text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string joined(const std::vector<std::string> &words, const char *separator) {
  std::string text;
  for (const std::string &word : words) text += (text.empty() ? "" : separator) + word;
  return text;
}

void addCarried(std::vector<std::string> &words, Travel travel, const char *what, Travel ways) {
  if (!(travel & ways)) return;
  words.push_back(travel == ways || ways != kBoth
                      ? std::string(what)
                      : std::string(what) + (travel == kRead ? " (read)" : " (written)"));
}

// "layers (written), surfaces, UV maps", as far as the format goes: a format
// only read says nothing about writing.
std::string carriedText(const SceneFormat &format) {
  const Travel ways = Travel((format.read ? kRead : kNeither) | (format.write ? kWritten : kNeither));
  std::vector<std::string> words;
  addCarried(words, format.layers, "layers", ways);
  addCarried(words, format.surfaces, "surfaces", ways);
  addCarried(words, format.colours, "colours", ways);
  addCarried(words, format.uvs, "UV maps", ways);
  addCarried(words, format.weights, "weights", ways);
  return words.empty() ? "the geometry alone" : joined(words, ", ");
}

std::string frameText(const SceneFormat &format) {
  const char *up = format.up == UpRule::yUp      ? "Y up"
                   : format.up == UpRule::stated ? "its own up axis"
                                                 : "Y up unless --up z";
  const char *unit = format.unit == UnitRule::stated ? "its own unit" : "metres";
  return std::string(format.handedness == Handedness::left ? "left-handed" : "right-handed") +
         ", " + up + ", " + unit;
}

std::string extensionsText(bool writing) {
  std::vector<std::string> extensions;
  const std::vector<SceneFormat> &formats = sceneFormats();
  for (size_t i = 0; i + 1 < formats.size(); ++i) {
    if (!(writing ? formats[i].write != nullptr : formats[i].read != nullptr)) continue;
    extensions.insert(extensions.end(), formats[i].extensions.begin(), formats[i].extensions.end());
  }
  return joined(extensions, ", ");
}

}  // namespace

const std::vector<SceneFormat> &sceneFormats() {
  static const std::vector<SceneFormat> formats = makeFormats();
  return formats;
}

const SceneFormat *readFormatOf(const std::string &path) { return formatOf(path, false); }

const SceneFormat *writeFormatOf(const std::string &path) { return formatOf(path, true); }

std::string writtenExtensionsText() { return extensionsText(true); }

std::string readExtensionsText() { return extensionsText(false); }

std::string unreadableFormatAdvice(const std::string &path) {
  const std::string extension = lowerExtension(path);
  for (const UnreadableFormat &format : kUnreadableFormats) {
    if (extension == format.extension) return format.advice;
  }
  return "";
}

std::string describeSupportedFormats() {
  std::string text = "File formats, chosen by the file's extension in any case:\n";
  const std::vector<SceneFormat> &formats = sceneFormats();
  for (size_t i = 0; i + 1 < formats.size(); ++i) {
    const SceneFormat &format = formats[i];
    const char *ways = format.write ? "read and write" : "read";
    text += "  " + std::string(ways) + " " + joined(format.extensions, ", ") + " (" +
            format.name + "): " + frameText(format) + ";\n" +
            wrapped("    ", wordsOf("carries " + carriedText(format)));
  }
  const SceneFormat &others = formats.back();
  text += "  read as one layer through the Assimp importer:\n" +
          wrapped("    ", wordsOf(frameText(others) + "; carries " + carriedText(others) + ":")) +
          wrapped("    ", others.extensions);
  for (const UnreadableFormat &format : kUnreadableFormats) {
    text += wrapped("  ", wordsOf(std::string(format.extension) + ": " + format.advice));
  }
  return text;
}
