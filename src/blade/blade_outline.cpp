/*
 * Picks the cross-section that a blade is swept from. makeBladeOutline asks the host for its
 * background point count, and a non-zero count starts a scan in which collectTemplatePoint gets no
 * userData and finds its slots through moduleState(). The scanned points are used only if they
 * have enough length to share out as u; otherwise builtInOutline supplies the shape. The slots are
 * shared state, so one scan must end before another begins.
 */
#include "blade/blade_outline.h"

#include <cmath>

#include "host/module_state.h"

const char *const kShapeTypeNames[kShapeTypeCount + 1] = {"Standard: M",
                                                          "Med Resolution: U",
                                                          "Med Resolution: W",
                                                          "Med Resolution: V",
                                                          "Low Resolution: V",
                                                          "Low Resoulution: -",
                                                          nullptr};

namespace {

Vector3D at(double x, double z) { return {x, 0.0, z}; }

// Only a preset can bring a shapeType that the pop-up does not list.
int32_t knownShapeType(int32_t shapeType) {
  return shapeType >= 0 && shapeType < kShapeTypeCount ? shapeType : 0;
}

// Fills the slots from the host's scan; a host that visits fewer points than
// it counted leaves the lowest slots unfilled, and they are dropped.
BladeOutline scanTemplate(const MeshEditOp &op) {
  const int count = op.pointCount(op.state, OPLYR_BG, EDCOUNT_ALL);
  BladeOutline outline;
  if (count <= 0) return outline;
  outline.points.resize(static_cast<size_t>(count));
  ModuleState &m = moduleState();
  m.templateFill = outline.points.data();
  m.templateFillCount = count;
  m.templateFillIndex = count - 1;
  op.pointScan(op.state, collectTemplatePoint, nullptr, OPLYR_BG);
  // With 5 slots and 3 points visited, the index runs 4, 3, 2 and rests at 1, so slots 0 and 1 are
  // erased.
  const int firstFilled = m.templateFillIndex + 1;
  // The pointer refers to this local outline's buffer; once it is null, a late callback writes
  // nothing.
  m.templateFill = nullptr;
  m.templateFillCount = 0;
  m.templateFillIndex = 0;
  outline.points.erase(outline.points.begin(), outline.points.begin() + firstFilled);
  return outline;
}

bool usableTemplate(const BladeOutline &outline, bool closed) {
  if (outline.count() < (closed ? 3 : 2)) return false;
  const double length = outlineLength(outline, closed);
  // Coinciding points sum to 0 and a NaN coordinate spoils the sum; outlineParam could not divide
  // by either.
  return std::isfinite(length) && length > 0.0;
}

}  // namespace

BladeOutline builtInOutline(int32_t shapeType, double w) {
  switch (knownShapeType(shapeType)) {
    case 1:
      return {{at(-w / 4, -w), at(0, -w / 3), at(0, w / 3), at(-w / 4, w)}};
    case 2:
      return {{at(-w / 4, -w), at(0, -w / 3), at(-w / 4, 0), at(0, w / 3), at(-w / 4, w)}};
    case 3:
      return {{at(-w / 4, -w), at(0, 0), at(0, 0), at(-w / 4, w)}};
    case 4:
      return {{at(-w / 4, -w), at(0, 0), at(-w / 4, w)}};
    case 5:
      return {{at(0, -w), at(0, w)}};
    default:
      // sweepEdges repeats these two outer points for the preview, so change both together.
      return {
          {at(-w / 6.5, -w), at(-w / 10, -w / 8), at(0, 0), at(-w / 10, w / 8), at(-w / 6.5, w)}};
  }
}

double outlineLength(const BladeOutline &outline, bool closed) {
  const std::vector<Vector3D> &p = outline.points;
  double total = 0.0;
  for (size_t k = 1; k < p.size(); ++k) total += p[k - 1].distanceTo(p[k]);
  if (closed && !p.empty()) total += p.back().distanceTo(p.front());
  return total;
}

BladeOutline makeBladeOutline(const GrassSettings &settings, const MeshEditOp *op, double w) {
  // A negative count passes this test too, but scanTemplate then returns no points and
  // usableTemplate rejects them.
  if (op && op->pointCount(op->state, OPLYR_BG, EDCOUNT_ALL) != 0) {
    BladeOutline outline = scanTemplate(*op);
    if (usableTemplate(outline, settings.closed == 1)) return outline;
  }
  return builtInOutline(settings.shapeType, w);
}

EDError collectTemplatePoint(void *, const EDPointInfo *info) {
  ModuleState &m = moduleState();
  if (!info || m.templateFillIndex < 0) return EDERR_NONE;
  if (m.templateFill && m.templateFillIndex < m.templateFillCount) {
    m.templateFill[m.templateFillIndex] = at(info->position[0], info->position[2]);
  }
  --m.templateFillIndex;
  return EDERR_NONE;
}
