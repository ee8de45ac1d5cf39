#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/scene_files.h"
#include "services/terminal_progress.h"
#include "session/added_geometry.h"
#include "swardsmith/module_environment.h"

namespace {

const char kGrowFooter[] = R"(
The grass is added to the foreground layer; the output holds the input's
layers with the grass after their own points and polygons (--grass-only: the
grass alone). The output is written whole to a temporary file beside it and
then renamed, so a failed or interrupted run never leaves half a file.
Ctrl-C stops after the current blade and still writes what was made
(exit status 130); a second Ctrl-C quits at once, writing nothing.

Examples:
  swardsmith grow -o demo-grass.lwo
  swardsmith grow ground.lwo -o lawn.lwo --grass-count 5000 --random-seed 7
  swardsmith grow ground.obj -o tufts.obj --grass-only --blade-length 0.35 --bend 60%
  swardsmith grow field.lwo -o field-grass.lwo --select-surface Meadow --density-map Wet
  swardsmith grow ground.lwo -o thick.lwo --background blade-section.lwo --closed on
  swardsmith grow ground.lwo -o steep.lwo --polygon-angle-limit 30deg --preset meadow

Exit status: 0 done, 1 failed (unreadable input, no polygons to grow on, the
output cannot be written), 2 wrong command line, 130 cancelled with Ctrl-C.)";

std::string countText(uint64_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

CLI::App *addGrowCommand(CLI::App &app, GrowOptions &options) {
  CLI::App *grow = app.add_subcommand("grow", "Grow grass on a mesh and write the result");
  addSceneOptions(*grow, options.tool.scene);
  grow->add_option("-o,--output", options.output, "Output file: .lwo, .obj, .gltf or .glb")
      ->type_name("OUTPUT")
      ->required()
      ->check(CLI::Validator(
          [](std::string &path) { return outputNameProblem(path); }, "", ""));
  grow->add_flag("--grass-only", options.grassOnly,
                 "Write only the grass, not the input's own geometry");
  grow->add_option("--threads", options.threads,
                   "Threads that shape the blades (default: every core, or "
                   "$" SWARDSMITH_THREADS_VARIABLE "; 1: one thread); the grass is the same "
                   "for any count")
      ->type_name("N")
      ->check(CLI::Range(1, SWARDSMITH_MOST_THREADS));
  addPresetOption(*grow, options.tool.preset);
  options.tool.settings.addTo(*grow);
  addShelfOption(*grow, options.tool.common);
  addCommonOptions(*grow, options.tool.common);
  grow->footer(kGrowFooter);
  return grow;
}

int runGrow(const GrowOptions &options) {
  installInterruptHandler();
  // The module reads its thread count from the environment when it builds.
  if (options.threads > 0) {
    setenv(SWARDSMITH_THREADS_VARIABLE, std::to_string(options.threads).c_str(), 1);
  }
  const CommonOptions &common = options.tool.common;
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
  const int32_t requested = requestedBlades(session);
  const LayerMark mark = session.foregroundMark();
  session.resetCounts();
  const size_t errorsBefore = session.services().messages.errorCount();
  if (!session.pressMakeGrass()) {
    printError("module " + session.module().path() + " has no \"Make grass\" button");
    return kExitFailure;
  }
  session.finish();
  session.setProgressView(nullptr);
  if (session.services().messages.errorCount() > errorsBefore) return kExitFailure;

  const BuildCounts counts = session.counts();
  std::string error;
  beginOutputWrite(options.output);
  const bool written =
      options.grassOnly
          ? writeOutputScene(options.output,
                             addedGeometry(session.scene(), session.foregroundIndex(), mark), error)
          : writeOutputScene(options.output, session.scene(), error);
  endOutputWrite();
  if (!written) {
    printError(error);
    return kExitFailure;
  }
  const std::string made = countText(counts.pointsAdded, "point", "points") + ", " +
                           countText(counts.polygonsAdded, "polygon", "polygons");
  if (counts.cancelled) {
    printError("cancelled after " + std::to_string(counts.blades) + " of " +
               std::to_string(requested) + " blades (" + made + "); wrote " + options.output);
    return kExitCancelled;
  }
  printNote(common, "grew " + countText(counts.blades, "blade", "blades") + " (" + made +
                        ") on " + run.sceneName + "; wrote " + options.output);
  return kExitOk;
}
