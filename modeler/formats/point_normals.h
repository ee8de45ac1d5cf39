// Shading normals for writers whose formats carry them (glTF NORMAL).
//
// A point's normal is the sum of the area-weighted normals of the FACE
// polygons (three or more corners) around it, normalised: smooth across each
// connected sheet, and, since no two blades share a point, smooth within a
// blade and never across blades. A polygon's normal faces the side from which
// its corners run counter-clockwise in a right-handed frame (the host's
// visible side, as the writers keep every corner order).
//
// Where the polygons around a point cancel out (a blade of two outline
// points, closed, has each face twice, back to back), each of them keeps its
// own face normal as the point's value within it, so both sides shade. A
// point whose polygons have no area gets +Y, the scene's up.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "scene/scene.h"

struct PointNormals {
  VertexMap perPoint;         // dimension 3
  DiscontinuousMap perPolygon;  // dimension 3: points whose polygons cancel out
};

PointNormals pointNormals(const Layer &layer);

// A point's normal, handed over as soon as it is known.
using FinishedNormal = std::function<void(uint32_t point, const std::array<float, 3> &normal)>;
// Walks the layer's FACE polygons in order and hands each point's normal to
// `finished`, in point order, as soon as no later polygon reaches the point,
// so that a writer can write them as they come and a field of blades needs
// no array of normals. Points whose polygons cancel out get none here; they
// are marked in `cancelled` (a flag per point) and true is returned.
bool walkPointNormals(const Layer &layer, const FinishedNormal &finished,
                      std::vector<bool> &cancelled);
// The normal of each polygon at each of its cancelled points, as pointNormals gives them.
void addCancelledNormals(const Layer &layer, const std::vector<bool> &cancelled,
                         DiscontinuousMap &perPolygon);
// The same normals, with what a point needs while its faces are summed kept
// for every point to the end: the plain walk that pointNormals, which keeps
// it only for the points its faces still reach, must match value for value.
PointNormals pointNormalsOverEveryPoint(const Layer &layer);
