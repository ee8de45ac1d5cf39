#include "formats/point_normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Vector = std::array<double, 3>;

bool writtenFace(const ScenePolygon &polygon) {
  return polygon.type == LWPOLTYPE_FACE && polygon.cornerCount >= 3;
}

// Newell's sum: twice the polygon's area along its normal, also for polygons
// that are not flat or not convex.
Vector areaNormal(const Layer &layer, const ScenePolygon &polygon) {
  Vector sum{0, 0, 0};
  const uint32_t *corners = layer.cornersOf(polygon);
  for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
    const Position &a = layer.points[corners[k]];
    const Position &b = layer.points[corners[(k + 1) % polygon.cornerCount]];
    sum[0] += (a[1] - b[1]) * (a[2] + b[2]);
    sum[1] += (a[2] - b[2]) * (a[0] + b[0]);
    sum[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return sum;
}

double length(const Vector &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The unit vector along v, or +Y when v has no length (or is not finite).
std::array<float, 3> unit(const Vector &v) {
  const double size = length(v);
  if (!(size > 0.0) || !std::isfinite(size)) return {0.0f, 1.0f, 0.0f};
  return {static_cast<float>(v[0] / size), static_cast<float>(v[1] / size),
          static_cast<float>(v[2] / size)};
}

// How far a walk over the written faces in order must keep points open. At
// a face, no later face reaches below the highest lowest corner so far by
// more than the deepest drop of a lowest corner below the highest one before
// it, so every point below that is finished; and no face reaches above the
// highest lowest corner by more than the widest span. Blades, added point
// after point and face after face, keep a few dozen points open; a ground of
// scattered corners may keep all of its own.
struct OpenPoints {
  uint32_t deepestDrop = 0;
  uint32_t widestSpan = 0;
  size_t window() const { return size_t{deepestDrop} + widestSpan + 1; }
};

// Follows the highest lowest corner of the faces walked so far.
class LowestCornerWalk {
 public:
  // The face's lowest and highest corner.
  std::pair<uint32_t, uint32_t> step(const Layer &layer, const ScenePolygon &polygon) {
    const uint32_t *corners = layer.cornersOf(polygon);
    const auto [low, high] = std::minmax_element(corners, corners + polygon.cornerCount);
    highestLowest_ = started_ ? std::max(highestLowest_, *low) : *low;
    started_ = true;
    return {*low, *high};
  }
  uint32_t highestLowest() const { return highestLowest_; }

 private:
  uint32_t highestLowest_ = 0;
  bool started_ = false;
};

OpenPoints openPoints(const Layer &layer) {
  OpenPoints open;
  LowestCornerWalk walk;
  uint32_t highest = 0;
  for (const ScenePolygon &polygon : layer.polygons) {
    if (!writtenFace(polygon)) continue;
    const auto [low, high] = walk.step(layer, polygon);
    highest = std::max(highest, high);
    open.deepestDrop = std::max(open.deepestDrop, walk.highestLowest() - low);
    open.widestSpan = std::max(open.widestSpan, highest - walk.highestLowest());
  }
  return open;
}

// Sums each point's faces and hands its normal over once no later face
// reaches it. sums: three floats for each of `slots` points, a ring under
// slotMask (or, with the mask all ones, one slot per point).
class NormalWalk {
 public:
  NormalWalk(const Layer &layer, const OpenPoints *open, float *sums, size_t slots,
             const FinishedNormal &finished, std::vector<bool> &cancelled)
      : layer_(layer),
        open_(open),
        sums_(sums),
        slotMask_(open ? slots - 1 : SIZE_MAX),
        magnitudes_(slots, 0.0f),
        used_(slots, false),
        finished_(finished),
        cancelled_(cancelled) {
    cancelled_.assign(layer.points.size(), false);
  }

  // True when some point's faces cancel out.
  bool run() {
    LowestCornerWalk walk;
    for (const ScenePolygon &polygon : layer_.polygons) {
      if (!writtenFace(polygon)) continue;
      if (open_) {
        walk.step(layer_, polygon);
        if (walk.highestLowest() > open_->deepestDrop) {
          finishPointsBelow(walk.highestLowest() - open_->deepestDrop);
        }
      }
      add(polygon);
    }
    finishPointsBelow(layer_.points.size());
    return anyCancelled_;
  }

 private:
  void add(const ScenePolygon &polygon) {
    const Vector normal = areaNormal(layer_, polygon);
    const auto size = static_cast<float>(length(normal));
    const uint32_t *corners = layer_.cornersOf(polygon);
    for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
      const size_t slot = corners[k] & slotMask_;
      for (size_t axis = 0; axis < 3; ++axis) {
        sums_[3 * slot + axis] += static_cast<float>(normal[axis]);
      }
      magnitudes_[slot] += size;
      used_[slot] = true;
    }
  }

  // A sum far shorter than its parts means faces back to back.
  void finishPointsBelow(size_t end) {
    constexpr double kCancelled = 1e-4;
    for (; next_ < end; ++next_) {
      const size_t slot = next_ & slotMask_;
      if (!used_[slot]) continue;
      used_[slot] = false;
      const float magnitude = std::exchange(magnitudes_[slot], 0.0f);
      float *sum = sums_ + 3 * slot;
      const Vector total{sum[0], sum[1], sum[2]};
      if (open_) std::fill(sum, sum + 3, 0.0f);
      if (magnitude > 0.0f && length(total) < kCancelled * magnitude) {
        cancelled_[next_] = anyCancelled_ = true;
        continue;
      }
      finished_(static_cast<uint32_t>(next_), unit(total));
    }
  }

  const Layer &layer_;
  const OpenPoints *open_;
  float *sums_;
  size_t slotMask_;
  std::vector<float> magnitudes_;
  std::vector<bool> used_;
  const FinishedNormal &finished_;
  std::vector<bool> &cancelled_;
  size_t next_ = 0;  // the points below are finished
  bool anyCancelled_ = false;
};

// The open points' ring when the faces keep few points open; null when a
// ring would be about as large as the points.
std::optional<OpenPoints> ringFor(const Layer &layer) {
  const OpenPoints open = openPoints(layer);
  if (open.window() >= layer.points.size() / 2) return std::nullopt;
  return open;
}

// open null: every point is kept until all faces are summed.
PointNormals sumPointNormals(const Layer &layer, const OpenPoints *open) {
  PointNormals normals;
  normals.perPoint.type = normals.perPolygon.type = LWID_('N', 'O', 'R', 'M');
  normals.perPoint.name = normals.perPolygon.name = "normal";
  normals.perPoint.dimension = normals.perPolygon.dimension = 3;
  VertexMap &perPoint = normals.perPoint;
  std::vector<float> &values = perPoint.entryValues;
  const size_t pointCount = layer.points.size();
  std::vector<bool> cancelled;
  bool anyCancelled = false;
  if (open) {
    const size_t slots = std::bit_ceil(open->window());
    std::vector<float> sums(3 * slots, 0.0f);
    values.reserve(3 * pointCount);
    const FinishedNormal keep = [&](uint32_t point, const std::array<float, 3> &normal) {
      values.insert(values.end(), normal.begin(), normal.end());
      perPoint.indexNextEntry(point);
    };
    anyCancelled = NormalWalk(layer, open, sums.data(), slots, keep, cancelled).run();
  } else {
    // Without a ring the sums are made in place of the map's values, so that
    // a scattered mesh needs little more memory than its normals: the
    // entries, one per point that has a normal of its own, move down over the
    // sums in point order, never past a sum still to be read.
    values.assign(3 * pointCount, 0.0f);
    size_t entries = 0;
    const FinishedNormal keep = [&](uint32_t point, const std::array<float, 3> &normal) {
      std::copy(normal.begin(), normal.end(), values.begin() + std::ptrdiff_t(3 * entries++));
      perPoint.indexNextEntry(point);
    };
    anyCancelled = NormalWalk(layer, nullptr, values.data(), pointCount, keep, cancelled).run();
    values.resize(3 * entries);
  }
  if (anyCancelled) addCancelledNormals(layer, cancelled, normals.perPolygon);
  return normals;
}

}  // namespace

bool walkPointNormals(const Layer &layer, const FinishedNormal &finished,
                      std::vector<bool> &cancelled) {
  const std::optional<OpenPoints> ring = ringFor(layer);
  const size_t slots = ring ? std::bit_ceil(ring->window()) : layer.points.size();
  std::vector<float> sums(3 * slots, 0.0f);
  return NormalWalk(layer, ring ? &*ring : nullptr, sums.data(), slots, finished, cancelled).run();
}

void addCancelledNormals(const Layer &layer, const std::vector<bool> &cancelled,
                         DiscontinuousMap &perPolygon) {
  for (uint32_t index = 0; index < layer.polygons.size(); ++index) {
    const ScenePolygon &polygon = layer.polygons[index];
    if (!writtenFace(polygon)) continue;
    const uint32_t *corners = layer.cornersOf(polygon);
    std::array<float, 3> own{};
    bool ownKnown = false;
    for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
      if (!cancelled[corners[k]]) continue;
      if (!ownKnown) own = unit(areaNormal(layer, polygon));
      ownKnown = true;
      perPolygon.set(corners[k], index, own.data());
    }
  }
}

PointNormals pointNormals(const Layer &layer) {
  const std::optional<OpenPoints> ring = ringFor(layer);
  return sumPointNormals(layer, ring ? &*ring : nullptr);
}

PointNormals pointNormalsOverEveryPoint(const Layer &layer) { return sumPointNormals(layer, nullptr); }
