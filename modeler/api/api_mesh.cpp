/*
 * Keeps a mesh as a scene cut down to one layer and turns its contents into flat arrays indexed by
 * point, polygon or corner. resetMesh and takeFirstLayer each leave a layer in place, which
 * meshLayer relies on because it takes the front one unchecked. The surface lists are a snapshot
 * of the polygons' tags, so indexSurfaces has to run again after polygons or tags change.
 * geometryProblem checks raw arrays without touching a mesh.
 */
#include "api/api_mesh.h"

#include <algorithm>

void resetMesh(swardsmith_mesh &mesh) {
  mesh.scene = Scene();
  mesh.scene.layers.emplace_back().number = 1;
  mesh.surfaceNames.clear();
  mesh.surfaceOfPolygon.clear();
}

Layer &meshLayer(swardsmith_mesh &mesh) { return mesh.scene.layers.front(); }
const Layer &meshLayer(const swardsmith_mesh &mesh) { return mesh.scene.layers.front(); }

void indexSurfaces(swardsmith_mesh &mesh) {
  const Layer &layer = meshLayer(mesh);
  mesh.surfaceNames.clear();
  mesh.surfaceOfPolygon.assign(layer.polygons.size(), -1);
  std::vector<int32_t> indexOfTag(mesh.scene.tags.size(), -1);
  for (size_t i = 0; i < layer.polygons.size(); ++i) {
    const int32_t tag = layer.polygons[i].surfaceTag;
    // A polygon whose tag is negative or beyond the scene's tag list keeps the -1 from the assign
    // above.
    if (tag < 0 || size_t(tag) >= indexOfTag.size()) continue;
    int32_t &index = indexOfTag[size_t(tag)];
    // The first use of a tag gives it the next index: tags 5, 2, 5 make two names and the indices
    // 0, 1, 0.
    if (index < 0) {
      index = static_cast<int32_t>(mesh.surfaceNames.size());
      mesh.surfaceNames.push_back(mesh.scene.tagName(tag));
    }
    mesh.surfaceOfPolygon[i] = index;
  }
}

void takeFirstLayer(Scene scene, swardsmith_mesh &mesh) {
  if (scene.layers.empty()) scene.layers.emplace_back().number = 1;
  scene.layers.resize(1);
  mesh.scene = std::move(scene);
  indexSurfaces(mesh);
}

std::string geometryProblem(size_t pointCount, const uint32_t *cornerCounts, size_t polygonCount,
                            const uint32_t *corners, size_t cornerTotal) {
  if (pointCount > UINT32_MAX) return "more points than 32-bit indices reach";
  size_t sum = 0;
  for (size_t i = 0; i < polygonCount; ++i) {
    if (cornerCounts[i] == 0) return "polygon " + std::to_string(i) + " has no corners";
    sum += cornerCounts[i];
    // Stopping here keeps the sum from growing further: counts 3, 4, 5 against 6 corners end at 7,
    // already a mismatch.
    if (sum > cornerTotal) break;
  }
  if (sum != cornerTotal) {
    return "the corner counts add up to " + std::to_string(sum) + ", not to the " +
           std::to_string(cornerTotal) + " corners given";
  }
  for (size_t i = 0; i < cornerTotal; ++i) {
    if (corners[i] >= pointCount) {
      return "corner " + std::to_string(i) + " names point " + std::to_string(corners[i]) +
             " of " + std::to_string(pointCount);
    }
  }
  return "";
}

int mapDimension(const Layer &layer, LWID type, const std::string &name) {
  const VertexMap *map = layer.findVertexMap(type, name);
  return map ? map->dimension : 0;
}

// values needs room for width() floats per point, and present may be null. Points without a value
// get zeros, so only present tells them from a stored zero. When the map is missing, neither array
// is written.
bool pointMapValues(const Layer &layer, LWID type, const std::string &name, float *values,
                    uint8_t *present) {
  const VertexMap *map = layer.findVertexMap(type, name);
  if (!map) return false;
  const size_t width = map->width();
  for (uint32_t point = 0; point < layer.points.size(); ++point) {
    const float *value = map->find(point);
    float *out = values + point * width;
    if (value) {
      std::copy(value, value + width, out);
    } else {
      std::fill(out, out + width, 0.0f);
    }
    if (present) present[point] = value != nullptr;
  }
  return true;
}

bool cornerMapValues(const Layer &layer, LWID type, const std::string &name, float *values,
                     uint8_t *present) {
  const VertexMap *map = layer.findVertexMap(type, name);
  if (!map) return false;
  const DiscontinuousMap *seams = layer.findDiscontinuousMap(type, name);
  const size_t width = map->width();
  // Runs on across polygons: after a triangle, the next polygon's corner 1 is entry 4, which at
  // width 2 starts at values[8].
  size_t at = 0;
  for (uint32_t polygon = 0; polygon < layer.polygons.size(); ++polygon) {
    const ScenePolygon &record = layer.polygons[polygon];
    const uint32_t *corners = layer.cornersOf(record);
    for (uint32_t k = 0; k < record.cornerCount; ++k, ++at) {
      // A seam map of another dimension is passed over, since the copy below reads width floats
      // from whichever value is found.
      const float *value = seams && seams->dimension == map->dimension
                               ? seams->find(corners[k], polygon)
                               : nullptr;
      if (!value) value = map->find(corners[k]);
      float *out = values + at * width;
      if (value) {
        std::copy(value, value + width, out);
      } else {
        std::fill(out, out + width, 0.0f);
      }
      if (present) present[at] = value != nullptr;
    }
  }
  return true;
}
