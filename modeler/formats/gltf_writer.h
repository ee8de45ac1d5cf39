// glTF 2.0 output of a scene, for tools outside the host's own pipeline
// (Blender, game engines, the web).
//
// Layout of the file:
// - one node and one mesh per layer that has FACE polygons, named after the
//   layer ("Layer N" when it has no name); positions stay in scene
//   coordinates (Y up, no axis flip) and every polygon keeps its corner order,
//   so glTF's counter-clockwise front faces are the host's visible side;
// - one primitive per surface, polygons split into the fan (v0,v1,v2),
//   (v0,v2,v3), ...; polygons of other types (curves, patches) and with fewer
//   than three corners are left out;
// - one material per surface, named after it, base colour from the surface
//   colour, not metallic; double-sided when the polygons it covers leave an
//   edge open (open blades, a ground sheet), so their backs do not vanish;
// - attributes POSITION (with min/max), NORMAL (smooth per point, see
//   point_normals.h), TEXCOORD_0.. from the layer's UV maps in map order (only
//   those that reach the primitive), COLOR_0 as the grey of the point's weight
//   (see weight_colour.h), and every weight map as a custom scalar attribute
//   named after it ("SW_thick" as _SW_THICK), and the blade roots as _ROOT
//   (see blade_attributes.h). A corner with a per-polygon
//   value (a closing polygon's own UV) gets its own vertex; corners of one
//   point with equal values share it.
// - texture v is written as 1 - v: glTF counts v down from the top of the
//   image, the host up from the bottom, so importers show the same layout.
//
// A ".glb" name (any case) gives the binary container; any other name gives
// JSON with the buffer embedded as base64, so the file is complete by itself.
//
// The buffer is never held whole: its bytes are encoded from the scene as they
// are written (a .glb's in blocks on the writer threads, see
// writer_threads.h), so a field of millions of blades takes little more
// memory than the scene itself.
#pragma once

#include <string>

#include "scene/scene.h"

// Writes the scene to path atomically: an existing file is replaced only by a
// complete one. On failure returns false with a message naming the file.
bool writeGltfFile(const std::string &path, const Scene &scene, std::string &error);
