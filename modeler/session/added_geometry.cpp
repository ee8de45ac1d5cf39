#include "session/added_geometry.h"

#include <limits>

namespace {

constexpr uint32_t kUnmapped = std::numeric_limits<uint32_t>::max();

int32_t copiedTag(const Scene &from, Scene &to, int32_t tag) {
  if (tag < 0 || size_t(tag) >= from.tags.size()) return kNoTag;
  return to.tagIndex(from.tags[size_t(tag)]);
}

// Point indices of the new layer: added points keep their order; older ones
// that polygons use come after them.
std::vector<uint32_t> pointMapping(const Layer &source, const LayerMark &mark, Layer &target) {
  std::vector<uint32_t> mapping(source.points.size(), kUnmapped);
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
  std::vector<uint32_t> corners;
  for (size_t p = mark.polygons; p < source.polygons.size(); ++p) {
    const ScenePolygon &polygon = source.polygons[p];
    const uint32_t *sourceCorners = source.cornersOf(polygon);
    corners.assign(sourceCorners, sourceCorners + polygon.cornerCount);
    for (uint32_t &corner : corners) corner = mapping[corner];
    const uint32_t index = target.addPolygon(polygon.type, corners.data(), polygon.cornerCount,
                                             copiedTag(from, to, polygon.surfaceTag));
    ScenePolygon &copy = target.polygons[index];
    copy.partTag = copiedTag(from, to, polygon.partTag);
    copy.colourTag = copiedTag(from, to, polygon.colourTag);
    copy.selected = polygon.selected;
    if (copy.surfaceTag != kNoTag) {
      const std::string &name = to.tags[size_t(copy.surfaceTag)];
      if (const Surface *surface = from.findSurface(name)) {
        to.surface(name).colour = surface->colour;
      } else {
        to.surface(name);
      }
    }
  }
}

void copyMaps(const Layer &source, const LayerMark &mark, const std::vector<uint32_t> &mapping,
              Layer &target) {
  for (const VertexMap &map : source.vertexMaps) {
    VertexMap *copy = nullptr;
    for (size_t e = 0; e < map.size(); ++e) {
      const uint32_t point = mapping[map.entryPoint[e]];
      if (point == kUnmapped) continue;
      if (!copy) copy = &target.vertexMap(map.type, map.name, map.dimension);
      copy->set(point, &map.entryValues[e * size_t(map.dimension)]);
    }
  }
  for (const DiscontinuousMap &map : source.discontinuousMaps) {
    DiscontinuousMap *copy = nullptr;
    for (size_t e = 0; e < map.size(); ++e) {
      if (map.entryPolygon[e] < mark.polygons) continue;
      const uint32_t point = mapping[map.entryPoint[e]];
      if (point == kUnmapped) continue;
      if (!copy) copy = &target.discontinuousMap(map.type, map.name, map.dimension);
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
