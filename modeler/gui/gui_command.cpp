/*
 * Registers the `gui` subcommand and carries it out: addGuiCommand binds the options to a
 * GuiOptions, and runGui turns those into a scene, an open session and a filled GuiState for the
 * window's loop. The scene is read before the session is opened, so a bad input file ends the
 * command early. Errors up to that point go to standard error with status 1; after it, runWindow's
 * result is the exit status.
 */
#include "gui/gui_command.h"

#include <cstdio>
#include <map>

#include "formats/demo_scene.h"
#include "formats/scene_io.h"
#include "gui/gui_actions.h"
#include "gui/gui_window.h"
#include "loader/module_loader.h"
#include "services/preset_shelf.h"

namespace {

const char kGuiFooter[] = R"(
Opens a window with the tool's panel (every edit goes to the tool as typing
into its panel does), a viewport with the scene, the grass and the tool's live
preview (left drag orbits, right drag pans, the wheel zooms), and the preset
shelf that "Presets" opens, with the factory presets beside your own. Hover
a control for its help. The File menu opens every format the command line
reads and saves every format it writes, chooses the layers and undoes the
last "Make grass". Save as starts on a new name beside the scene
(ground.lwo: ground-grass.lwo) and asks before replacing a file; quitting or
opening another scene with grass not saved asks first.

--script runs steps one after another, for tests and pictures:
  make               press "Make grass" and wait for the grass
  screenshot:FILE    save the window as a PNG picture
  menu:LABEL         choose the File menu's entry, e.g. menu:Save as...
  path:FILE          type FILE as the name in the open file dialog
  press:LABEL        press the button of the dialog shown (else of the panel),
                     e.g. press:Replace, press:Presets
  hover:LABEL        rest the mouse on the panel's control, e.g. hover:Bend
  quit               close the window at once, asking nothing

Examples:
  swardsmith gui
  swardsmith gui ground.lwo
  swardsmith gui ground.glb
  swardsmith gui scan.ply --up z
  swardsmith gui --script make,screenshot:window.png,quit
  swardsmith gui ground.lwo --script "make,menu:Save as...,press:Save,quit"

Exit status: 0 done, 1 failed, 2 wrong command line.)";

void printError(const std::string &message) {
  std::fprintf(stderr, "swardsmith: %s\n", message.c_str());
}

// Fills scene from the input file, or with the demo scene when no input was given. The demo branch
// leaves handedness alone, so the caller must set it beforehand. False means that the reason has
// been printed.
bool loadStartScene(const GuiOptions &options, Scene &scene, Handedness &handedness) {
  if (options.input.empty()) {
    scene = makeDemoScene();
    return true;
  }
  std::string error;
  ReadOptions readOptions;
  readOptions.up = options.up;
  SceneRead read;
  if (!readSceneFile(options.input, readOptions, scene, read, error)) {
    printError(error);
    return false;
  }
  // An empty list has to stop here: the warning below takes the front layer, and runGui starts the
  // tool with layer 0 as its foreground.
  if (scene.layers.empty()) {
    printError(options.input + ": the file has no layers");
    return false;
  }
  handedness = read.format->handedness;
  if (const std::string warning = sidewaysWarning(scene.layers.front(), options.input);
      !warning.empty()) {
    printError(warning);
  }
  return true;
}

}  // namespace

// The parser writes through references into options, so options must outlive the parsing of the
// command line.
CLI::App *addGuiCommand(CLI::App &app, GuiOptions &options) {
  CLI::App *gui = app.add_subcommand("gui", "Open the tool in a window");
  gui->add_option("INPUT", options.input,
                  "Scene to open, in any format the command line reads (default: the demo scene)");
  // The transformer looks the typed name up without regard to case, so `--up Z` gives the same
  // axis as `--up z`.
  std::map<std::string, UpAxis> upNames;
  for (const UpAxisName &name : kUpAxisNames) upNames.emplace(name.name, name.axis);
  gui->add_option("--up", options.up, kUpAxisHelp)
      ->transform(CLI::CheckedTransformer(upNames, CLI::ignore_case))
      ->default_str("y")
      ->type_name("y|z");
  gui->add_option("--module", options.modulePath,
                  "The grass module (default: beside swardsmith, or where it was installed)")
      ->type_name("PATH");
  gui->add_option("--shelf", options.shelfDirectory, "Preset shelf directory")->type_name("DIR");
  gui->add_option("--script", options.script, "Steps to run: make, screenshot:FILE.png, menu:LABEL, path:FILE, press:LABEL, hover:LABEL, quit")
      ->type_name("STEPS")
      ->check(CLI::Validator(
          [](std::string &text) {
            // A CLI11 validator accepts by returning an empty string; other text is its error. The
            // steps parsed here are thrown away, and runGui parses the same text again to keep
            // them.
            std::vector<ScriptStep> steps;
            std::string error;
            return parseGuiScript(text, steps, error) ? std::string() : error;
          },
          "", ""));
  gui->footer(kGuiFooter);
  return gui;
}

int runGui(const GuiOptions &options) {
  GuiState state;
  if (!options.script.empty()) {
    std::string error;
    // The result needs no test, since the option's check has already refused a script that does
    // not parse.
    parseGuiScript(options.script, state.script.steps, error);
  }
  Scene scene;
  Handedness handedness = kHostHandedness;
  if (!loadStartScene(options, scene, handedness)) return 1;
  std::string error;
  std::unique_ptr<HostSession> session = HostSession::open(
      options.modulePath.empty() ? moduleBesideExecutable() : options.modulePath, error);
  if (!session) {
    printError(error);
    return 1;
  }
  session->services().shelf.setDirectory(options.shelfDirectory.empty() ? defaultShelfDirectory()
                                                                        : options.shelfDirectory);
  attachSession(state, *session);
  state.scenePath = options.input;
  state.sceneHandedness = handedness;
  state.fileDialog.up = options.up;
  // Layer 0 is the foreground and there is no background. A failure leaves its message for the
  // window to show, so the window opens all the same.
  restartTool(state, std::move(scene), 0, -1);
  return runWindow(state);
}
