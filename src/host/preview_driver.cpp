#include "host/preview_driver.h"

#include "blade/blade_model.h"
#include "blade/wireframe.h"
#include "distribution/placement.h"
#include "host/module_state.h"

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
void drawPreviewBlades(GrassSettings &preview, const LWWireDrawAccess &access) {
  ModuleState &m = moduleState();
  placeBlades(m.hostGlobals.monitorFuncs, preview, nullptr, m.previewList);
  m.bladeCursor = m.previewList.head();
  for (int32_t i = 0; i < preview.previewGrassCount && m.bladeCursor; ++i) {
    buildBladeSkeleton(preview, *m.bladeCursor);
    drawBladeWireframe(preview, &access, *m.bladeCursor);
    m.bladeCursor = m.bladeCursor->next;
  }
}

}  // namespace

void drawGrassPreview(void *instance, LWWireDrawAccess *access) {
  GrassSettings *record = static_cast<GrassSettings *>(instance);
  const ModuleState &m = moduleState();
  if (!record || !access || record->active == 0) return;
  if (m.sourcePolygonCount <= 0 || !m.sourcePolygons) return;
  GrassSettings preview = previewCopyOf(*record);
  try {
    drawPreviewBlades(preview, *access);
  } catch (...) {
    // Out of memory: the drawing is incomplete, so the redraw stays pending.
    return;
  }
  record->redrawNeeded = 0;
}
