/*
 * One table of formats, built on first use, answers both which reader or writer an extension gets
 * and what the help and error texts say, so a changed row changes them together. Its last row
 * gathers the importer's remaining extensions; the loops that name formats stop one row short of
 * it, and the help describes it apart. Extensions that the importer claims but that are known not
 * to give a usable ground are kept out of the table and answered with advice instead.
 */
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

// The extension is in lower case with its dot, as lowerExtension gives it, and the advice is a
// phrase that reads on from it.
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

// Extensions the importer claims whose files hold motion or a camera path and
// no mesh; for a skeleton alone the importer makes a mesh of bones, which
// would pass for a ground.
constexpr UnreadableFormat kMeshlessFormats[] = {
    {".bvh", "files hold a skeleton's motion and no mesh; read the ground's own mesh file"},
    {".csm", "files hold motion-capture markers and no mesh; read the ground's own mesh file"},
    {".md5anim", "files hold a skeleton's animation and no mesh; the mesh is in the .md5mesh"},
    {".md5camera", "files hold a camera path and no mesh; read the ground's own mesh file"},
    {".mot", "files hold a motion envelope and no mesh; read the ground's own mesh file"},
    {".vta", "files hold vertex animation and no faces; the mesh is in the .smd"},
};

// The entry of an extension that the importer claims and that is not read, or null.
const UnreadableFormat *unreadableFormat(const std::string &extension) {
  for (const UnreadableFormat &format : kUnreadableFormats) {
    if (extension == format.extension) return &format;
  }
  for (const UnreadableFormat &format : kMeshlessFormats) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

// Gives the reader the signature the table's read pointer needs. The stated frame stays empty,
// which loses nothing: this row fixes Y up and metres by rule.
bool readLwo2(const std::string &path, Scene &scene, StatedFrame &, std::string &error) {
  return readLwo2File(path, scene, error);
}

// The stated frame stays empty here too, so only the caller's up choice can turn an OBJ scene.
bool readObj(const std::string &path, Scene &scene, StatedFrame &, std::string &error) {
  return readObjFile(path, scene, error);
}

// Passes the stated frame on for every imported format; readSceneFile uses its unit or axes only
// where the row's rule is stated, so a glTF file's are not applied.
bool readImported(const std::string &path, Scene &scene, StatedFrame &stated, std::string &error) {
  return readAssimpFile(path, scene, error, &stated);
}

// What a row leaves out is as the importer gives it: one layer, no surfaces
// or maps, right-handed, no up axis or unit of its own.
std::vector<SceneFormat> makeFormats() {
  // A row without .write is a format that is only read: formatOf and the texts test the pointers,
  // not a separate flag. Designated initialisers must keep the order in which SceneFormat declares
  // its members.
  std::vector<SceneFormat> formats = {
      {.name = "LWO2", .extensions = {".lwo"}, .read = readLwo2, .write = writeLwo2File,
       .layers = kBoth, .surfaces = kBoth, .colours = kBoth, .uvs = kBoth, .weights = kBoth,
       .up = UpRule::yUp, .unit = UnitRule::metres, .handedness = Handedness::left},
      {.name = "Wavefront OBJ", .extensions = {".obj"}, .read = readObj, .write = writeObjFile,
       .layers = kWritten, .surfaces = kBoth, .colours = kBoth, .uvs = kBoth,
       .normals = kWritten},
      {.name = "glTF 2.0", .extensions = {".glb", ".gltf"}, .read = readImported,
       .write = writeGltfFile, .layers = kWritten, .surfaces = kBoth, .colours = kBoth,
       .uvs = kBoth, .weights = kBoth, .normals = kWritten, .up = UpRule::yUp,
       .unit = UnitRule::metres},
      {.name = "FBX", .extensions = {".fbx"}, .read = readImported, .surfaces = kRead,
       .colours = kRead, .uvs = kRead, .weights = kRead, .up = UpRule::stated,
       .unit = UnitRule::stated},
      {.name = "Collada", .extensions = {".dae", ".zae"}, .read = readImported, .surfaces = kRead,
       .colours = kRead, .uvs = kRead, .weights = kRead, .up = UpRule::stated,
       .unit = UnitRule::stated},
      {.name = "PLY", .extensions = {".ply"}, .read = readImported, .uvs = kRead,
       .weights = kRead},
      {.name = "STL", .extensions = {".stl"}, .read = readImported},
  };
  std::vector<std::string> others;
  // An extension with a row of its own would otherwise be listed twice in the help. One with
  // advice must stay out, or formatOf would find a reader for it and the advice would never be
  // shown.
  for (const std::string &extension : assimpExtensions()) {
    const bool listed = std::any_of(formats.begin(), formats.end(), [&](const SceneFormat &f) {
      return std::find(f.extensions.begin(), f.extensions.end(), extension) != f.extensions.end();
    });
    if (!listed && !unreadableFormat(extension)) others.push_back(extension);
  }
  // Must stay the last row: extensionsText, namesWithUp and describeSupportedFormats take the last
  // row for this one.
  formats.push_back({.name = "other formats the Assimp importer reads",
                     .extensions = std::move(others), .read = readImported, .surfaces = kRead,
                     .colours = kRead, .uvs = kRead, .weights = kRead});
  return formats;
}

// Rows that cannot go the wanted way are passed over, so ".fbx" finds the FBX row for reading and
// null for writing. The pointer is into the static table and stays valid while the program runs.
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
    // The 1 is the space before the word: a line of 70 takes a word of 9 (80) but not one of 10
    // (81). The first test lets a line's first word in whatever its length, so a very long word is
    // neither split nor preceded by an empty line.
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
    // Runs of spaces give no empty words: in "a  b" the second space is found at start itself and
    // is skipped.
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

// ways holds the directions the format has at all, travel those in which it carries this item. The
// suffix appears only if a two-way format carries it one way: glTF layers give "layers (written)",
// FBX surfaces plain "surfaces".
void addCarried(std::vector<std::string> &words, Travel travel, const char *what, Travel ways) {
  if (!(travel & ways)) return;
  words.push_back(travel == ways || ways != kBoth
                      ? std::string(what)
                      : std::string(what) + (travel == kRead ? " (read)" : " (written)"));
}

// "layers (written), surfaces, UV maps", as far as the format goes: a format
// only read says nothing about writing.
std::string carriedText(const SceneFormat &format) {
  // The directions come from the row's function pointers, so they match what formatOf will find.
  const Travel ways = Travel((format.read ? kRead : kNeither) | (format.write ? kWritten : kNeither));
  std::vector<std::string> words;
  addCarried(words, format.layers, "layers", ways);
  addCarried(words, format.surfaces, "surfaces", ways);
  addCarried(words, format.colours, "colours", ways);
  addCarried(words, format.uvs, "UV maps", ways);
  addCarried(words, format.weights, "weights", ways);
  addCarried(words, format.normals, "normals", ways);
  // STL, whose row names nothing carried, ends here.
  return words.empty() ? "the geometry alone" : joined(words, ", ");
}

std::string frameText(const SceneFormat &format) {
  const char *up = format.up == UpRule::yUp      ? "Y up"
                   : format.up == UpRule::stated ? "its own up axis"
                                                 : "Y up unless --up z";
  // A unit that is defined as metres and one merely assumed to be read the same here; unitText
  // tells them apart after a read.
  const char *unit = format.unit == UnitRule::stated ? "its own unit" : "metres";
  return std::string(format.handedness == Handedness::left ? "left-handed" : "right-handed") +
         ", " + up + ", " + unit;
}

std::string extensionsText(bool writing) {
  std::vector<std::string> extensions;
  const std::vector<SceneFormat> &formats = sceneFormats();
  // Leaves out the last row, whose long list would swamp an error message; unreadableProblem
  // mentions those formats in words.
  for (size_t i = 0; i + 1 < formats.size(); ++i) {
    if (!(writing ? formats[i].write != nullptr : formats[i].read != nullptr)) continue;
    extensions.insert(extensions.end(), formats[i].extensions.begin(), formats[i].extensions.end());
  }
  return joined(extensions, ", ");
}

// "FBX and Collada" in table order: the named formats whose up axis
// follows rule.
std::string namesWithUp(UpRule rule) {
  std::vector<std::string> names;
  const std::vector<SceneFormat> &formats = sceneFormats();
  for (size_t i = 0; i + 1 < formats.size(); ++i) {
    if (formats[i].up == rule) names.push_back(formats[i].name);
  }
  // With no name back() would be undefined, and with one there is nothing to put before "and".
  // Three names, as for the open up axis, give "Wavefront OBJ, PLY and STL".
  if (names.size() < 2) return joined(names, ", ");
  const std::string last = names.back();
  names.pop_back();
  return joined(names, ", ") + " and " + last;
}

}  // namespace

const std::vector<SceneFormat> &sceneFormats() {
  // Built once, even if several threads make the first call. makeFormats must not call
  // sceneFormats itself, directly or through formatOf, as it would re-enter this initialisation.
  static const std::vector<SceneFormat> formats = makeFormats();
  return formats;
}

const SceneFormat *readFormatOf(const std::string &path) { return formatOf(path, false); }

const SceneFormat *writeFormatOf(const std::string &path) { return formatOf(path, true); }

std::string writtenExtensionsText() { return extensionsText(true); }

std::string readExtensionsText() { return extensionsText(false); }

std::string unreadableFormatAdvice(const std::string &path) {
  // An empty answer means no advice is known, not that the file can be read; unreadableProblem
  // then falls back to the list of extensions.
  const UnreadableFormat *format = unreadableFormat(lowerExtension(path));
  return format ? format->advice : "";
}

std::string upAxisHelp() {
  // The names are drawn from the table by rule, so a row given another UpRule moves to the right
  // sentence by itself.
  return "The up axis of an input that does not state one (" + namesWithUp(UpRule::chosen) +
         ", and the importer's other formats): y, or z for a ground made Z up, which is then "
         "turned Y up. " + namesWithUp(UpRule::yUp) + " files are Y up and " +
         namesWithUp(UpRule::stated) +
         " files state their axis: for them --up z is ignored, with a note.";
}

std::string describeSupportedFormats() {
  std::string text = "File formats, chosen by the file's extension in any case:\n";
  const std::vector<SceneFormat> &formats = sceneFormats();
  // Each named format gets a line with its extensions and frame, then what it carries, wrapped
  // beneath.
  for (size_t i = 0; i + 1 < formats.size(); ++i) {
    const SceneFormat &format = formats[i];
    const char *ways = format.write ? "read and write" : "read";
    text += "  " + std::string(ways) + " " + joined(format.extensions, ", ") + " (" +
            format.name + "): " + frameText(format) + ";\n" +
            wrapped("    ", wordsOf("carries " + carriedText(format)));
  }
  const SceneFormat &others = formats.back();
  // The frame and the carried items end in a colon because the extensions follow as their own
  // wrapped block, parted by spaces.
  text += "  read as one layer through the Assimp importer:\n" +
          wrapped("    ", wordsOf(frameText(others) + "; carries " + carriedText(others) + ":")) +
          wrapped("    ", others.extensions);
  // Only this table is shown in the help; the advice for files without a mesh appears when such a
  // file is named.
  for (const UnreadableFormat &format : kUnreadableFormats) {
    text += wrapped("  ", wordsOf(std::string(format.extension) + ": " + format.advice));
  }
  return text;
}
