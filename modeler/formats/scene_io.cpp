/*
 * Reading picks the format table's row by the file's extension, lets that row's reader fill a
 * fresh scene, then scales it to metres and turns it Y up before the caller gets it. Writing picks
 * a row the same way and hands the writer the caller's own scene, mirrored around the call when
 * the handedness differs. The SceneRead filled by a read is what the note and unit texts are made
 * from.
 */
#include "formats/scene_io.h"

#include <cstdio>

#include "formats/file_extension.h"

namespace {

std::string extensionText(const std::string &path) {
  const std::string extension = lowerExtension(path);
  return extension.empty() ? std::string("a file without an extension")
                           : "\"" + extension + "\" files";
}

// Advice for a known unreadable extension wins over the list of supported ones; it is worded to
// follow the extension, as in "a.BLEND: .blend files of current Blender versions cannot be read".
std::string unreadableProblem(const std::string &path) {
  if (const std::string advice = unreadableFormatAdvice(path); !advice.empty()) {
    return path + ": " + lowerExtension(path) + " " + advice;
  }
  return path + ": cannot read " + extensionText(path) + "; supported: " + readExtensionsText() +
         " and the importer's other formats (see swardsmith --help)";
}

// No frame means the coordinates stay as read: for a Y-up format, for a file that could state its
// axes but gave none, and for an open axis unless z was chosen.
std::optional<AxisFrame> upFrame(const SceneFormat &format, const StatedFrame &stated,
                                 const ReadOptions &options) {
  switch (format.up) {
    case UpRule::yUp:
      return std::nullopt;
    case UpRule::stated:
      return stated.axes;
    case UpRule::chosen:
      break;
  }
  return options.up == UpAxis::z ? std::optional<AxisFrame>(kZUpFrame) : std::nullopt;
}

bool isIdentity(const AxisFrame &frame) {
  return frame.right.index == 0 && frame.right.sign == 1 && frame.up.index == 1 &&
         frame.up.sign == 1 && frame.front.index == 2 && frame.front.sign == 1;
}

// Mirrors the scene while it lives, and back again even when the write throws.
class MirroredForWrite {
 public:
  explicit MirroredForWrite(Scene &scene) : scene_(scene) { mirrorHandedness(scene_); }
  ~MirroredForWrite() { mirrorHandedness(scene_); }
  // A copy's destructor would mirror once more, three times in all, and leave the scene mirrored.
  MirroredForWrite(const MirroredForWrite &) = delete;
  MirroredForWrite &operator=(const MirroredForWrite &) = delete;

 private:
  Scene &scene_;
};

}  // namespace

bool readSceneFile(const std::string &path, const ReadOptions &options, Scene &scene,
                   SceneRead &read, std::string &error) {
  const SceneFormat *format = readFormatOf(path);
  if (!format) {
    error = unreadableProblem(path);
    return false;
  }
  Scene loaded;
  StatedFrame stated;
  // All work up to the final move is on loaded, so a failed read leaves the caller's scene and
  // read as they were.
  if (!format->read(path, loaded, stated, error)) return false;
  read = SceneRead{};
  read.format = format;
  read.upIgnored = options.up == UpAxis::z && format->up != UpRule::chosen;
  // A stated 0.01 turns a coordinate of 250 into 2.5. With nothing stated the factor stays 1 and
  // unitStated false, which unitText words differently.
  if (format->unit == UnitRule::stated && stated.metresPerUnit) {
    read.unitStated = true;
    read.metresPerUnit = *stated.metresPerUnit;
    if (read.metresPerUnit != 1) scaleScene(loaded, read.metresPerUnit);
  }
  if (const std::optional<AxisFrame> frame = upFrame(*format, stated, options);
      frame && !isIdentity(*frame)) {
    reorient(loaded, *frame);
    read.turnedUp = true;
  }
  scene = std::move(loaded);
  return true;
}

bool readSceneFile(const std::string &path, Scene &scene, std::string &error) {
  SceneRead read;
  return readSceneFile(path, ReadOptions{}, scene, read, error);
}

bool writeSceneFile(const std::string &path, Scene &scene, Handedness sceneHandedness,
                    std::string &error) {
  const SceneFormat *format = writeFormatOf(path);
  if (!format) {
    error = writeNameProblem(path);
    return false;
  }
  if (format->handedness == sceneHandedness) return format->write(path, scene, error);
  // Named so that it lives until the write has returned; an unnamed temporary would mirror back
  // before the write began.
  const MirroredForWrite mirrored(scene);
  return format->write(path, scene, error);
}

bool writeSceneFile(const std::string &path, const Scene &scene, std::string &error) {
  const SceneFormat *format = writeFormatOf(path);
  if (!format) {
    error = writeNameProblem(path);
    return false;
  }
  return format->write(path, scene, error);
}

std::string writeNameProblem(const std::string &path) {
  if (writeFormatOf(path)) return "";
  return path + ": cannot write " + extensionText(path) + "; supported: " + writtenExtensionsText();
}

// readSceneFile sets format before upIgnored, so format is not null past the first test.
std::string ignoredUpNote(const std::string &path, const SceneRead &read) {
  if (!read.upIgnored) return "";
  const char *why = read.format->up == UpRule::yUp
                        ? " files are Y up by their format's definition"
                        : " files state their own up axis, which is turned Y up as they are read";
  return path + ": --up z is ignored: " + read.format->name + why;
}

std::string unitText(const SceneRead &read) {
  // A SceneRead that no read has filled has no format and counts as assumed.
  const UnitRule rule = read.format ? read.format->unit : UnitRule::assumed;
  if (read.unitStated) {
    if (read.metresPerUnit == 1) return "metres, as the file states";
    char factor[32];
    std::snprintf(factor, sizeof(factor), "%g", read.metresPerUnit);
    return std::string("metres, scaled by ") + factor + " from the file's unit";
  }
  if (rule == UnitRule::metres) return "metres, as the format defines";
  if (rule == UnitRule::stated) return "metres, as the importer converts the file's unit";
  return "metres, assumed: the file states no unit";
}
