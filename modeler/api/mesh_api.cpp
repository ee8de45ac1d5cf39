// The library's meshes: made from arrays or files, read back as arrays.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "api/api_mesh.h"
#include "api/api_status.h"
#include "cli/scene_files.h"
#include "formats/supported_formats.h"

namespace {

// Null, "WGH" and "WGHTS" all answer false and leave id as it was; the length test comes before
// the four letters are indexed.
bool fourLetters(const char *text, LWID &id) {
  if (!text || std::strlen(text) != 4) return false;
  id = LWID_(text[0], text[1], text[2], text[3]);
  return true;
}

int checkMesh(const swardsmith_mesh *mesh) {
  return mesh ? SWARDSMITH_OK : nullArgument("the mesh");
}

}  // namespace

extern "C" {

swardsmith_mesh *swardsmith_mesh_new(void) {
  try {
    auto *mesh = new swardsmith_mesh();
    resetMesh(*mesh);
    return mesh;
  } catch (...) {
    fail(SWARDSMITH_ERROR_OUT_OF_MEMORY, "out of memory");
    return nullptr;
  }
}

void swardsmith_mesh_free(swardsmith_mesh *mesh) { delete mesh; }

// points holds three doubles per point, and corners is one flat list with the polygons' point
// indices end to end, corner_counts saying how many belong to each.
int swardsmith_mesh_set_geometry(swardsmith_mesh *mesh, const double *points, size_t point_count,
                                 const uint32_t *corner_counts, size_t polygon_count,
                                 const uint32_t *corners, size_t corner_total) {
  return guarded([&]() -> int {
    if (!mesh) return nullArgument("the mesh");
    // A null array is accepted when its count is zero, so an empty mesh can be set with nulls and
    // zeros.
    if ((!points && point_count) || (!corner_counts && polygon_count) || (!corners && corner_total)) {
      return nullArgument("an array with a non-zero count");
    }
    // Has to come before the build, whose loops walk the caller's arrays by these counts without
    // checks of their own. An empty text means no problem.
    const std::string problem =
        geometryProblem(point_count, corner_counts, polygon_count, corners, corner_total);
    if (!problem.empty()) return fail(SWARDSMITH_ERROR_ARGUMENT, problem);
    // Built aside and moved in at the end, so a failure on the way leaves the caller's mesh as it
    // was. Success replaces the whole mesh, including its earlier weight maps, surfaces and
    // selection.
    swardsmith_mesh made;
    resetMesh(made);
    Layer &layer = meshLayer(made);
    layer.points.resize(point_count);
    for (size_t i = 0; i < point_count; ++i) {
      layer.points[i] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    }
    layer.polygons.reserve(polygon_count);
    layer.corners.reserve(corner_total);
    // Start of the current polygon in the flat corner list: counts 3, 4, 3 give starts 0, 3 and 7.
    size_t at = 0;
    for (size_t i = 0; i < polygon_count; ++i) {
      // Polygons start without a surface; swardsmith_mesh_set_surfaces gives them one afterwards.
      layer.addPolygon(LWPOLTYPE_FACE, corners + at, corner_counts[i], kNoTag);
      at += corner_counts[i];
    }
    // The surface getters read lists kept on the mesh rather than the polygons' tags, so indexing
    // follows the building here and the retagging in swardsmith_mesh_set_surfaces.
    indexSurfaces(made);
    *mesh = std::move(made);
    return SWARDSMITH_OK;
  });
}

int swardsmith_mesh_set_selection(swardsmith_mesh *mesh, const uint8_t *selected) {
  return guarded([&]() -> int {
    if (!mesh || !selected) return nullArgument(mesh ? "the selection" : "the mesh");
    // The array needs one byte per polygon, in polygon order; any non-zero byte selects. A
    // polygon's old selection is overwritten, not added to.
    for (size_t i = 0; ScenePolygon &polygon : meshLayer(*mesh).polygons) polygon.selected = selected[i++] != 0;
    return SWARDSMITH_OK;
  });
}

int swardsmith_mesh_set_surfaces(swardsmith_mesh *mesh, const int32_t *surface_of_polygon,
                                 const char *const *names, size_t name_count) {
  return guarded([&]() -> int {
    if (!mesh || !surface_of_polygon) return nullArgument(mesh ? "the surfaces" : "the mesh");
    if (!names && name_count) return nullArgument("the surface names");
    Layer &layer = meshLayer(*mesh);
    // Every index and every name is checked before the first tag is written, so a rejected call
    // changes nothing. -1 stands for no surface: with two names, -1, 0 and 1 are accepted and 2 is
    // refused.
    for (size_t i = 0; i < layer.polygons.size(); ++i) {
      const int32_t index = surface_of_polygon[i];
      // The sign is tested before the cast to size_t, which would turn a negative index into a
      // huge one.
      if (index < -1 || (index >= 0 && size_t(index) >= name_count)) {
        return fail(SWARDSMITH_ERROR_ARGUMENT, "polygon " + std::to_string(i) + " names surface " +
                                                   std::to_string(index) + " of " +
                                                   std::to_string(name_count));
      }
    }
    for (size_t i = 0; i < name_count; ++i) {
      if (!names[i] || !*names[i]) return fail(SWARDSMITH_ERROR_ARGUMENT, "surface " + std::to_string(i) + " has no name");
    }
    // Translates the caller's numbering into the scene's: a polygon that names surface 1 gets
    // tags[1], the tag index the scene gave for names[1], which need not be 1.
    std::vector<int32_t> tags;
    for (size_t i = 0; i < name_count; ++i) {
      tags.push_back(mesh->scene.tagIndex(names[i]));
      // The answer is dropped; the call is made for its effect on the scene.
      mesh->scene.surface(names[i]);
    }
    for (size_t i = 0; i < layer.polygons.size(); ++i) {
      const int32_t index = surface_of_polygon[i];
      layer.polygons[i].surfaceTag = index < 0 ? kNoTag : tags[size_t(index)];
    }
    indexSurfaces(*mesh);
    return SWARDSMITH_OK;
  });
}

int swardsmith_mesh_add_weight_map(swardsmith_mesh *mesh, const char *name, const float *weights,
                                   const uint8_t *present) {
  return guarded([&]() -> int {
    if (!mesh || !name || !weights) return nullArgument(!mesh ? "the mesh" : !name ? "the map's name" : "the weights");
    if (!*name) return fail(SWARDSMITH_ERROR_ARGUMENT, "a weight map needs a name");
    Layer &layer = meshLayer(*mesh);
    auto &maps = layer.vertexMaps;
    // A weight map of the same name is taken out first, so points left out this time do not keep
    // an old weight. Maps of other types with that name stay. The removal can shift the indexes
    // used by swardsmith_mesh_map_info.
    maps.erase(std::remove_if(maps.begin(), maps.end(),
                              [&](const VertexMap &map) { return map.type == LWVMAP_WGHT && map.name == name; }),
               maps.end());
    VertexMap &map = layer.vertexMap(LWVMAP_WGHT, name, 1);
    for (uint32_t point = 0; point < layer.points.size(); ++point) {
      // A null present array gives every point a weight. Otherwise a zero byte leaves the point
      // without a value, which is not the same as weight 0. weights is indexed by point, so it
      // needs a slot for the left-out points too.
      if (!present || present[point]) map.set(point, weights + point);
    }
    return SWARDSMITH_OK;
  });
}

int swardsmith_mesh_read(const char *path, swardsmith_mesh **out) {
  return guarded([&]() -> int {
    // The result is set to null before the file is read, so a failed read does not leave an old
    // pointer in it.
    if (!path || !out) return nullArgument(path ? "the result pointer" : "the path");
    *out = nullptr;
    Scene scene;
    std::string error;
    SceneRead read;
    if (!readInputScene(path, UpAxis::y, scene, read, error)) {
      return fail(SWARDSMITH_ERROR_FILE, error);
    }
    // Held by the unique_ptr until release, so an exception while the layer is taken frees it.
    // After that the caller owns the mesh and gives it back with swardsmith_mesh_free.
    auto mesh = std::make_unique<swardsmith_mesh>();
    takeFirstLayer(std::move(scene), *mesh);
    *out = mesh.release();
    return SWARDSMITH_OK;
  });
}

int swardsmith_mesh_write(const swardsmith_mesh *mesh, const char *path) {
  return guarded([&]() -> int {
    if (!mesh || !path) return nullArgument(mesh ? "the path" : "the mesh");
    std::string error;
    // Has to pass before writing, since the call below dereferences writeFormatOf's answer for the
    // same path without a test.
    if (const std::string problem = outputNameProblem(path); !problem.empty()) {
      return fail(SWARDSMITH_ERROR_FILE, problem);
    }
    // A file holds the mesh's coordinates as they are, in the file's own
    // frame, so a mesh read and written again is unchanged.
    Scene scene = mesh->scene;
    if (!writeOutputScene(path, scene, writeFormatOf(path)->handedness, error)) {
      return fail(SWARDSMITH_ERROR_FILE, error);
    }
    return SWARDSMITH_OK;
  });
}

size_t swardsmith_mesh_point_count(const swardsmith_mesh *mesh) {
  return mesh ? meshLayer(*mesh).points.size() : 0;
}

size_t swardsmith_mesh_polygon_count(const swardsmith_mesh *mesh) {
  return mesh ? meshLayer(*mesh).polygons.size() : 0;
}

// The number of entries the corners array of swardsmith_mesh_get_polygons must have room for.
size_t swardsmith_mesh_corner_total(const swardsmith_mesh *mesh) {
  if (!mesh) return 0;
  size_t total = 0;
  for (const ScenePolygon &polygon : meshLayer(*mesh).polygons) total += polygon.cornerCount;
  return total;
}

int swardsmith_mesh_get_points(const swardsmith_mesh *mesh, double *points) {
  if (const int status = checkMesh(mesh); status != SWARDSMITH_OK) return status;
  if (!points) return nullArgument("the points array");
  // std::copy answers the next free slot, so the coordinates land end to end, as
  // swardsmith_mesh_set_geometry takes them.
  for (const Position &p : meshLayer(*mesh).points) points = std::copy(p.begin(), p.end(), points);
  return SWARDSMITH_OK;
}

int swardsmith_mesh_get_polygons(const swardsmith_mesh *mesh, uint32_t *corner_counts, uint32_t *corners) {
  if (const int status = checkMesh(mesh); status != SWARDSMITH_OK) return status;
  // Both arrays are required even for a mesh without polygons, unlike in
  // swardsmith_mesh_set_geometry.
  if (!corner_counts || !corners) return nullArgument("a polygon array");
  const Layer &layer = meshLayer(*mesh);
  for (const ScenePolygon &polygon : layer.polygons) {
    *corner_counts++ = polygon.cornerCount;
    // Corners are written in polygon order: a triangle and then a quad fill corners[0] to [2] and
    // [3] to [6].
    const uint32_t *first = layer.cornersOf(polygon);
    corners = std::copy(first, first + polygon.cornerCount, corners);
  }
  return SWARDSMITH_OK;
}

int swardsmith_mesh_get_surfaces(const swardsmith_mesh *mesh, int32_t *surface_of_polygon) {
  if (const int status = checkMesh(mesh); status != SWARDSMITH_OK) return status;
  if (!surface_of_polygon) return nullArgument("the surfaces array");
  std::copy(mesh->surfaceOfPolygon.begin(), mesh->surfaceOfPolygon.end(), surface_of_polygon);
  return SWARDSMITH_OK;
}

int swardsmith_mesh_get_selection(const swardsmith_mesh *mesh, uint8_t *selected) {
  if (const int status = checkMesh(mesh); status != SWARDSMITH_OK) return status;
  if (!selected) return nullArgument("the selection array");
  for (const ScenePolygon &polygon : meshLayer(*mesh).polygons) *selected++ = polygon.selected;
  return SWARDSMITH_OK;
}

size_t swardsmith_mesh_surface_name_count(const swardsmith_mesh *mesh) {
  return mesh ? mesh->surfaceNames.size() : 0;
}

// The pointer is into the mesh's own string, so it ends when the surface list is rebuilt or the
// mesh is freed. An index past the end answers null without setting an error.
const char *swardsmith_mesh_surface_name(const swardsmith_mesh *mesh, size_t index) {
  return mesh && index < mesh->surfaceNames.size() ? mesh->surfaceNames[index].c_str() : nullptr;
}

size_t swardsmith_mesh_map_count(const swardsmith_mesh *mesh) {
  return mesh ? meshLayer(*mesh).vertexMaps.size() : 0;
}

// Each output may be null when the caller has no use for it. The name belongs to the mesh and is
// not to be freed.
int swardsmith_mesh_map_info(const swardsmith_mesh *mesh, size_t index, char type[5], const char **name,
                             int *dimension) {
  if (const int status = checkMesh(mesh); status != SWARDSMITH_OK) return status;
  const auto &maps = meshLayer(*mesh).vertexMaps;
  if (index >= maps.size()) return fail(SWARDSMITH_ERROR_ARGUMENT, "no map " + std::to_string(index));
  // Five bytes are the four letters and the closing zero.
  if (type) std::memcpy(type, lwidText(maps[index].type).c_str(), 5);
  if (name) *name = maps[index].name.c_str();
  if (dimension) *dimension = maps[index].dimension;
  return SWARDSMITH_OK;
}

int swardsmith_mesh_get_point_map(const swardsmith_mesh *mesh, const char *type, const char *name,
                                  float *values, uint8_t *present) {
  return guarded([&]() -> int {
    LWID id = 0;
    if (!mesh || !name || !values) return nullArgument(!mesh ? "the mesh" : !name ? "the map's name" : "the values array");
    // A null type is refused here as well, which is why the message below can build a string from
    // it.
    if (!fourLetters(type, id)) return fail(SWARDSMITH_ERROR_ARGUMENT, "a map type is four letters");
    if (!pointMapValues(meshLayer(*mesh), id, name, values, present)) {
      return fail(SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP, "the mesh has no " + std::string(type) + " map \"" + name + "\"");
    }
    return SWARDSMITH_OK;
  });
}

// Same checks and statuses as swardsmith_mesh_get_point_map, but looked up among the values kept
// per corner.
int swardsmith_mesh_get_corner_map(const swardsmith_mesh *mesh, const char *type, const char *name,
                                   float *values, uint8_t *present) {
  return guarded([&]() -> int {
    LWID id = 0;
    if (!mesh || !name || !values) return nullArgument(!mesh ? "the mesh" : !name ? "the map's name" : "the values array");
    if (!fourLetters(type, id)) return fail(SWARDSMITH_ERROR_ARGUMENT, "a map type is four letters");
    if (!cornerMapValues(meshLayer(*mesh), id, name, values, present)) {
      return fail(SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP, "the mesh has no " + std::string(type) + " map \"" + name + "\"");
    }
    return SWARDSMITH_OK;
  });
}
}  // extern "C"
