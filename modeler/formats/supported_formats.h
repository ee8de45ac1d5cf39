// The one table of file formats that every face of the program uses: which
// reader and writer each has, and what travels through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/scene_frame.h"
#include "scene/scene.h"

// A reader replaces scene with the file's content and tells what the file
// states about its unit and axes; on failure it names the file and the
// problem and leaves scene as it was.
using SceneReader = bool (*)(const std::string &path, Scene &scene, StatedFrame &stated,
                             std::string &error);
// A writer replaces an existing file only by a complete one.
using SceneWriter = bool (*)(const std::string &path, const Scene &scene, std::string &error);

// Which ways a property travels.
enum Travel : uint8_t { kNeither = 0, kRead = 1, kWritten = 2, kBoth = 3 };

// Where a format's up axis comes from.
enum class UpRule {
  yUp,     // Y up, as the format itself defines
  stated,  // the file states it and is turned Y up as it is read
  chosen,  // the file does not say: --up (default y)
};

// Where a format's unit comes from.
enum class UnitRule {
  metres,  // metres, as the format itself defines
  stated,  // the file states it and is scaled to metres as it is read
  assumed, // the file does not say: taken as metres
};

struct SceneFormat {
  const char *name = "";
  std::vector<std::string> extensions;  // lower case with the dot
  SceneReader read = nullptr;           // null: not read
  SceneWriter write = nullptr;          // null: not written
  Travel layers = kNeither;
  Travel surfaces = kNeither;  // surface (material) names
  Travel colours = kNeither;   // surface colours
  Travel uvs = kNeither;
  Travel weights = kNeither;
  Travel normals = kNeither;   // point normals; without them a client computes its own
  UpRule up = UpRule::chosen;
  UnitRule unit = UnitRule::assumed;
  Handedness handedness = Handedness::right;
};

// Every format, in the order help texts list them; the last row holds the
// other formats the importer reads that can hold a ground mesh.
const std::vector<SceneFormat> &sceneFormats();

// The format that a file name's extension (any case) chooses, or null.
const SceneFormat *readFormatOf(const std::string &path);
const SceneFormat *writeFormatOf(const std::string &path);

// The extensions of the written formats, ".lwo, .obj, .glb, .gltf", and of
// the named read formats the same way (the importer's other ones left out).
std::string writtenExtensionsText();
std::string readExtensionsText();

// Why a file of that name cannot be read, with what to do instead, for
// extensions the importer claims but cannot read from current programs
// (".blend") or whose files hold no mesh (animation and camera files, ".bvh");
// "" for any other name.
std::string unreadableFormatAdvice(const std::string &path);

// The help of --up, naming the formats it applies to and those whose files
// state their own axis, for which --up z is ignored.
std::string upAxisHelp();

// Several lines, each ending in a newline, none wider than 80 columns: the
// formats read and written, and every other extension the importer reads.
std::string describeSupportedFormats();
