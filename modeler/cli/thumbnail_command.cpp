/*
 * Registers the thumbnail subcommand and runs it. A run starts the tool with the chosen preset and
 * settings, asks the preset shelf to hold on to the next picture, and presses the panel's "Add
 * preset" button so that the tool paints one. The picture is then taken from the shelf and written
 * as a PNG file. The request to the shelf has to come before the press, and the session is
 * finished before the picture is looked for.
 */
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/scene_files.h"

namespace {

const char kThumbnailFooter[] = R"(
The picture the tool stores with a preset: three blades (the least, the
greatest and the middle bend and curling the settings allow) and the blade's
width profile, 128 x 128 pixels.

Examples:
  swardsmith thumbnail -o blade.png
  swardsmith thumbnail -o curly.png --curling 90% --curling-variation 40%
  swardsmith thumbnail -o meadow.png --preset meadow

Exit status: 0 done, 1 failed, 2 wrong command line.)";

}  // namespace

CLI::App *addThumbnailCommand(CLI::App &app, ThumbnailOptions &options) {
  CLI::App *thumbnail =
      app.add_subcommand("thumbnail", "Draw the preset picture of the settings as a PNG file");
  thumbnail->add_option("-o,--output", options.output, "Picture file (.png)")
      ->type_name("FILE.png")
      ->required()
      ->check(CLI::Validator(
          [](std::string &path) {
            // For CLI11 an empty string means the value is accepted; other text is the message
            // that rejects it.
            return lowerExtension(path) == ".png" ? std::string()
                                                  : "\"" + path + "\": the picture must be a .png file";
          },
          "", ""));
  addPresetOption(*thumbnail, options.tool.preset);
  options.tool.settings.addTo(*thumbnail);
  addShelfOption(*thumbnail, options.tool.common);
  addCommonOptions(*thumbnail, options.tool.common);
  thumbnail->footer(kThumbnailFooter);
  return thumbnail;
}

// The tool paints the picture only for "Add preset"; the shelf keeps that
// picture instead of storing a preset.
int runThumbnail(const ThumbnailOptions &options) {
  installInterruptHandler();
  ToolRun run;
  // The scene pointer is not null, so startTool takes its scene branch: it loads a scene, settles
  // the session and treats a tool error as a failed start.
  if (const int status = startTool(options.tool, &kSettingsOnlyScene, run); status != kExitOk) {
    return status;
  }
  HostSession &session = *run.session;
  PresetShelf &shelf = session.services().shelf;
  shelf.captureNextPicture();
  const PanelControl *button = findButton(*session.panel(), "Add preset");
  if (!button || !session.pressButton(button->id)) {
    printError("module " + session.module().path() + " has no \"Add preset\" button");
    return kExitFailure;
  }
  session.finish();
  if (!shelf.capturedPicture()) {
    printError("the tool made no picture" +
               (shelf.lastError().empty() ? std::string() : ": " + shelf.lastError()));
    return kExitFailure;
  }
  std::string error;
  // The end call comes before the result is tested, so a failed write leaves the bracket too.
  beginOutputWrite(options.output);
  const bool written = writePixmapPng(options.output, *shelf.capturedPicture(), error);
  endOutputWrite();
  if (!written) {
    printError(error);
    return kExitFailure;
  }
  printNote(options.tool.common, "wrote " + options.output);
  return kExitOk;
}
