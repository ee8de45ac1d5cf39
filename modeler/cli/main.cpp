// swardsmith: grows grass on LWO2 and OBJ meshes by running the grass module
// the way the modelling host does.
#include <cstdio>
#include <exception>
#include <new>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "formats/supported_formats.h"
#include "gui/gui_command.h"

namespace {

const char kVersion[] = "swardsmith 2.0.0";

const char kFooter[] = R"(
Run `swardsmith COMMAND --help` for a command's options and examples.

Examples:
  swardsmith grow -o demo-grass.lwo
  swardsmith grow ground.lwo -o lawn.lwo --grass-count 5000 --random-seed 7
  swardsmith preview ground.lwo -o preview.png --view top
  swardsmith preset save meadow --blade-length 0.3
  swardsmith info lawn.lwo
  swardsmith gui ground.lwo

Exit status: 0 done, 1 failed, 2 wrong command line, 130 cancelled with Ctrl-C.)";

// CLI11 reads an unknown word where a command belongs as a missing command;
// naming the word and the commands helps more.
bool knownCommands(const CLI::App &app, int argc, char **argv, int position) {
  // A missing word or an option in this place is left for CLI11 to judge, so `--version` or a bare
  // `swardsmith` passes here.
  if (position >= argc || argv[position][0] == '-') return true;
  const std::vector<const CLI::App *> commands = app.get_subcommands({});
  std::string names;
  for (const CLI::App *command : commands) {
    if (command->get_name() == argv[position]) {
      // The next word is checked against this command's own subcommands: for `preset list`,
      // "preset" matches at position 1 and "list" is looked up under it at position 2.
      return knownCommands(*command, argc, argv, position + 1);
    }
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  // A command without subcommands ends the walk, because the word is its argument, as ground.lwo
  // is in `grow ground.lwo`. Without this return a file name would be reported as an unknown
  // command.
  if (commands.empty()) return true;
  std::fprintf(stderr, "swardsmith: unknown command \"%s\"; the commands are %s\n", argv[position],
               names.c_str());
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  CLI::App app("Grows grass blades on the polygons of a mesh.", "swardsmith");
  app.set_version_flag("--version", kVersion);
  app.require_subcommand(1);
  app.footer(std::string(kFooter) + "\n\n" + describeSupportedFormats());
  // Points at the help of the command that was being read.
  app.failure_message([](const CLI::App *command, const CLI::Error &e) {
    std::string name = command->get_name();
    for (bool deeper = true; deeper;) {
      deeper = false;
      for (const CLI::App *sub : command->get_subcommands()) {
        if (!sub->parsed()) continue;
        command = sub;
        name += " " + sub->get_name();
        deeper = true;
        break;
      }
    }
    return "swardsmith: " + std::string(e.what()) + "\nRun `" + name + " --help` for the options.\n";
  });

  GrowOptions grow;
  PreviewOptions preview;
  ThumbnailOptions thumbnail;
  PresetOptions preset;
  InfoOptions info;
  CLI::App *growCommand = addGrowCommand(app, grow);
  CLI::App *previewCommand = addPreviewCommand(app, preview);
  CLI::App *thumbnailCommand = addThumbnailCommand(app, thumbnail);
  CLI::App *presetCommand = addPresetCommand(app, preset);
  addInfoCommand(app, info);
  GuiOptions gui;
  CLI::App *guiCommand = addGuiCommand(app, gui);

  if (!knownCommands(app, argc, argv, 1)) return kExitUsage;
  // The commands report their own failures; what escapes them still ends as
  // a message and an exit status, never in terminate.
  try {
    try {
      app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
      const int status = app.exit(e);
      return status == 0 ? kExitOk : kExitUsage;
    }
    if (growCommand->parsed()) return runGrow(grow);
    if (previewCommand->parsed()) return runPreview(preview);
    if (thumbnailCommand->parsed()) return runThumbnail(thumbnail);
    if (presetCommand->parsed()) return runPreset(preset);
    if (guiCommand->parsed()) return runGui(gui);
    return runInfo(info);
  } catch (const std::bad_alloc &) {
    std::fputs("swardsmith: not enough memory\n", stderr);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "swardsmith: %s\n", e.what());
  }
  return kExitFailure;
}
