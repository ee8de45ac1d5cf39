#include "blade/mesh_output.h"

#include <cmath>
#include <vector>

#include "blade/blade_model.h"
#include "blade/blade_outline.h"
#include "blade/level_sweep.h"

namespace {

const char *const kWeightMapName = "SW_thick";
const char *const kColourTag = "Green";

// The u of each outline point: the running fraction of the outline's length.
// An open outline ends at exactly 1; a closed one ends below 1, the closing
// edge taking the rest. Empty when the outline has no finite, non-zero length.
std::vector<double> outlineParam(const BladeOutline &outline, bool closed) {
  const std::vector<Vector3D> &p = outline.points;
  const double total = outlineLength(outline, closed);
  const size_t n = p.size();
  if (n < 2 || !std::isfinite(total) || !(total > 0.0)) return {};
  std::vector<double> param(n, 0.0);
  for (size_t k = 1; k + 1 < n; ++k) param[k] = p[k - 1].distanceTo(p[k]) / total + param[k - 1];
  param[n - 1] = closed ? p[n - 2].distanceTo(p[n - 1]) / total + param[n - 2] : 1.0;
  return param;
}

bool allFitInFloat(const std::vector<Vector3D> &points) {
  for (const Vector3D &p : points) {
    if (!fitsInFloat(p)) return false;
  }
  return true;
}

// Scene positions of every point of the blade, level by level: n per level
// below the tip, then the tip (ring point 0 of the last level).
bool sweepPositions(const GrassSettings &settings, const BladeSpot &spot, const LevelSweep &sweep,
                    BladeOutline &outline, std::vector<Vector3D> &positions) {
  const BladeTransform transform(spot);
  const int n = outline.count();
  positions.reserve(static_cast<size_t>(n) * static_cast<size_t>(sweep.levelCount) + 1);
  for (const Vector3D &p : outline.points) positions.push_back(transform.toWorld(p));
  const bool swept = sweepLevels(settings, spot, sweep, outline.points.data(), n,
                                 [&](int32_t i, const Vector3D *ring) {
                                   const int pointsOfLevel = i < sweep.levelCount ? n : 1;
                                   for (int k = 0; k < pointsOfLevel; ++k) {
                                     positions.push_back(transform.toWorld(ring[k]));
                                   }
                                 });
  return swept && allFitInFloat(positions);
}

// The host calls for one blade, in the order the host is promised: a level's
// points (each with its UV, then its weight), its side polygons, then its
// closing polygon.
class BladeMeshWriter {
 public:
  BladeMeshWriter(const GrassSettings &settings, const MeshEditOp &op, int32_t levels,
                  const std::vector<double> &param)
      : settings_(settings),
        op_(op),
        levels_(levels),
        ringSize_(param.size()),
        param_(param),
        ids_(ringSize_ * static_cast<size_t>(levels) + 1) {}

  void addBlade(const std::vector<Vector3D> &positions) {
    for (size_t k = 0; k < ringSize_; ++k) ids_[k] = addPoint(positions[k], param_[k], 0.0f, 0.0f);
    for (int32_t i = 1; i <= levels_; ++i) {
      addLevelPoints(i, positions);
      addSidePolygons(i);
      if (settings_.closed == 1) addClosingPolygon(i);
    }
  }

 private:
  float levelV(int32_t i) const { return static_cast<float>(static_cast<double>(i) / levels_); }
  // Level 1 weighs as little as the root; the tip weighs (N - 1) / N.
  float levelWeight(int32_t i) const {
    return static_cast<float>(static_cast<double>(i - 1) / levels_);
  }
  LWPntID *level(int32_t i) { return &ids_[static_cast<size_t>(i) * ringSize_]; }

  LWPntID addPoint(const Vector3D &position, double u, float v, float weight) {
    const LWPntID id = op_.addPoint(op_.state, position.components());
    const float uv[2] = {static_cast<float>(u), v};
    op_.pntVMap(op_.state, id, LWVMAP_TXUV, settings_.uvMapName, 2, uv);
    op_.pntVMap(op_.state, id, LWVMAP_WGHT, kWeightMapName, 1, &weight);
    return id;
  }

  void addLevelPoints(int32_t i, const std::vector<Vector3D> &positions) {
    const size_t first = static_cast<size_t>(i) * ringSize_;
    if (i == levels_) {
      level(i)[0] = addPoint(positions[first], 0.5, 1.0f, levelWeight(i));
      return;
    }
    for (size_t k = 0; k < ringSize_; ++k) {
      level(i)[k] = addPoint(positions[first + k], param_[k], levelV(i), levelWeight(i));
    }
  }

  LWPolID addFace(int corners, const LWPntID *points) {
    return op_.addFace(op_.state, settings_.surfaceName, corners, points);
  }
  void tag(LWPolID polygon) { op_.polTag(op_.state, polygon, LWPTAG_COLR, kColourTag); }

  void addSidePolygons(int32_t i) {
    const LWPntID *previous = level(i - 1);
    const LWPntID *current = level(i);
    for (size_t k = 0; k + 1 < ringSize_; ++k) {
      if (i == levels_) {
        const LWPntID triangle[3] = {current[0], previous[k], previous[k + 1]};
        tag(addFace(3, triangle));
      } else {
        const LWPntID quad[4] = {current[k], previous[k], previous[k + 1], current[k + 1]};
        tag(addFace(4, quad));
      }
    }
  }

  // Joins the last outline point back to the first; inside this polygon the
  // points at outline position 0 take u = 1 so the texture does not wrap back.
  void addClosingPolygon(int32_t i) {
    const LWPntID *previous = level(i - 1);
    const LWPntID *current = level(i);
    const size_t last = ringSize_ - 1;
    op_.pointVSet(op_.state, nullptr, LWVMAP_TXUV, settings_.uvMapName);
    LWPolID polygon;
    if (i == levels_) {
      const LWPntID triangle[3] = {current[0], previous[last], previous[0]};
      polygon = addFace(3, triangle);
    } else {
      const LWPntID quad[4] = {current[last], previous[last], previous[0], current[0]};
      polygon = addFace(4, quad);
    }
    setPolygonUv(current[0], polygon, levelV(i));
    setPolygonUv(previous[0], polygon, levelV(i - 1));
    tag(polygon);
  }

  void setPolygonUv(LWPntID point, LWPolID polygon, float v) {
    const float uv[2] = {1.0f, v};
    op_.pntVPMap(op_.state, point, polygon, LWVMAP_TXUV, settings_.uvMapName, 2, uv);
  }

  const GrassSettings &settings_;
  const MeshEditOp &op_;
  const int32_t levels_;
  const size_t ringSize_;
  const std::vector<double> &param_;
  std::vector<LWPntID> ids_;
};

}  // namespace

bool emitBladeMesh(GrassSettings &settings, const MeshEditOp *op, const BladeSpot &spot,
                   const BladeOutline &bladeTemplate, double meanArea, RandomSource &random) {
  if (!op || !spot.segments || !spot.turns) return false;
  const LevelSweep sweep = beginLevelSweep(settings, spot, meanArea, random);
  BladeOutline outline = bladeOutline(settings, bladeTemplate, sweep.rootWidth);
  const std::vector<double> param = outlineParam(outline, settings.closed == 1);
  if (param.empty()) return false;
  std::vector<Vector3D> positions;
  if (!sweepPositions(settings, spot, sweep, outline, positions)) return false;
  BladeMeshWriter(settings, *op, sweep.levelCount, param).addBlade(positions);
  return true;
}
