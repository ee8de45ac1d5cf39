#include "host/preview_driver.h"

#include <utility>

#include "blade/blade_model.h"
#include "blade/wireframe.h"
#include "distribution/placement.h"
#include "host/module_state.h"
#include "host/scoped_monitor.h"

namespace {

// A few blades with a single spacing pass keep the redraw quick; the tool
// record's own count and iterations stay for the make pass.
GrassSettings previewCopyOf(const GrassSettings &record) {
  GrassSettings preview = record;
  preview.grassCount = record.previewGrassCount;
  preview.iterations = 1;
  return preview;
}

// The preview reads no weight-map values: it places without a density map list.
void drawPreviewBlades(ModuleState &m, GrassSettings &preview, const LWWireDrawAccess &access) {
  m.previewList.release();
  MonitorProgress progress = placementMonitor(m.hostGlobals.monitorFuncs);
  Placement placement =
      placeBlades(m.capture, preview, m.randomSource, nullptr, progress.progress());
  m.previewList = std::move(placement.blades);
  BladeSpot *spot = m.previewList.head();
  for (int32_t i = 0; i < preview.previewGrassCount && spot; ++i) {
    buildBladeSkeleton(preview, *spot, m.randomSource);
    drawBladeWireframe(preview, &access, *spot, placement.meanPolygonArea, m.randomSource);
    spot = spot->next;
  }
}

}  // namespace

void drawGrassPreview(void *instance, LWWireDrawAccess *access) {
  GrassSettings *record = static_cast<GrassSettings *>(instance);
  ModuleState &m = moduleState();
  if (!record || !access || record->active == 0) return;
  if (m.capture.count <= 0 || !m.capture.polygons) return;
  GrassSettings preview = previewCopyOf(*record);
  try {
    drawPreviewBlades(m, preview, *access);
  } catch (...) {
    // Out of memory: the drawing is incomplete, so the redraw stays pending.
    return;
  }
  record->redrawNeeded = 0;
}
