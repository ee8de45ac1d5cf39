// Reading and writing scene files through the format table, by extension in
// any case, with the conversions at the file's boundary: the unit to metres
// and the up axis to Y as a file is read, the handedness as a scene goes to a
// format of the other hand.
#pragma once

#include <string>

#include "formats/scene_frame.h"
#include "formats/supported_formats.h"
#include "scene/scene.h"

struct ReadOptions {
  UpAxis up = UpAxis::y;  // for files that do not state their axis
};

// What a read did, for `info` and the output's handedness.
struct SceneRead {
  const SceneFormat *format = nullptr;
  double metresPerUnit = 1;  // the factor the coordinates were multiplied by
  bool unitStated = false;   // the file said what its unit is
  bool turnedUp = false;     // Z up made Y up, by the file's axes or --up z
  bool upIgnored = false;    // --up z given for a file that states its own axis
};

// An unknown extension is an error that lists the supported ones.
bool readSceneFile(const std::string &path, const ReadOptions &options, Scene &scene,
                   SceneRead &read, std::string &error);
bool readSceneFile(const std::string &path, Scene &scene, std::string &error);

// The scene holds coordinates of sceneHandedness. For a format of the other
// hand it is mirrored for the write and mirrored back after, which gives it
// back exactly, so that a scene of millions of blades is never copied; any
// other format gets the scene as it is.
bool writeSceneFile(const std::string &path, Scene &scene, Handedness sceneHandedness,
                    std::string &error);
// The scene in the handedness of the format the name chooses.
bool writeSceneFile(const std::string &path, const Scene &scene, std::string &error);

// "" when the name chooses a format that is written, else why not.
std::string writeNameProblem(const std::string &path);

// The note for a read whose --up z was ignored, naming the file and why;
// "" for any other read.
std::string ignoredUpNote(const std::string &path, const SceneRead &read);

// The unit a read assumed and why, as `info` shows it: "metres, scaled by
// 0.01 from the file's unit", "metres, assumed: the file states no unit".
std::string unitText(const SceneRead &read);
