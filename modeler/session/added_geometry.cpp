/*
 * Copies what one layer gained after a mark into a new scene with its own point, polygon and tag
 * numbering. Points are copied first, which yields a table from source index to new index.
 * Polygons translate their corners through that table, and the maps use it both to translate
 * points and to decide which entries to keep. The source scene is only read.
 */
#include "session/added_geometry.h"

#include <limits>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kUnmapped = std::numeric_limits<uint32_t>::max();

// The copy's index of each of the source's tags, looked up once per tag
// rather than once per polygon; a tag used as a surface brings its surface.
class TagCopier {
 public:
  TagCopier(const Scene &from, Scene &to)
      : from_(from), to_(to), copied_(from.tags.size(), kUnknown) {}

  int32_t tag(int32_t tag) {
    // A negative or out-of-range tag becomes kNoTag, so a polygon without a part or colour stays
    // without one.
    if (tag < 0 || size_t(tag) >= from_.tags.size()) return kNoTag;
    int32_t &copied = copied_[size_t(tag)];
    if (copied == kUnknown) copied = to_.tagIndex(from_.tagName(tag));
    return copied;
  }

  int32_t surface(int32_t tag) {
    const int32_t copied = this->tag(tag);
    if (copied == kNoTag || surfaceCopied_.count(copied)) return copied;
    surfaceCopied_.insert(copied);
    const std::string &name = to_.tagName(copied);
    // Of the surface's settings only the colour is carried over. A tag that has no surface in the
    // source still gets one, with the colour it is created with.
    if (const Surface *surface = from_.findSurface(name)) {
      to_.surface(name).colour = surface->colour;
    } else {
      to_.surface(name);
    }
    return copied;
  }

 private:
  static constexpr int32_t kUnknown = -2;
  const Scene &from_;
  Scene &to_;
  std::vector<int32_t> copied_;
  std::set<int32_t> surfaceCopied_;
};

// Point indices of the new layer: added points keep their order; older ones
// that polygons use come after them.
std::vector<uint32_t> pointMapping(const Layer &source, const LayerMark &mark, Layer &target) {
  // With 10 points, a mark at 8 and an added polygon on 3, 8 and 9, points 8 and 9 become 0 and 1,
  // and 3 becomes 2. The rest stay kUnmapped.
  std::vector<uint32_t> mapping(source.points.size(), kUnmapped);
  // The mark must not lie beyond the layer's present size, or this subtraction wraps.
  target.points.reserve(source.points.size() - mark.points);
  for (size_t i = mark.points; i < source.points.size(); ++i) {
    mapping[i] = target.addPoint(source.points[i]);
  }
  for (size_t p = mark.polygons; p < source.polygons.size(); ++p) {
    const ScenePolygon &polygon = source.polygons[p];
    const uint32_t *corners = source.cornersOf(polygon);
    for (uint32_t c = 0; c < polygon.cornerCount; ++c) {
      if (mapping[corners[c]] == kUnmapped) {
        mapping[corners[c]] = target.addPoint(source.points[corners[c]]);
      }
    }
  }
  return mapping;
}

void copyPolygons(const Scene &from, const Layer &source, const LayerMark &mark,
                  const std::vector<uint32_t> &mapping, Scene &to, Layer &target) {
  TagCopier tags(from, to);
  // Without this test, a build that added only points would read a polygon past the end for its
  // firstCorner.
  if (mark.polygons < source.polygons.size()) {
    target.polygons.reserve(source.polygons.size() - mark.polygons);
    target.corners.reserve(source.corners.size() - source.polygons[mark.polygons].firstCorner);
  }
  std::vector<uint32_t> corners;
  for (size_t p = mark.polygons; p < source.polygons.size(); ++p) {
    const ScenePolygon &polygon = source.polygons[p];
    const uint32_t *sourceCorners = source.cornersOf(polygon);
    corners.assign(sourceCorners, sourceCorners + polygon.cornerCount);
    // pointMapping has visited these same corners, so none of them is still kUnmapped.
    for (uint32_t &corner : corners) corner = mapping[corner];
    const uint32_t index = target.addPolygon(polygon.type, corners.data(), polygon.cornerCount,
                                             tags.surface(polygon.surfaceTag));
    ScenePolygon &copy = target.polygons[index];
    copy.partTag = tags.tag(polygon.partTag);
    copy.colourTag = tags.tag(polygon.colourTag);
    copy.selected = polygon.selected;
  }
}

void copyMaps(const Layer &source, const LayerMark &mark, const std::vector<uint32_t> &mapping,
              Layer &target) {
  for (const VertexMap &map : source.vertexMaps) {
    VertexMap *copy = nullptr;
    for (size_t e = 0; e < map.size(); ++e) {
      const uint32_t point = mapping[map.pointOf(e)];
      if (point == kUnmapped) continue;
      // The map is created at its first kept entry, so maps that touch no copied point do not
      // appear in the result. Older points brought along keep their values.
      if (!copy) {
        copy = &target.vertexMap(map.type, map.name, map.dimension);
        copy->entryValues.reserve((map.size() - e) * size_t(map.dimension));
      }
      copy->set(point, &map.entryValues[e * size_t(map.dimension)]);
    }
  }
  for (const DiscontinuousMap &map : source.discontinuousMaps) {
    DiscontinuousMap *copy = nullptr;
    for (size_t e = 0; e < map.size(); ++e) {
      // Entries here belong to a polygon's corner, so those of older polygons are dropped even
      // where the point was copied.
      if (map.entryPolygon[e] < mark.polygons) continue;
      const uint32_t point = mapping[map.entryPoint[e]];
      if (point == kUnmapped) continue;
      if (!copy) copy = &target.discontinuousMap(map.type, map.name, map.dimension);
      // New polygons are numbered from 0 in source order: with a mark of 5, polygon 7 becomes 2.
      copy->set(point, uint32_t(map.entryPolygon[e] - mark.polygons),
                &map.entryValues[e * size_t(map.dimension)]);
    }
  }
}

}  // namespace

Scene addedGeometry(const Scene &scene, int layerIndex, const LayerMark &mark) {
  const Layer &source = scene.layers[size_t(layerIndex)];
  Scene result;
  Layer &target = result.layers.emplace_back();
  target.number = source.number;
  target.name = source.name;
  target.pivot = source.pivot;
  const std::vector<uint32_t> mapping = pointMapping(source, mark, target);
  copyPolygons(scene, source, mark, mapping, result, target);
  copyMaps(source, mark, mapping, target);
  return result;
}
