// Ground meshes from the formats the Assimp importer reads (FBX, glTF, PLY,
// STL, Collada and the rest).
//
// Everything lands in one foreground layer (number 1):
// - every node's meshes, their positions moved by the node's accumulated
//   transform (corner order reversed under a mirroring one, so the visible
//   side stays the visible side); no axis conversion beyond what the file's
//   own transforms say, so Z-up formats without one (PLY, STL) come in Z up;
// - points at exactly the same position are one point, across meshes too, so
//   the ground is one connected surface even where the file splits vertices
//   at seams or material borders;
// - faces of three or more corners as FACE polygons with their corners in
//   the file's order (not triangulated); single points and lines are left out;
// - each material as a surface of its name ("Default" when it has none), its
//   colour from the diffuse (or base) colour;
// - the first texture-coordinate set as the UV map "txuv"; each vertex colour
//   set as the weight map "colour" ("colour2", ...) holding the mean of red,
//   green and blue; each skinning bone as a weight map of the bone's name.
//   Where corners that merged into one point disagree, the later corners keep
//   their own value per polygon, as a UV seam does.
// Other per-vertex properties (a PLY file's own extra properties, glTF custom
// attributes) are not passed on by the importer and are not read.
//
// The importer is given only what import_guard.h has checked, and opens no
// file but the source itself and the files in its folder or below (no
// directory, FIFO or device). What it hands back is checked again (every
// index in range, every position finite, at least one polygon) before it is
// read. Every error names the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/scene_frame.h"
#include "scene/scene.h"

// Replaces scene with the file's contents. On failure returns false with a
// message naming the file and the importer's reason, and leaves scene as it was.
// The unit and axes an FBX file states, which the importer reports without
// applying them, go to stated when it is given; the positions are left as
// the file has them.
bool readAssimpFile(const std::string &path, Scene &scene, std::string &error,
                    StatedFrame *stated = nullptr);
// The same over bytes in memory standing for the file at path: path's
// extension chooses the format and its folder holds the files it refers to.
bool readAssimpBytes(const uint8_t *data, size_t size, const std::string &path, Scene &scene,
                     std::string &error, StatedFrame *stated = nullptr);

// The extensions the importer reads, lower case with their dot (".fbx"), in
// alphabetical order.
std::vector<std::string> assimpExtensions();
