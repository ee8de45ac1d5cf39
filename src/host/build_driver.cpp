#include "host/build_driver.h"

#include <string>

#include "blade/blade_model.h"
#include "blade/mesh_output.h"
#include "distribution/placement.h"
#include "host/module_state.h"
#include "host/scoped_monitor.h"

namespace {

// How a build call ended: completed calls close the request (testCode 0);
// a call that found no polygons leaves it as it was.
enum class BuildOutcome { completed, noPolygons };

void showError(const char *first, const char *second) {
  const LWMessageFuncs *messages = moduleState().hostGlobals.messageFuncs;
  if (messages) messages->error(first, second);
}

// The host learns of blades left out only through its message service; the
// grass that was made stays, so this is information, not an error.
void reportSkippedBlades() {
  const ModuleState &m = moduleState();
  const LWMessageFuncs *messages = m.hostGlobals.messageFuncs;
  if (!messages || m.skippedBladeCount == 0) return;
  const std::string count = std::to_string(m.skippedBladeCount) +
                            (m.skippedBladeCount == 1 ? " blade was" : " blades were") +
                            " left out of the mesh.";
  messages->info(count.c_str(), "Their size or width is 0, or their points would not be finite.");
}

BuildOutcome reportNoPolygons() {
  showError("NURBS not supported.", "Need some polys in foreground layer.");
  return BuildOutcome::noPolygons;
}

// Counts only a preset can bring, whose blades would not fit in memory: the
// pass adds nothing (and leaves no list from an earlier pass) instead of
// running out of memory part way or stepping a monitor billions of times.
BuildOutcome refuseOversizedBuild() {
  ModuleState &m = moduleState();
  m.bladeList.release();
  m.skippedBladeCount = 0;
  showError("Too many grasses or segments for one build.",
            "Lower Grasses or Segmens and try again.");
  return BuildOutcome::completed;
}

// The panel's template rules read these.
void countBackgroundPolygons(GrassSettings &record, const MeshEditOp &op) {
  record.bgPolyCount = op.polyCount(op.state, OPLYR_BG, EDCOUNT_ALL);
  record.noBgPolys = record.bgPolyCount == 0 ? 1 : 0;
}

void scanForeground(MeshEditOp &op, EDPolyScanFunc *scan) {
  op.polyScan(op.state, scan, &op, OPLYR_FG);
}

// Fills the records from the first, never more than sourcePolygonCount. A
// record the scan did not reach would hold no polygon at all (a host whose
// count exceeds what it scans) or a polygon of an earlier edit whose handle
// the host no longer knows (a selection that shrank since the capture pass),
// so the count shrinks to the records filled. Returns false when none was.
bool captureForeground(MeshEditOp &op) {
  ModuleState &m = moduleState();
  m.captureIndex = 0;
  scanForeground(op, captureFacePolygon);
  if (m.captureIndex < m.sourcePolygonCount) {
    m.sourcePolygonCount = m.captureIndex;
    m.totalSourceArea = sumSourceAreas();
  }
  return m.sourcePolygonCount > 0;
}

// The count is the host's selected count less every non-FACE polygon; the
// capture scan never stores more records than that, whatever the host counted.
BuildOutcome runCapturePass(GrassSettings &record, MeshEditOp &op) {
  ModuleState &m = moduleState();
  m.captureNeeded = 0;
  m.sourcePolygonCount = op.polyCount(op.state, OPLYR_FG, EDCOUNT_SELECT);
  countBackgroundPolygons(record, op);
  scanForeground(op, countFacePolygon);
  if (m.sourcePolygonCount <= 0) return reportNoPolygons();
  if (allocateSourcePolygons(m.sourcePolygonCount)) {
    // An empty store stops the preview and the make pass; the next build
    // after an edit tries the capture again.
    m.sourcePolygonCount = 0;
    m.totalSourceArea = 0.0;
    m.captureNeeded = 1;
    showError("Not enough memory for the foreground polygons.",
                "Select fewer polygons and try again.");
    return BuildOutcome::completed;
  }
  if (!captureForeground(op)) return reportNoPolygons();
  m.totalSourceArea = sumSourceAreas();
  return BuildOutcome::completed;
}

// The monitor is stepped grassCount times even when placement stopped early
// and left fewer spots; a cancel stops before the next blade, and the blades
// already added stay in the mesh.
void buildPlacedBlades(GrassSettings &record, const MeshEditOp &op) {
  ModuleState &m = moduleState();
  ScopedMonitor monitor(m.hostGlobals.monitorFuncs, "", "Creating grasses....", record.grassCount);
  m.bladeCursor = m.bladeList.head();
  m.skippedBladeCount = 0;
  for (int32_t i = 0; i < record.grassCount; ++i) {
    if (monitor.cancelledAtStep()) break;
    if (!m.bladeCursor) continue;
    buildBladeSkeleton(record, *m.bladeCursor);
    if (!emitBladeMesh(record, &op, *m.bladeCursor)) ++m.skippedBladeCount;
    m.bladeCursor = m.bladeCursor->next;
  }
}

// The polygons are captured again into the records of the last capture pass,
// whose count and total area stay as they were while the scan fills them all.
BuildOutcome runMakePass(GrassSettings &record, MeshEditOp &op) {
  ModuleState &m = moduleState();
  record.makeRequested = 0;
  if (m.sourcePolygonCount <= 0) return reportNoPolygons();
  countBackgroundPolygons(record, op);
  if (!captureForeground(op)) return reportNoPolygons();
  if (!placementFitsMemory(record)) return refuseOversizedBuild();
  placeBlades(m.hostGlobals.monitorFuncs, record, m.densityMaps.get(), m.bladeList);
  buildPlacedBlades(record, op);
  reportSkippedBlades();
  return BuildOutcome::completed;
}

BuildOutcome runBuildCall(GrassSettings &record, MeshEditOp &op) {
  if (moduleState().captureNeeded == 1) return runCapturePass(record, op);
  if (record.makeRequested == 1) return runMakePass(record, op);
  return BuildOutcome::completed;
}

}  // namespace

const char *buildGrass(void *instance, MeshEditOp *op) {
  ModuleState &m = moduleState();
  GrassSettings *record = static_cast<GrassSettings *>(instance);
  if (!record || !op) return nullptr;
  if (m.densityMaps) m.densityMaps->attach(op);
  m.buildRunning = 1;
  const char *problem = nullptr;
  try {
    if (runBuildCall(*record, *op) == BuildOutcome::completed) record->testCode = LWT_TEST_NOTHING;
  } catch (...) {
    // Out of memory mid-build: what was added stays and nothing escapes into
    // the host, which learns from the returned text that the pass is short.
    problem = "Not enough memory: the grass was not completed.";
  }
  m.buildRunning = 0;
  // The op is valid only during this call; nothing may keep it beyond.
  if (m.densityMaps) m.densityMaps->attach(nullptr);
  return problem;
}
