/*
 * Draws the blade sketch into one panel area through the host's line function. drawBladeThumbnail
 * makes the scratch spot first, fills the background next, then hands drawBladeSketch a sink whose
 * context is a PreviewArea local to that call, so the sink must not be used after it returns.
 * drawSketchLine casts the context back and draws one cut line per call.
 */
#include "ui/panel_preview.h"

#include <cmath>
#include <memory>

#include "ui/blade_sketch.h"
#include "ui/line_clip.h"

namespace {

struct PreviewArea {
  const LWXPDrawFuncs *drawFuncs;
  LWXPDrAreaID area;
  int width;
  int height;
};

int paletteOf(SketchLineKind kind) {
  switch (kind) {
    case SketchLineKind::middleBlade:
    case SketchLineKind::profileEdge:
      return kPreviewMainLinePalette;
    case SketchLineKind::lowBlade:
    case SketchLineKind::highBlade:
    case SketchLineKind::profileCross:
      return kPreviewOuterLinePalette;
  }
  // Reached only by a kind outside the cases above; it gets the main palette.
  return kPreviewMainLinePalette;
}

// Ends may be non-finite or far outside after a preset brought settings the
// panel would refuse; they are cut to the area (its far row and column
// included, where the roots lie) before they become integers.
void drawSketchLine(void *context, const SketchLine &line) {
  const auto &preview = *static_cast<const PreviewArea *>(context);
  LineEnds ends = line.ends;
  const ClipBox areaBox{0.0, 0.0, double(preview.width), double(preview.height)};
  if (!clipLineToBox(ends, areaBox)) return;
  // The cut ends lie in 0 to width and 0 to height, so truncation keeps them there: 12.9 becomes
  // 12.
  preview.drawFuncs->drawLine(preview.area, paletteOf(line.kind), int(std::trunc(ends.x0)),
                              int(std::trunc(ends.y0)), int(std::trunc(ends.x1)),
                              int(std::trunc(ends.y1)));
}

void paintBackground(const PreviewArea &preview) {
  for (int row = 0; row < preview.height; ++row) {
    preview.drawFuncs->drawLine(preview.area, kPreviewBackgroundPalette, 0, row, preview.width,
                                row);
  }
}

}  // namespace

void drawBladeThumbnail(const LWXPDrawFuncs &drawFuncs, LWXPDrAreaID area, int width, int height,
                        const GrassSettings &settings, RandomSource &random) {
  if (!settings.active || !drawFuncs.drawLine) return;
  std::unique_ptr<BladeSpot> spot = makeSketchSpot(settings);
  if (!spot) return;
  PreviewArea preview{&drawFuncs, area, width, height};
  // The fill covers each row from edge to edge and would wipe out sketch lines drawn before it.
  paintBackground(preview);
  drawBladeSketch(settings, *spot, width, height, true, random,
                  SketchLineSink{drawSketchLine, &preview});
}
