// `swardsmith gui [INPUT]`: the tool in a window, with its panel, a live
// viewport and the preset shelf, on the same module, services and panel
// model as the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "formats/scene_frame.h"

struct GuiOptions {
  std::string input;           // empty: the demo scene
  std::string modulePath;      // empty: beside the executable
  std::string shelfDirectory;  // empty: the default shelf
  std::string script;          // empty: the window waits for its user
  UpAxis up = UpAxis::y;       // of an input that does not state one
};

CLI::App *addGuiCommand(CLI::App &app, GuiOptions &options);
int runGui(const GuiOptions &options);
