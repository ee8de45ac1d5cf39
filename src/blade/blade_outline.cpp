/*
 * Supplies the cross-section from which a blade is built, either modelled by the user or computed
 * from a half-width. Background points pass through a scan callback that fills a presized array
 * from its end, using a cursor shared through the client data. The result is later checked for
 * point count and length, and a built-in outline takes its place when it fails.
 */
#include "blade/blade_outline.h"

#include <cmath>

// Entry k labels the outline builtInOutline gives for shapeType k, so the two orders must change
// together.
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
  // Also stops a negative count from becoming a huge size in the resize below.
  if (count <= 0) return outline;
  outline.points.resize(static_cast<size_t>(count));
  TemplateScan scan{outline.points.data(), count, count - 1};
  op.pointScan(op.state, collectTemplatePoint, &scan, OPLYR_BG);
  // With 5 slots and 3 points visited, next falls from 4 to 1, so slots 0 and 1 are erased.
  const int firstFilled = scan.next + 1;
  outline.points.erase(outline.points.begin(), outline.points.begin() + firstFilled);
  return outline;
}

bool usableTemplate(const BladeOutline &outline, bool closed) {
  if (outline.count() < (closed ? 3 : 2)) return false;
  // Points that all coincide give length 0, and a NaN coordinate makes the sum NaN; both fail the
  // test below.
  const double length = outlineLength(outline, closed);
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
      // The doubled centre point adds an edge of zero length, so this outline has four points
      // where case 4 has three.
      return {{at(-w / 4, -w), at(0, 0), at(0, 0), at(-w / 4, w)}};
    case 4:
      return {{at(-w / 4, -w), at(0, 0), at(-w / 4, w)}};
    case 5:
      return {{at(0, -w), at(0, w)}};
    default:
      return {
          {at(-w / 6.5, -w), at(-w / 10, -w / 8), at(0, 0), at(-w / 10, w / 8), at(-w / 6.5, w)}};
  }
}

double outlineLength(const BladeOutline &outline, bool closed) {
  const std::vector<Vector3D> &p = outline.points;
  double total = 0.0;
  // Starting at 1 lets an empty or single-point outline give 0.
  for (size_t k = 1; k < p.size(); ++k) total += p[k - 1].distanceTo(p[k]);
  if (closed && !p.empty()) total += p.back().distanceTo(p.front());
  return total;
}

BladeOutline collectBladeTemplate(const MeshEditOp *op) {
  if (!op || op->pointCount(op->state, OPLYR_BG, EDCOUNT_ALL) == 0) return {};
  return scanTemplate(*op);
}

BladeOutline bladeOutline(const GrassSettings &settings, const BladeOutline &bladeTemplate,
                          double w) {
  // A template is returned as modelled, so w affects only the built-in outlines.
  if (usableTemplate(bladeTemplate, settings.closed == 1)) return bladeTemplate;
  return builtInOutline(settings.shapeType, w);
}

EDError collectTemplatePoint(void *userData, const EDPointInfo *info) {
  TemplateScan *scan = static_cast<TemplateScan *>(userData);
  if (!info || !scan || scan->next < 0) return EDERR_NONE;
  if (scan->slots && scan->next < scan->count) {
    scan->slots[scan->next] = at(info->position[0], info->position[2]);
  }
  // The cursor moves even when nothing was stored.
  --scan->next;
  return EDERR_NONE;
}
