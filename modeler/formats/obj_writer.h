// Writing a Scene as a Wavefront OBJ file.
//
// Per layer: `o` with the layer's name, a `v` per point with its coordinates
// unchanged, the texture coordinates, then the layer's FACE polygons of three
// or more corners as `f` lines in stored order, each corner in stored order,
// with `usemtl` wherever the surface changes. Curves, patches and smaller
// polygons have no place in OBJ and are left out, as the file's header says.
//
// Texture coordinates: each corner takes its UV from the first UV map (TXUV,
// in the layer's map order) that covers it, through the map's per-polygon
// value when the corner has one, else the point's value. Every point with a
// UV gets one `vt` that its corners share; a corner whose per-polygon UV
// differs from its point's gets a `vt` of its own, so closing polygons keep
// their seams. Weight maps and other maps have no place in OBJ.
//
// A non-finite coordinate or UV makes the write fail rather than produce a
// file that no reader accepts.
#pragma once

#include <string>

#include "scene/scene.h"

// Writes through a temporary file, so an existing file at path survives any failure.
bool writeObjFile(const std::string &path, const Scene &scene, std::string &error);
