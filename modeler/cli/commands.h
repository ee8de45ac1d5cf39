// The subcommands of `swardsmith`: each registers its options and help on
// the application and runs as one function returning the exit status.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "cli/tool_run.h"

// The scene of the commands that only draw or store the settings (thumbnail,
// preset save): the demo scene, a ground without a template. The tool counts
// the background layer, which its template rules follow, only when it
// captures polygons; with no scene at all those rules would read counts
// never taken, and a note would call "Shape type" disabled by a template
// that is not there.
inline const SceneOptions kSettingsOnlyScene{};

struct GrowOptions {
  ToolOptions tool;
  std::string output;
  bool grassOnly = false;
  bool bladeAttributes = false;
};
CLI::App *addGrowCommand(CLI::App &app, GrowOptions &options);
int runGrow(const GrowOptions &options);

struct PreviewOptions {
  ToolOptions tool;
  std::string output;
  std::string view = "perspective";
  std::string size = "1024x768";
};
CLI::App *addPreviewCommand(CLI::App &app, PreviewOptions &options);
int runPreview(const PreviewOptions &options);

struct ThumbnailOptions {
  ToolOptions tool;
  std::string output;
};
CLI::App *addThumbnailCommand(CLI::App &app, ThumbnailOptions &options);
int runThumbnail(const ThumbnailOptions &options);

struct PresetOptions {
  ToolOptions tool;  // save: the settings; show: the shelf
  std::string name;
  bool replace = false;
  CLI::App *save = nullptr;
  CLI::App *list = nullptr;
  CLI::App *show = nullptr;
  CLI::App *remove = nullptr;
};
CLI::App *addPresetCommand(CLI::App &app, PresetOptions &options);
int runPreset(const PresetOptions &options);

struct InfoOptions {
  std::string input;
  UpAxis up = UpAxis::y;
  bool quiet = false;  // only check that the file reads
};
CLI::App *addInfoCommand(CLI::App &app, InfoOptions &options);
int runInfo(const InfoOptions &options);
