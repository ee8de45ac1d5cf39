// Writing a Scene as an LWO2 object file that our reader, and the modelling
// tools artists use, load back with every layer, map and tag.
//
// Chunk order: TAGS; per layer LAYR, PNTS, BBOX, the VMAPs, then the polygons
// in runs; then one SURF (name and plain colour) for every surface in the
// scene and every tag used as a polygon's surface. Polygons are written in the
// order stored: each run of consecutive polygons of one type (FACE, CURV,
// PTCH, ...) is one POLS chunk, followed by its PTAG chunks (SURF, PART, COLR)
// and its VMAD chunks, whose polygon indices count within that run. Reading
// the file back therefore gives every polygon its old index, whether or not
// the types are mixed. Per-polygon maps without values are written as empty
// VMAD chunks after the VMAPs so that their names survive.
//
// A layer holds at most 16777216 points and 16777216 polygons (indices are 24
// bits). A bigger layer is written as several consecutive LAYR chunks, each
// with whole polygons in their order and the points they use, indexed anew,
// with those points' map values (listed point by point) and those polygons'
// tags and per-polygon values; a point that polygons on both sides of a cut use is written in both
// parts. The first part keeps the layer's number, name and parent; each
// continuation is named after it ("Ground (2)", "Ground (3)", ...), takes the
// next layer number above every number in the scene, and has the layer as its
// parent. Points that no polygon uses come last. Reading such a file gives
// these parts back as layers of their own.
//
// Other limits of the format, reported as errors that leave no file behind:
// 1023 corners per polygon, 65536 tags, layer numbers 0 to 65535 (for the
// continuations too), and 4 GiB per file.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene.h"

// Writes through a temporary file, so an existing file at path survives any failure.
bool writeLwo2File(const std::string &path, const Scene &scene, std::string &error);

// The same with layers split at layerLimit points or polygons instead of the
// format's 16777216, so that tests can split small layers.
bool writeLwo2FileWithLayerLimit(const std::string &path, const Scene &scene, uint32_t layerLimit,
                                 std::string &error);
