// Reading Wavefront OBJ files into a Scene, through tinyobjloader.
//
// One layer, number 0, named by the first `o`. Every `v` becomes a point with
// its coordinates as written, every face a FACE polygon with its corners in
// the file's order (OBJ lists a face counter-clockwise in its right-handed
// frame, the scene clockwise in its left-handed one: the same corners in the
// same order), never triangulated. A `usemtl` name becomes the surface (SURF
// tag) of the faces that follow. Texture coordinates become the UV map
// "txuv": each point takes the `vt` of its first corner that has one, and a
// corner whose `vt` differs from its point's gets its own value in the
// per-polygon map "txuv". A surface takes its colour (`Kd`) from the material
// libraries that `mtllib` names, read from the file's own directory only (a
// library name with a path in it is passed over; a missing library leaves
// the default colour). Normals, groups and lines are not read. Every polygon
// is read as selected.
//
// Each line is checked before it is used: numbers must be numbers, and face
// corners must refer to vertices and texture coordinates defined above them.
// A fault ends the read with an error naming the file and the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/scene.h"

// Replaces scene with the file's content; on failure scene is left as it was.
bool readObjFile(const std::string &path, Scene &scene, std::string &error);
// The same over text in memory, without material libraries; displayName
// stands for the file in messages.
bool readObjBytes(const uint8_t *data, size_t size, const std::string &displayName, Scene &scene,
                  std::string &error);
