// The library's mesh: one layer of a scene, with the lists a caller reads
// back by index (surface names in the order the polygons first use them).
#pragma once

#include <string>
#include <vector>

#include "scene/scene.h"

struct swardsmith_mesh {
  Scene scene;  // exactly one layer
  // Per polygon an index into surfaceNames, or -1; made by indexSurfaces.
  std::vector<std::string> surfaceNames;
  std::vector<int32_t> surfaceOfPolygon;
};

// A mesh of one empty layer.
void resetMesh(swardsmith_mesh &mesh);
Layer &meshLayer(swardsmith_mesh &mesh);
const Layer &meshLayer(const swardsmith_mesh &mesh);
// Makes the surface lists from the polygons' surface tags.
void indexSurfaces(swardsmith_mesh &mesh);
// The first layer of a scene as a mesh (an empty one when it has none).
void takeFirstLayer(Scene scene, swardsmith_mesh &mesh);

// "" when the arrays make a mesh, else why not.
std::string geometryProblem(size_t pointCount, const uint32_t *cornerCounts, size_t polygonCount,
                            const uint32_t *corners, size_t cornerTotal);

// Per point (or per polygon corner, seams first) values of a map, dimension
// floats each; false when the mesh has no such map.
bool pointMapValues(const Layer &layer, LWID type, const std::string &name, float *values,
                    uint8_t *present);
bool cornerMapValues(const Layer &layer, LWID type, const std::string &name, float *values,
                     uint8_t *present);
// The dimension of the per-point map, or 0 when there is none.
int mapDimension(const Layer &layer, LWID type, const std::string &name);
