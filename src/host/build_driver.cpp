#include "host/build_driver.h"

#include <string>
#include <utility>

#include "blade/blade_outline.h"
#include "blade/blade_pipeline.h"
#include "distribution/placement.h"
#include "host/density_map_list.h"
#include "host/module_state.h"
#include "host/scoped_monitor.h"
#include "host/thread_count.h"

namespace {

// How a build call ended: completed calls close the request (testCode 0);
// a call that found no polygons leaves it as it was.
enum class BuildOutcome { completed, noPolygons };

void showError(const ModuleState &m, const char *first, const char *second) {
  const LWMessageFuncs *messages = m.hostGlobals.messageFuncs;
  if (messages) messages->error(first, second);
}

// The host learns of blades left out only through its message service; the
// grass that was made stays, so this is information, not an error.
void reportSkippedBlades(const ModuleState &m) {
  const LWMessageFuncs *messages = m.hostGlobals.messageFuncs;
  if (!messages || m.skippedBladeCount == 0) return;
  const std::string count = std::to_string(m.skippedBladeCount) +
                            (m.skippedBladeCount == 1 ? " blade was" : " blades were") +
                            " left out of the mesh.";
  messages->info(count.c_str(), "Their size or width is 0, or their points would not be finite.");
}

BuildOutcome reportNoPolygons(const ModuleState &m) {
  showError(m, "NURBS not supported.", "Need some polys in foreground layer.");
  return BuildOutcome::noPolygons;
}

// Counts only a preset can bring, whose blades would not fit in memory: the
// pass adds nothing (and leaves no list from an earlier pass) instead of
// running out of memory part way or stepping a monitor billions of times.
BuildOutcome refuseOversizedBuild(ModuleState &m) {
  m.bladeList.release();
  m.skippedBladeCount = 0;
  showError(m, "Too many grasses or segments for one build.",
            "Lower Grasses or Segmens and try again.");
  return BuildOutcome::completed;
}

// The panel's template rules read these.
void countBackgroundPolygons(GrassSettings &record, const MeshEditOp &op) {
  record.bgPolyCount = op.polyCount(op.state, OPLYR_BG, EDCOUNT_ALL);
  record.noBgPolys = record.bgPolyCount == 0 ? 1 : 0;
}

// Fills the records from the first, never more than the store's count. A
// record the scan did not reach would hold no polygon at all (a host whose
// count exceeds what it scans) or a polygon of an earlier edit whose handle
// the host no longer knows (a selection that shrank since the capture pass),
// so the count shrinks to the records filled. Returns false when none was.
bool captureForeground(MeshEditOp &op, CaptureStore &store) {
  CaptureScan scan{&op, &store, 0};
  op.polyScan(op.state, captureFacePolygon, &scan, OPLYR_FG);
  if (scan.filled < store.count) {
    store.count = scan.filled;
    store.totalArea = sumSourceAreas(store);
  }
  return store.count > 0;
}

// The count is the host's selected count less every non-FACE polygon; the
// capture scan never stores more records than that, whatever the host counted.
BuildOutcome runCapturePass(ModuleState &m, GrassSettings &record, MeshEditOp &op) {
  CaptureStore &store = m.capture;
  m.captureNeeded = false;
  store.count = op.polyCount(op.state, OPLYR_FG, EDCOUNT_SELECT);
  countBackgroundPolygons(record, op);
  op.polyScan(op.state, countFacePolygon, &store, OPLYR_FG);
  if (store.count <= 0) return reportNoPolygons(m);
  if (allocateSourcePolygons(store, store.count)) {
    // An empty store stops the preview and the make pass; the next build
    // after an edit tries the capture again.
    store.count = 0;
    store.totalArea = 0.0;
    m.captureNeeded = true;
    showError(m, "Not enough memory for the foreground polygons.",
                "Select fewer polygons and try again.");
    return BuildOutcome::completed;
  }
  if (!captureForeground(op, store)) return reportNoPolygons(m);
  store.totalArea = sumSourceAreas(store);
  return BuildOutcome::completed;
}

// The monitor is stepped grassCount times even when placement stopped early
// and left fewer spots; a cancel stops before the next blade, and the blades
// already added stay in the mesh. The template is collected once: the
// background layers do not change while the pass adds to the foreground.
void buildPlacedBlades(ModuleState &m, GrassSettings &record, MeshEditOp &op, double meanArea) {
  const BladeOutline bladeTemplate = collectBladeTemplate(&op);
  ScopedMonitor monitor(m.hostGlobals.monitorFuncs, "", "Creating grasses....", record.grassCount);
  m.skippedBladeCount = 0;
  const BladeSteps steps{&monitor, [](void *context) {
                           return static_cast<ScopedMonitor *>(context)->cancelledAtStep();
                         }};
  const BladeBuild build{record,   op, m.bladeList, bladeTemplate, meanArea,
                         m.randomSource, steps};
  m.skippedBladeCount = buildBladesOnThreads(build, bladeThreadCount());
}

// The polygons are captured again into the records of the last capture pass,
// whose count and total area stay as they were while the scan fills them all.
BuildOutcome runMakePass(ModuleState &m, GrassSettings &record, MeshEditOp &op) {
  record.makeRequested = 0;
  if (m.capture.count <= 0) return reportNoPolygons(m);
  countBackgroundPolygons(record, op);
  if (!captureForeground(op, m.capture)) return reportNoPolygons(m);
  if (!placementFitsMemory(record)) return refuseOversizedBuild(m);
  m.bladeList.release();
  const DensityMapWeights chosenMap =
      densityMapWeights(m.densityMaps.get(), record.densityMapIndex);
  const DensityWeights weights = chosenMap.weights();
  MonitorProgress progress = placementMonitor(m.hostGlobals.monitorFuncs);
  Placement placement =
      placeBlades(m.capture, record, m.randomSource, &weights, progress.progress());
  m.bladeList = std::move(placement.blades);
  buildPlacedBlades(m, record, op, placement.meanPolygonArea);
  reportSkippedBlades(m);
  return BuildOutcome::completed;
}

BuildOutcome runBuildCall(ModuleState &m, GrassSettings &record, MeshEditOp &op) {
  if (m.captureNeeded) return runCapturePass(m, record, op);
  if (record.makeRequested == 1) return runMakePass(m, record, op);
  return BuildOutcome::completed;
}

}  // namespace

const char *buildGrass(void *instance, MeshEditOp *op) {
  ModuleState &m = moduleState();
  GrassSettings *record = static_cast<GrassSettings *>(instance);
  if (!record || !op) return nullptr;
  if (m.densityMaps) m.densityMaps->attach(op);
  m.buildRunning = true;
  const char *problem = nullptr;
  try {
    if (runBuildCall(m, *record, *op) == BuildOutcome::completed) record->testCode = LWT_TEST_NOTHING;
  } catch (...) {
    // Out of memory mid-build: what was added stays and nothing escapes into
    // the host, which learns from the returned text that the pass is short.
    problem = "Not enough memory: the grass was not completed.";
  }
  m.buildRunning = false;
  // The op is valid only during this call; nothing may keep it beyond.
  if (m.densityMaps) m.densityMaps->attach(nullptr);
  return problem;
}
