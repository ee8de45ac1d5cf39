// Writing a Scene as a Wavefront OBJ file.
//
// Per layer: `o` with the layer's name, a `v` per point with its coordinates
// unchanged (and, in a layer with weight maps, its weight as a grey colour,
// `v x y z r g b`, see weight_colour.h), the texture coordinates, then the layer's FACE polygons of three
// or more corners as `f` lines in stored order, each corner in stored order,
// with `usemtl` wherever the surface changes. Curves, patches and smaller
// polygons have no place in OBJ and are left out, as the file's header says.
//
// Texture coordinates: each corner takes its UV from the first UV map (TXUV,
// in the layer's map order) that covers it, through the map's per-polygon
// value when the corner has one, else the point's value. Every point with a
// UV gets one `vt` that its corners share; a corner whose per-polygon UV
// differs from its point's gets a `vt` of its own, so closing polygons keep
// their seams. Normals (see point_normals.h): a `vn` per point that its
// polygons share, and one per corner where a point's polygons face back to
// back; every corner of a face names its normal (`v/vt/vn` or `v//vn`).
// Weight maps and other maps have no place in OBJ.
//
// Surface colours go to a material library beside the file, named after it
// with ".mtl" (blanks as '_'), one `newmtl` with `Kd` for every surface that
// a written polygon uses ("Default" for polygons without one); the OBJ names
// it in `mtllib`. The library is written first; when the OBJ then fails, a
// library that was not there before is removed again.
//
// A non-finite coordinate or UV makes the write fail rather than produce a
// file that no reader accepts.
#pragma once

#include <string>

#include "scene/scene.h"

// Writes through temporary files, so existing files at path and beside it survive any failure
// of their own write.
bool writeObjFile(const std::string &path, const Scene &scene, std::string &error);
