/*
 * Takes the sizes of a layer's and the scene's lists as a mark and later shortens the lists to
 * those sizes. This works as long as growth happens only at the ends, so what stood before the
 * mark keeps its index. Discontinuous maps need more care, since their entries are not ordered by
 * point or polygon, and tags are cut last because that depends on which polygons remain.
 */
#include "gui/scene_mark.h"

#include <algorithm>

namespace {

// Keeps the entries of points and polygons before the mark, and rebuilds
// each polygon's chain of entries, newest first as set() leaves it.
void cutDiscontinuousMap(DiscontinuousMap &map, size_t points, size_t polygons) {
  const size_t width = map.width();
  size_t kept = 0;
  for (size_t entry = 0; entry < map.entryPoint.size(); ++entry) {
    // An entry goes when either its point or its polygon goes. Kept ones move down in place, which
    // is sound because kept never passes entry.
    if (map.entryPoint[entry] >= points || map.entryPolygon[entry] >= polygons) continue;
    map.entryPoint[kept] = map.entryPoint[entry];
    map.entryPolygon[kept] = map.entryPolygon[entry];
    std::copy_n(map.entryValues.data() + entry * width, width, map.entryValues.data() + kept * width);
    ++kept;
  }
  map.entryPoint.resize(kept);
  map.entryPolygon.resize(kept);
  map.entryValues.resize(kept * width);
  map.firstEntryOfPolygon.assign(
      polygons < map.firstEntryOfPolygon.size() ? polygons : map.firstEntryOfPolygon.size(), -1);
  map.nextEntryOfSamePolygon.assign(kept, -1);
  for (size_t entry = 0; entry < kept; ++entry) {
    const uint32_t polygon = map.entryPolygon[entry];
    // If entries 0 and 2 belong to polygon 5, the polygon's first entry ends as 2, which links to
    // 0, which links to -1, the end of the chain.
    map.nextEntryOfSamePolygon[entry] = map.firstEntryOfPolygon[polygon];
    map.firstEntryOfPolygon[polygon] = static_cast<int32_t>(entry);
  }
}

// A tag that a polygon still uses stays, even one added since the mark (a
// build that tagged an older polygon), so that no tag index is left dangling.
bool tagsInUseFrom(const Scene &scene, size_t firstTag) {
  for (const Layer &layer : scene.layers) {
    for (const ScenePolygon &polygon : layer.polygons) {
      for (int32_t tag : {polygon.surfaceTag, polygon.partTag, polygon.colourTag}) {
        // A negative index stands for no tag and must be tested before the cast, which would make
        // it a huge number.
        if (tag >= 0 && static_cast<size_t>(tag) >= firstTag) return true;
      }
    }
  }
  return false;
}

}  // namespace

SceneMark markScene(const Scene &scene, int layerIndex) {
  // The index is not checked here, so the caller must pass a layer that exists.
  const Layer &layer = scene.layers[static_cast<size_t>(layerIndex)];
  return {layerIndex,
          layer.points.size(),
          layer.polygons.size(),
          layer.vertexMaps.size(),
          layer.discontinuousMaps.size(),
          scene.tags.size(),
          scene.surfaces.size()};
}

bool sceneGrewSince(const Scene &scene, const SceneMark &mark) {
  if (mark.layerIndex < 0 || static_cast<size_t>(mark.layerIndex) >= scene.layers.size()) {
    return false;
  }
  const Layer &layer = scene.layers[static_cast<size_t>(mark.layerIndex)];
  return layer.points.size() > mark.points || layer.polygons.size() > mark.polygons;
}

bool cutBackToMark(Scene &scene, const SceneMark &mark) {
  if (mark.layerIndex < 0 || static_cast<size_t>(mark.layerIndex) >= scene.layers.size()) {
    return false;
  }
  Layer &layer = scene.layers[static_cast<size_t>(mark.layerIndex)];
  // Everything is compared before anything is changed, which also means the resizes below can only
  // shorten.
  if (layer.points.size() < mark.points || layer.polygons.size() < mark.polygons ||
      layer.vertexMaps.size() < mark.vertexMaps ||
      layer.discontinuousMaps.size() < mark.discontinuousMaps || scene.tags.size() < mark.tags ||
      scene.surfaces.size() < mark.surfaces) {
    return false;
  }
  // Read before the polygons are cut, while the first later polygon still exists. If its corners
  // start at 40, the 40 corners before it stay.
  const size_t corners = mark.polygons < layer.polygons.size()
                             ? layer.polygons[mark.polygons].firstCorner
                             : layer.corners.size();
  layer.points.resize(mark.points);
  layer.polygons.resize(mark.polygons);
  layer.corners.resize(corners);
  layer.vertexMaps.resize(mark.vertexMaps);
  layer.discontinuousMaps.resize(mark.discontinuousMaps);
  for (VertexMap &map : layer.vertexMaps) map.keepPointsBelow(mark.points);
  for (DiscontinuousMap &map : layer.discontinuousMaps) {
    cutDiscontinuousMap(map, mark.points, mark.polygons);
  }
  // Looked at after the cut, or the removed polygons would themselves keep their tags in use.
  // Surfaces stay along with the tags.
  if (!tagsInUseFrom(scene, mark.tags)) {
    scene.tags.resize(mark.tags);
    scene.surfaces.resize(mark.surfaces);
  }
  return true;
}
