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

#include "scene/scene.h"

struct PointNormals {
  VertexMap perPoint;         // dimension 3
  DiscontinuousMap perPolygon;  // dimension 3: points whose polygons cancel out
};

PointNormals pointNormals(const Layer &layer);
