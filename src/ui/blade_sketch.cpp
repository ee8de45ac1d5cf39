/*
 * Turns a settings record into single lines for a sink: three blades, then the width profile. For
 * each blade it makes an adjusted copy of the settings, rebuilds the skeleton in the one shared
 * spot and adds up its segments; the profile needs only bladeWidthAt. The caller must first get
 * the spot from makeSketchSpot and draw nothing if that is null. The random source moves on from
 * blade to blade, so the drawing order decides which draws each blade gets.
 */
#include "ui/blade_sketch.h"

#include <cmath>
#include <new>

#include "blade/blade_model.h"

namespace {

// The picture leaves this many rows above the profile's tip.
constexpr int kProfileTopMargin = 10;

// The three blades in drawing order.
constexpr SketchLineKind kBladeKinds[] = {SketchLineKind::lowBlade, SketchLineKind::highBlade,
                                          SketchLineKind::middleBlade};

void send(const SketchLineSink &sink, SketchLineKind kind, double x0, double y0, double x1,
          double y1) {
  sink.drawLine(sink.context, SketchLine{{x0, y0, x1, y1}, kind});
}

// The low and high blades take the least and greatest bend and curling that
// the variations allow; the middle one keeps the settings' own.
GrassSettings bladeSettings(const GrassSettings &record, SketchLineKind kind, bool zeroCrook) {
  GrassSettings cp = record;
  // The variation is a share of the value: bend 0.35 with variation 0.1 gives a spread of 0.035,
  // so the low blade bends 0.315 and the high one 0.385.
  const double bendSpread = record.bend * record.bendVariation;
  const double curlingSpread = record.curling * record.curlingVariation;
  if (kind == SketchLineKind::lowBlade) {
    cp.bend = record.bend - bendSpread;
    cp.curling = record.curling - curlingSpread;
  } else if (kind == SketchLineKind::highBlade) {
    cp.bend = record.bend + bendSpread;
    cp.curling = record.curling + curlingSpread;
  }
  // The spread is already worked into bend and curling above, so the variations are zeroed to keep
  // it from being applied again.
  cp.bendVariation = 0.0;
  cp.curlingVariation = 0.0;
  cp.sizeVariation = 0.0;
  if (zeroCrook) cp.crook = 0.0;
  return cp;
}

// The blade is projected on its local x, y plane, root on row `height`, +y up.
void drawBlade(BladeSpot &spot, const GrassSettings &cp, const SketchLayout &layout, int height,
               SketchLineKind kind, RandomSource &random, const SketchLineSink &sink) {
  // All three blades reuse this spot, so the upright starting direction is set again before each
  // build.
  spot.segments[0] = Vector3D{0.0, 1.0, 0.0};
  buildBladeSkeleton(cp, spot, random);
  const double column = layout.bladeColumn;
  Vector3D pen;
  double px = 0.0;
  double py = 0.0;
  // The raw segmentCount never exceeds bladeSegmentCount, which sized the arrays, so k stays in
  // range; a count of 0 or less draws nothing.
  for (int32_t k = 0; k < cp.segmentCount; ++k) {
    pen.addInPlace(spot.segments[static_cast<size_t>(k)]);
    // Only the drawn point is cut to whole pixels. The pen keeps the exact sum, so rounding does
    // not build up along the blade.
    const double x = std::trunc(pen.x * layout.bladeScale);
    const double y = std::trunc(pen.y * layout.bladeScale);
    send(sink, kind, px + column, height - py, x + column, height - y);
    px = x;
    py = y;
  }
}

// From the root (t = 1) to the tip (t = 0), one cross line and two edges per level.
void drawProfile(const GrassSettings &record, const SketchLayout &layout, bool zeroCrook,
                 const SketchLineSink &sink) {
  GrassSettings cp = record;
  // A fixed length and width keep the outline independent of the size settings.
  cp.bladeLength = 1.0;
  cp.bladeWidth = 0.2;
  if (zeroCrook) cp.crook = 0.0;
  const double centre = layout.profileColumn;
  const double s2 = layout.profileScale;
  // A count of 0 makes this infinite, but the loop below then does not run.
  const double dt = 1.0 / cp.segmentCount;
  double t = 1.0;
  double w = bladeWidthAt(t, cp);
  double left = std::trunc(centre - w * s2);
  double right = std::trunc(centre + w * s2);
  double y = std::trunc(t * s2);
  for (int32_t i = 1; i <= cp.segmentCount; ++i) {
    t -= dt;
    w = bladeWidthAt(t, cp);
    const double nleft = std::trunc(centre - w * s2);
    const double nright = std::trunc(centre + w * s2);
    const double ny = std::trunc(t * s2);
    // With height 100 the scale is 90: the root falls on row 100, t = 0.8 on row 82 and the tip on
    // row 10.
    const double row = ny + kProfileTopMargin;
    send(sink, SketchLineKind::profileCross, nright, row, nleft, row);
    send(sink, SketchLineKind::profileEdge, left, y + kProfileTopMargin, nleft, row);
    send(sink, SketchLineKind::profileEdge, right, y + kProfileTopMargin, nright, row);
    left = nleft;
    right = nright;
    y = ny;
  }
}

}  // namespace

SketchLayout sketchLayout(const GrassSettings &settings, int width, int height) {
  SketchLayout layout;
  // Whole-number division: a width of 64 gives column 12, and the profile then sits at 48.
  layout.bladeColumn = width / 5;
  layout.profileColumn = 4 * layout.bladeColumn;
  // A length of 0 gives a non-finite scale rather than a trap, and the sinks have to clip the
  // resulting ends.
  layout.bladeScale = height / settings.bladeLength;
  layout.profileScale = (height - kProfileTopMargin) / 1.0;
  return layout;
}

std::unique_ptr<BladeSpot> makeSketchSpot(const GrassSettings &settings) {
  const int32_t segmentCount = bladeSegmentCount(settings);
  if (segmentCount > kMaxSketchSegments) return nullptr;
  std::unique_ptr<BladeSpot> spot(new (std::nothrow) BladeSpot);
  if (!spot) return nullptr;
  const size_t entries = static_cast<size_t>(segmentCount) + 1;
  spot->segments.reset(new (std::nothrow) Vector3D[entries]());
  spot->turns.reset(new (std::nothrow) double[entries]());
  // On this early return the unique_ptr frees the spot and whichever array was made.
  if (!spot->segments || !spot->turns) return nullptr;
  return spot;
}

void drawBladeSketch(const GrassSettings &settings, BladeSpot &spot, int width, int height,
                     bool zeroCrook, RandomSource &random, const SketchLineSink &sink) {
  const SketchLayout layout = sketchLayout(settings, width, height);
  // The middle blade is sent last, so a sink that paints in order shows it over the other two.
  for (SketchLineKind kind : kBladeKinds) {
    drawBlade(spot, bladeSettings(settings, kind, zeroCrook), layout, height, kind, random, sink);
  }
  drawProfile(settings, layout, zeroCrook, sink);
}
