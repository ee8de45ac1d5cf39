// What the commands that run the tool share: the common options, the scene
// options, and the start of a run (module, scene, activation, the capture
// build, the preset, the density map and the settings through the panel).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/setting_flags.h"
#include "formats/scene_frame.h"
#include "session/host_session.h"

struct CommonOptions {
  std::string modulePath;  // empty: beside the executable
  std::string shelfDirectory;  // empty: the default shelf
  bool quiet = false;
};

struct SceneOptions {
  std::string input;  // empty: the demo scene
  int foregroundLayer = 0;  // 1-based position in the file; 0: the first
  int backgroundLayer = 0;  // 1-based; 0: none
  std::string backgroundFile;
  std::vector<std::string> selectSurfaces;
  std::string densityMap;
  UpAxis up = UpAxis::y;
};

struct ToolOptions {
  CommonOptions common;
  SceneOptions scene;
  std::string preset;
  SettingOptions settings;
};

void addCommonOptions(CLI::App &command, CommonOptions &options);
void addSceneOptions(CLI::App &command, SceneOptions &options);
void addShelfOption(CLI::App &command, CommonOptions &options);
void addPresetOption(CLI::App &command, std::string &preset);

void printError(const std::string &message);
// Printed unless quiet.
void printNote(const CommonOptions &options, const std::string &message);

// The module session with messages going to standard error; null after
// printing why it could not be made.
std::unique_ptr<HostSession> openSession(const CommonOptions &options);

// A started tool: the session ready for "Make grass" or the preview.
struct ToolRun {
  std::unique_ptr<HostSession> session;
  std::string sceneName;  // the input file, or "the demo scene"
  Handedness handedness = kHostHandedness;  // of the scene's coordinates
  std::vector<std::string> readNotes;  // what reading the input files said
};

// With a scene (sceneOptions not null), runs the capture build and fails
// when the tool finds no polygons; without one the tool runs on an empty
// scene and never builds. Returns kExitOk or the exit status to end with,
// having printed why.
int startTool(const ToolOptions &options, const SceneOptions *sceneOptions, ToolRun &run);
