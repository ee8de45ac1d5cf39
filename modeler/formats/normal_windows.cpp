#include "formats/normal_windows.h"

#include <algorithm>
#include <utility>

#include "formats/point_normals.h"
#include "formats/shared_work.h"

namespace {

// 8192 points: a multiple of 64, so that each window owns whole words of the
// cancelled bits and windows can be worked out on several threads at once.
constexpr unsigned kWindowBits = 13;
constexpr size_t kWindowPoints = size_t{1} << kWindowBits;
constexpr uint32_t kNoPolygon = UINT32_MAX;
// Polygons enough that a thread is worth handing them.
constexpr size_t kPolygonsPerShare = size_t{1} << 16;

// The first and last written face that reaches each window, among the
// layer's polygons [begin, end); kNoPolygon and 0 for a window none reaches.
void spanWindows(const Layer &layer, size_t begin, size_t end, std::vector<uint32_t> &first,
                 std::vector<uint32_t> &last) {
  for (size_t index = begin; index < end; ++index) {
    const ScenePolygon &polygon = layer.polygons[index];
    if (!writtenFace(polygon)) continue;
    const uint32_t *corners = layer.cornersOf(polygon);
    for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
      const size_t window = corners[k] >> kWindowBits;
      if (first[window] == kNoPolygon) first[window] = static_cast<uint32_t>(index);
      last[window] = static_cast<uint32_t>(index);
    }
  }
}

}  // namespace

LayerNormals::LayerNormals(const Layer &layer, unsigned threads) : layer_(layer) {
  const size_t points = layer.points.size();
  const size_t windows = (points + kWindowPoints - 1) / kWindowPoints;
  spanAllWindows(windows, threads);
  uint64_t spans = 0;
  for (size_t window = 0; window < windows; ++window) {
    if (firstPolygon_[window] != kNoPolygon)
      spans += lastPolygon_[window] - firstPolygon_[window] + 1;
  }
  reached_.assign((points + 63) / 64, 0);
  cancelled_.assign((points + 63) / 64, 0);
  // Windows that would take more than a few times every polygon between them:
  // the polygons reach points all over.
  whole_ = spans > 3 * uint64_t{layer.polygons.size()} + windows;
  if (whole_) {
    workOut(0, wholeValues_, bitsOf(0));
  } else {
    forEachShared(windows, threads, [&](size_t window) {
      std::vector<float> values;
      workOut(window, values, bitsOf(window));
    });
  }
  anyCancelled_ =
      std::any_of(cancelled_.begin(), cancelled_.end(), [](uint64_t bits) { return bits != 0; });
}

LayerNormals::~LayerNormals() = default;

// Contiguous shares of the polygons, about one to a thread, each spanned on
// its own and then taken in order: the first polygon of the earliest share to
// reach a window is the first of all, the last of the latest the last.
void LayerNormals::spanAllWindows(size_t windows, unsigned threads) {
  const size_t polygons = layer_.polygons.size();
  const size_t perShare = std::max(kPolygonsPerShare, blocksOf(polygons, std::max(threads, 1u)));
  const size_t shares = blocksOf(polygons, perShare);
  std::vector<std::vector<uint32_t>> firsts(shares), lasts(shares);
  forEachBlock(polygons, perShare, threads, [&](size_t share, size_t begin, size_t end) {
    firsts[share].assign(windows, kNoPolygon);
    lasts[share].assign(windows, 0);
    spanWindows(layer_, begin, end, firsts[share], lasts[share]);
  });
  firstPolygon_.assign(windows, kNoPolygon);
  lastPolygon_.assign(windows, 0);
  for (size_t share = 0; share < shares; ++share) {
    for (size_t window = 0; window < windows; ++window) {
      if (firsts[share][window] == kNoPolygon) continue;
      if (firstPolygon_[window] == kNoPolygon) firstPolygon_[window] = firsts[share][window];
      lastPolygon_[window] = lasts[share][window];
    }
  }
}

std::array<float, 3> LayerNormals::faceNormal(uint32_t polygon) const {
  return unitNormal(areaNormal(layer_, layer_.polygons[polygon]));
}

LayerNormals::WindowBits LayerNormals::bitsOf(size_t window) {
  const size_t firstWord = window * (windowPoints() / 64);
  return {reached_.data() + firstWord, cancelled_.data() + firstWord};
}

size_t LayerNormals::windowPoints() const { return whole_ ? layer_.points.size() : kWindowPoints; }

// The sums run over the window's polygons in polygon order, as pointNormals
// runs over all of them, so every point's sum is the same float; each sum is
// then replaced with its unit vector.
void LayerNormals::workOut(size_t window, std::vector<float> &values, WindowBits bits) const {
  const size_t begin = window * windowPoints();
  const size_t end = std::min(layer_.points.size(), begin + windowPoints());
  const size_t count = end - begin;
  std::vector<float> &sums = values;
  sums.assign(3 * count, 0.0f);
  std::vector<float> magnitudes(count, 0.0f);
  std::vector<bool> used(count, false);
  const size_t firstPolygon = whole_ ? 0 : firstPolygon_[window];
  const size_t lastPolygon = whole_ ? layer_.polygons.size() : size_t{lastPolygon_[window]} + 1;
  for (size_t index = firstPolygon; index < lastPolygon && firstPolygon != kNoPolygon; ++index) {
    const ScenePolygon &polygon = layer_.polygons[index];
    if (!writtenFace(polygon)) continue;
    const uint32_t *corners = layer_.cornersOf(polygon);
    const auto inWindow = [&](uint32_t point) { return point >= begin && point < end; };
    if (std::none_of(corners, corners + polygon.cornerCount, inWindow)) continue;
    const NormalSum normal = areaNormal(layer_, polygon);
    const auto size = static_cast<float>(normalLength(normal));
    for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
      if (!inWindow(corners[k])) continue;
      const size_t point = corners[k] - begin;
      for (size_t axis = 0; axis < 3; ++axis)
        sums[3 * point + axis] += static_cast<float>(normal[axis]);
      magnitudes[point] += size;
      used[point] = true;
    }
  }
  for (size_t point = 0; point < count; ++point) {
    if (!used[point]) continue;
    const uint64_t bit = uint64_t{1} << (point & 63);
    if (bits.reached) bits.reached[point >> 6] |= bit;
    const NormalSum sum{sums[3 * point], sums[3 * point + 1], sums[3 * point + 2]};
    if (normalsCancel(sum, magnitudes[point])) {
      if (bits.cancelled) bits.cancelled[point >> 6] |= bit;
      continue;
    }
    const std::array<float, 3> unit = unitNormal(sum);
    std::copy(unit.begin(), unit.end(), sums.begin() + std::ptrdiff_t(3 * point));
  }
}

const float *LayerNormals::Reader::normal(uint32_t point) {
  if (normals_.whole_) return normals_.wholeValues_.data() + 3 * size_t{point};
  const size_t window = point >> kWindowBits;
  if (kept_[0].window != window) {
    std::swap(kept_[0], kept_[1]);
    if (kept_[0].window != window) {
      normals_.workOut(window, kept_[0].values, {});
      kept_[0].window = window;
    }
  }
  return kept_[0].values.data() + 3 * (point - window * kWindowPoints);
}
