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
// Limits of the format, reported as errors before anything is written: at
// most 16777216 points and polygons per layer (24-bit indices), 1023 corners
// per polygon, 65536 tags, layer numbers 0 to 65535, and 4 GiB per file.
#pragma once

#include <string>

#include "scene/scene.h"

// Writes through a temporary file, so an existing file at path survives any failure.
bool writeLwo2File(const std::string &path, const Scene &scene, std::string &error);
