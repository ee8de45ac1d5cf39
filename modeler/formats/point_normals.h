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

// The parts of the rule, for writers that make the same normals a few points
// at a time: the sums run in single precision, polygon after polygon.
using NormalSum = std::array<double, 3>;
// FACE polygons of three or more corners: the ones that have normals.
bool writtenFace(const ScenePolygon &polygon);
// The polygon's normal, as long as twice its area.
NormalSum areaNormal(const Layer &layer, const ScenePolygon &polygon);
double normalLength(const NormalSum &v);
// The unit vector along v, or +Y when v has no length (or is not finite).
std::array<float, 3> unitNormal(const NormalSum &v);
// Whether a point's sum (of its polygons' normals, whose lengths add up to
// magnitude) is so short that its faces are back to back.
bool normalsCancel(const NormalSum &sum, float magnitude);
