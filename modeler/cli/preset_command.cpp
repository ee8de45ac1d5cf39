/*
 * Builds the "preset" command with its save, list, show and delete subcommands and runs whichever
 * one was parsed. Save and show start the tool and work through its panel, while list and delete
 * use the shelf directly. All four share one PresetOptions: addPresetCommand binds the parser to
 * its fields and stores the subcommand pointers there, so it has to run, and the command line be
 * parsed, before runPreset looks at them. Problems go out through printError and side remarks
 * through printNote, which leaves standard output to the results.
 */
#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "services/factory_presets.h"
#include "services/preset_reference.h"

namespace {

const char kPresetFooter[] = R"(
Each preset NAME is NAME.preset (the settings, 80 bytes) beside NAME.png (its
128 x 128 picture) in the shelf directory: $XDG_DATA_HOME/swardsmith/presets,
else ~/.local/share/swardsmith/presets, or --shelf DIR. A name holds letters,
digits, spaces, '_', '-' and '.', and starts with a letter, a digit or '_'.
A preset keeps every setting except "Preview grasses" and the density map.
The factory presets short-lawn, wild-meadow, tall-grass and tufts come with
the program and are read-only; a preset of the same name on the shelf takes
their place.

Names and files: NAME and NAME.preset both name the preset NAME on the shelf.
Where a preset file will do (preset show, --preset), a value with a '/' is a
file, and so is a NAME.preset that exists in the current folder; write
./NAME.preset to say so plainly. save and delete take shelf names only.

Examples:
  swardsmith preset save meadow --grass-count 8000 --blade-length 0.3 --bend 50%
  swardsmith preset save meadow-tall --preset meadow --blade-length 0.5
  swardsmith preset list
  swardsmith preset show meadow
  swardsmith preset show ./from-a-colleague.preset
  swardsmith preset delete meadow-tall
  swardsmith grow ground.lwo -o lawn.lwo --preset meadow
  swardsmith grow ground.lwo -o lawn.lwo --preset short-lawn

Exit status: 0 done, 1 failed (no such preset, a file that cannot be read or
written), 2 wrong command line (an unusable name among them).)";

// Prints the reason for a refusal itself, so callers only have to return the usage status.
bool checkName(const std::string &name) {
  std::string why;
  if (validPresetName(name, why)) return true;
  printError(why);
  return false;
}

// Saves by pressing the tool's own "Add preset" button, so the tool makes the preset from the
// settings its panel holds. The shelf is told the name beforehand and asked afterwards what was
// added.
int savePreset(const PresetOptions &options) {
  const std::string name = shelfPresetName(options.name);
  if (!checkName(name)) return kExitUsage;
  ToolRun run;
  if (const int status = startTool(options.tool, &kSettingsOnlyScene, run); status != kExitOk) {
    return status;
  }
  HostSession &session = *run.session;
  PresetShelf &shelf = session.services().shelf;
  // The press below passes only a control id, so the name and the permission to replace have to be
  // waiting in the shelf before it.
  shelf.setNextPresetName(name, options.replace);
  const PanelControl *button = findButton(*session.panel(), "Add preset");
  if (!button || !session.pressButton(button->id)) {
    printError("module " + session.module().path() + " has no \"Add preset\" button");
    return kExitFailure;
  }
  session.finish();
  // A successful press does not prove that a preset was stored, so the shelf's last added name
  // decides. The shelf's own error is printed when it has one, a general phrase otherwise, and the
  // --force hint is left out when replacing was already allowed.
  if (shelf.lastAdded() != name) {
    printError("preset \"" + name + "\" not saved: " +
               (shelf.lastError().empty() ? std::string("the tool added no preset")
                                          : shelf.lastError()) +
               (options.replace ? "" : " (--force replaces a preset)"));
    return kExitFailure;
  }
  printNote(options.tool.common, "saved preset \"" + name + "\": " + shelf.dataPath(name));
  return kExitOk;
}

// On standard error, so that the list on standard output stays the user's shelf.
void printFactoryPresets(const CommonOptions &common, const PresetShelf &shelf) {
  std::vector<std::string> names;
  std::string error;
  // A failure here is only a note: the user's own presets are already listed, and the command
  // still ends with kExitOk.
  if (!factoryPresetNames(shelf, names, error)) {
    printNote(common, "note: " + error);
    return;
  }
  std::string list;
  // The separator goes before every name but the first, so two names a and b give "a, b".
  for (const std::string &name : names) list += (list.empty() ? "" : ", ") + name;
  if (!list.empty()) printNote(common, "factory presets (read-only, by name with --preset): " + list);
}

// Needs no tool session, because the names come from the shelf directory alone.
int listPresets(const PresetOptions &options) {
  PresetShelf shelf;
  // Without --shelf the shelf keeps its default directory.
  if (!options.tool.common.shelfDirectory.empty()) shelf.setDirectory(options.tool.common.shelfDirectory);
  std::vector<std::string> names;
  std::string error;
  if (!shelf.presetNames(names, error)) {
    printError(error);
    return kExitFailure;
  }
  // One bare name per line, which suits scripts. An empty shelf prints no name and is not an
  // error.
  for (const std::string &name : names) std::printf("%s\n", name.c_str());
  if (names.empty()) printNote(options.tool.common, "no presets in " + shelf.directory());
  printFactoryPresets(options.tool.common, shelf);
  return kExitOk;
}

// The values the panel shows once the preset is applied, in the panel's order.
int showPreset(const PresetOptions &options) {
  const PresetReference reference = presetReference(options.name);
  // Only a shelf name has to obey the naming rules; a file reference may hold a '/' and is left to
  // the tool to open.
  if (!reference.isFile && !checkName(reference.name)) return kExitUsage;
  // Fresh options take over just the common ones and the preset, so no other setting can change
  // the values shown.
  ToolOptions tool;
  tool.common = options.tool.common;
  tool.preset = options.name;
  ToolRun run;
  if (const int status = startTool(tool, nullptr, run); status != kExitOk) return status;
  HostSession &session = *run.session;
  const PanelModel &panel = *session.panel();
  const PresetShelf &shelf = session.services().shelf;
  // A preset file is reported by its path alone, with no picture line, since only presets known by
  // name have a picture path to look up.
  if (reference.isFile) {
    std::printf("%s\n  data:    %s\n", reference.path.c_str(), reference.path.c_str());
  } else {
    // The answer picks both paths below, so the data and picture lines refer to the same source,
    // factory or shelf.
    const bool factory = isFactoryPreset(shelf, reference.name);
    std::printf("%s%s\n  data:    %s\n  picture: %s\n", reference.name.c_str(),
                factory ? " (factory preset, read-only)" : "",
                (factory ? factoryDataPath(shelf, reference.name) : shelf.dataPath(reference.name))
                    .c_str(),
                (factory ? factoryPicturePath(shelf, reference.name)
                         : shelf.picturePath(reference.name))
                    .c_str());
  }
  for (const PanelControl &control : panel.controls) {
    // Leaves out controls the panel hides and those that carry no value, as there is nothing to
    // print for them.
    if (control.hidden || valueKind(control) == ValueKind::none) continue;
    std::printf("  %s: %s\n", control.label.c_str(), displayedValue(panel, control).c_str());
  }
  session.finish();
  return kExitOk;
}

// Deletes through the shelf without starting the tool. The name is reduced first, so NAME and
// NAME.preset delete the same preset.
int deletePreset(const PresetOptions &options) {
  const std::string name = shelfPresetName(options.name);
  if (!checkName(name)) return kExitUsage;
  PresetShelf shelf;
  if (!options.tool.common.shelfDirectory.empty()) shelf.setDirectory(options.tool.common.shelfDirectory);
  std::string error;
  if (!shelf.deletePreset(name, error)) {
    printError(error);
    return kExitFailure;
  }
  printNote(options.tool.common, "deleted preset \"" + name + "\"");
  return kExitOk;
}

// Save, show and delete bind the same string, which works because a single run parses just one of
// them.
void addNameArgument(CLI::App &command, std::string &name, const char *what) {
  command.add_option("name", name, what)->type_name("NAME")->required();
}

}  // namespace

CLI::App *addPresetCommand(CLI::App &app, PresetOptions &options) {
  CLI::App *preset = app.add_subcommand("preset", "Save, list, show and delete presets");
  // Exactly one subcommand must be given; runPreset relies on this when it treats delete as the
  // remaining case.
  preset->require_subcommand(1);
  preset->footer(kPresetFooter);
  // The shelf and common options are added here and again on each subcommand, bound to the same
  // fields, so they can be written before or after the subcommand's name.
  addShelfOption(*preset, options.tool.common);
  addCommonOptions(*preset, options.tool.common);

  options.save = preset->add_subcommand("save", "Save the settings as a preset with its picture");
  addNameArgument(*options.save, options.name, "Preset name (NAME.preset is NAME)");
  options.save->add_flag("-f,--force", options.replace, "Replace a preset of that name");
  addPresetOption(*options.save, options.tool.preset);
  options.tool.settings.addTo(*options.save);
  addShelfOption(*options.save, options.tool.common);
  addCommonOptions(*options.save, options.tool.common);
  // The settings added above install their policy text as a footer callback. CLI11 prints that
  // ahead of this plain footer, so the help of save shows both.
  options.save->footer(kPresetFooter);

  options.list = preset->add_subcommand("list", "List the presets on the shelf");
  addShelfOption(*options.list, options.tool.common);
  addCommonOptions(*options.list, options.tool.common);
  options.list->footer(kPresetFooter);

  options.show = preset->add_subcommand("show", "Show the settings of a preset");
  addNameArgument(*options.show, options.name, "Preset name, or a preset file (see below)");
  addShelfOption(*options.show, options.tool.common);
  addCommonOptions(*options.show, options.tool.common);
  options.show->footer(kPresetFooter);

  options.remove = preset->add_subcommand("delete", "Delete a preset and its picture");
  addNameArgument(*options.remove, options.name, "Preset name (NAME.preset is NAME)");
  addShelfOption(*options.remove, options.tool.common);
  addCommonOptions(*options.remove, options.tool.common);
  options.remove->footer(kPresetFooter);
  return preset;
}

// Needs the pointers that addPresetCommand stored and a finished parse, since parsed() tells which
// subcommand was given.
int runPreset(const PresetOptions &options) {
  if (options.save->parsed()) return savePreset(options);
  if (options.list->parsed()) return listPresets(options);
  if (options.show->parsed()) return showPreset(options);
  return deletePreset(options);
}
