/*
 * Registers the grow command and runs it as one sequence: check the output path, start the tool on
 * the scene, press the panel's button, then write the result. The layer mark and the reset counts
 * are taken just before the press, so what they later show belongs to this build. They decide what
 * counts as grass, whether the build is worth writing and what the closing message says. Failed
 * builds, and cancelled ones without a blade, return before the write begins.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/scene_files.h"
#include "cli/seed_choice.h"
#include "formats/atomic_file.h"
#include "scene/blade_attributes.h"
#include "services/terminal_progress.h"
#include "session/added_geometry.h"

namespace {

// The statuses named here must stay in step with exit_codes.h and with the signal handler's 128 +
// signal: SIGTERM is 15, which gives 143, and SIGHUP is 1, which gives 129.
const char kGrowFooter[] = R"(
The grass is added to the foreground layer; the output holds the input's
layers with the grass after their own points and polygons (--grass-only: the
grass alone). The output is written whole to a temporary file beside it and
then renamed, so a failed or interrupted run never leaves half a file.
The output is Y up; when its format and the input's differ in handedness
(LWO2 is left-handed, OBJ, glTF and the importer's formats right-handed), z is
negated and each face's corners reversed, so every program shows the grass
standing on the ground (the demo scene counts as LWO2).
Ctrl-C stops after the current blade and still writes what was made
(exit status 130; when no blade was made yet, nothing is written and an
existing output stays as it was); a Ctrl-C during the write lets it finish.
A second Ctrl-C, SIGTERM or SIGHUP quits at once, writing nothing (exit
status 128 + the signal). A build that runs out of memory writes nothing.

Examples:
  swardsmith grow -o demo-grass.lwo
  swardsmith grow ground.lwo -o lawn.lwo --grass-count 5000 --random-seed 7
  swardsmith grow ground.obj -o tufts.obj --grass-only --blade-length 0.35 --bend 60%
  swardsmith grow field.lwo -o field-grass.lwo --select-surface Meadow --density-map Wet
  swardsmith grow ground.lwo -o thick.lwo --background blade-section.lwo --closed on
  swardsmith grow ground.lwo -o steep.lwo --polygon-angle-limit 30deg --preset meadow
  swardsmith grow scan.ply -o scan-grass.glb --up z
  swardsmith grow ground.glb -o windy.glb --blade-attributes

--blade-attributes is for shaders: tint each blade by _BLADE_RANDOM (or
blade_random) for colour variation, and for wind rotate each point about
_ROOT (blade_root) by an angle that grows with COLOR_0 (the root-to-tip
weight, 0 at the root), so roots stay put and tips sway; _BLADE_ID tells the
blades apart. Without it the output is as ever.

Exit status: 0 done, 1 failed (unreadable input, no polygons to grow on, not
enough memory, the output cannot be written), 2 wrong command line, 130
cancelled with Ctrl-C, 143 and 129 ended by SIGTERM and SIGHUP.)";

// Only exactly 1 takes the singular, so 0 reads "0 blades". The count is unsigned: callers must
// clamp a negative value first.
std::string countText(uint64_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The options are bound by reference and filled while the application parses, so the struct must
// outlive the parse; runGrow reads it afterwards.
CLI::App *addGrowCommand(CLI::App &app, GrowOptions &options) {
  CLI::App *grow = app.add_subcommand("grow", "Grow grass on a mesh and write the result");
  addSceneOptions(*grow, options.tool.scene);
  // The check runs during parsing and a non-empty text rejects the name. A bad output name
  // therefore ends as a usage error, status 2, before any scene is read.
  grow->add_option("-o,--output", options.output, "Output file: " + writtenExtensionsText())
      ->type_name("OUTPUT")
      ->required()
      ->check(CLI::Validator(
          [](std::string &path) { return outputNameProblem(path); }, "", ""));
  grow->add_flag("--grass-only", options.grassOnly,
                 "Write only the grass, not the input's own geometry");
  grow->add_flag("--blade-attributes", options.bladeAttributes,
                 "Give every blade point its blade's index, a random value per blade and the "
                 "blade's root: vertex maps blade_id, blade_random, blade_root (glTF _BLADE_ID, "
                 "_BLADE_RANDOM, _ROOT), for colour variation and wind pivots");
  addPresetOption(*grow, options.tool.preset);
  options.tool.settings.addTo(*grow);
  addShelfOption(*grow, options.tool.common);
  addCommonOptions(*grow, options.tool.common);
  grow->footer(kGrowFooter);
  return grow;
}

namespace {

// A build the host could not hold, or one the tool says it did not complete,
// is never written as if it were the grass asked for.
int reportIncompleteBuild(const BuildCounts &counts, int32_t requested) {
  if (counts.outOfMemory) {
    // Without the clamp a request of -1 would turn into 18446744073709551615 blades in the cast.
    printError("not enough memory for " +
               countText(uint64_t(std::max(requested, 0)), "blade", "blades") + "; " +
               std::to_string(counts.blades) + (counts.blades == 1 ? " was" : " were") +
               " made; nothing written");
  } else {
    printError("the grass was not completed; nothing written");
  }
  return kExitFailure;
}

// What a writer needs besides the scene (a document, the grass alone) may
// not fit in memory either; that is the output's error like any other.
bool writeGrown(const GrowOptions &options, HostSession &session, const LayerMark &mark,
                Handedness sceneHandedness, std::string &error) {
  // Catching this here lets runGrow still reach endOutputWrite and name the output in its message;
  // the handler in main could do neither.
  try {
    if (!options.grassOnly) {
      return writeOutputScene(options.output, session.scene(), sceneHandedness, error);
    }
    Scene grass = addedGeometry(session.scene(), session.foregroundIndex(), mark);
    return writeOutputScene(options.output, grass, sceneHandedness, error);
  } catch (const std::bad_alloc &) {
    error = options.output + ": not enough memory to write the file";
    return false;
  }
}

// Meant for a path that has not been written yet: if something exists there it is untouched, and
// if stat fails for whatever reason the message claims no more than that nothing was written.
std::string keptOrNothing(const std::string &output) {
  struct stat status {};
  return stat(output.c_str(), &status) == 0 ? output + " is as it was" : "nothing written";
}

}  // namespace

int runGrow(const GrowOptions &options) {
  // Installed before the slow work, so that a Ctrl-C while the scene loads only sets a flag, which
  // is tested further down.
  installInterruptHandler();
  const CommonOptions &common = options.tool.common;
  std::string error;
  // Tested before the build, so a long run is not spent on an output that cannot be stored.
  if (!checkOutputWritable(options.output, error)) {
    printError(error);
    return kExitFailure;
  }
  // Declared before run, and so destroyed after it: the session in run keeps a pointer to this
  // object, also on the early returns that never detach it.
  TerminalProgress progress(standardErrorIsTerminal() && !common.quiet, interruptRequested);
  ToolRun run;
  if (const int status = startTool(options.tool, &options.tool.scene, run); status != kExitOk) {
    return status;
  }
  HostSession &session = *run.session;
  session.setProgressView(&progress);
  if (interruptRequested()) {
    printError("cancelled before the grass was made; nothing written");
    return kExitCancelled;
  }
  // This must come before the press for the build to use the chosen seed. The value is kept for
  // the last note and is empty when no seed had to be chosen.
  const std::optional<int32_t> chosenSeed = replaceNewLayoutSeed(*session.panel());
  const int32_t requested = requestedBlades(session);
  // Taken before the press: it is the border between the input's own geometry and the grass, for
  // both the blade attributes and --grass-only.
  const LayerMark mark = session.foregroundMark();
  session.resetCounts();
  // Errors posted before the build do not count against it. With 2 before, 2 afterwards passes and
  // 3 fails.
  const size_t errorsBefore = session.services().messages.errorCount();
  if (!session.pressMakeGrass()) {
    printError("module " + session.module().path() + " has no \"Make grass\" button");
    return kExitFailure;
  }
  session.finish();
  session.setProgressView(nullptr);
  // Done after the build is finished and before the write, so the whole scene and the grass alone
  // both carry the maps.
  if (options.bladeAttributes) {
    addBladeAttributes(session.scene().layers[size_t(session.foregroundIndex())], mark.points,
                       mark.polygons);
  }
  const BuildCounts counts = session.counts();
  // Failure is tested before cancellation, so a build that was both is reported as failed and not
  // written.
  if (counts.outOfMemory || counts.failed) return reportIncompleteBuild(counts, requested);
  if (session.services().messages.errorCount() > errorsBefore) return kExitFailure;
  if (counts.cancelled && counts.blades == 0) {
    printError("cancelled before the first blade was made; " + keptOrNothing(options.output));
    return kExitCancelled;
  }

  // The pair brackets the write so that a first Ctrl-C in between says the write is being finished
  // and names this file. A failed write passes endOutputWrite too.
  beginOutputWrite(options.output);
  const bool written = writeGrown(options, session, mark, run.handedness, error);
  endOutputWrite();
  if (!written) {
    printError(error);
    return kExitFailure;
  }
  const std::string made = countText(counts.pointsAdded, "point", "points") + ", " +
                           countText(counts.polygonsAdded, "polygon", "polygons");
  // The file has been written at this point, yet the status is 130: a caller cannot take a nonzero
  // status to mean there is no output.
  if (counts.cancelled) {
    printError("cancelled after " + std::to_string(counts.blades) + " of " +
               std::to_string(requested) + " blades (" + made + "); wrote " + options.output);
    return kExitCancelled;
  }
  printNote(common, "grew " + countText(counts.blades, "blade", "blades") + " (" + made +
                        ") on " + run.sceneName + "; wrote " + options.output);
  if (chosenSeed) printNote(common, chosenSeedText(*chosenSeed));
  return kExitOk;
}
