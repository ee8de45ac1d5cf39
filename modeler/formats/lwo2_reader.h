// Reading LWO2 object files (IFF chunks, big-endian) into a Scene.
//
// Kept: TAGS; LAYR; PNTS; POLS of every type (FACE, CURV, PTCH, ... each
// polygon keeps its type); PTAG of types SURF, PART and COLR; VMAP of every
// type; VMAD; SURF names with their plain colour (COLR). Every other chunk,
// sub-chunk and PTAG type is skipped. Points and polygons before the first
// LAYR, or in a file without one, go to an implicit layer 0.
//
// Every LAYR starts a layer of its own, with the parent its chunk names. A
// layer that was too big for one LWO2 layer, and that our writer split into
// consecutive layers ("Ground", "Ground (2)", ... with the first as parent),
// therefore reads back as those layers, each within the format's limits.
//
// PTAG and VMAD polygon indices count within the most recent POLS chunk of
// their layer, so a layer may hold several POLS chunks, each followed by the
// tags and per-polygon values of its own polygons.
//
// Nothing in the file is trusted: every count and index is checked against the
// bytes and the lists at hand, storage grows only with what the file really
// holds, and a fault ends the read with an error that names the file, the
// chunk and its byte offset. A point with a coordinate that is NaN or
// infinite is refused, naming its index and offset; map values are read as
// stored. Every polygon is read as selected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/scene.h"

// Replaces scene with the file's content; on failure scene is left as it was.
bool readLwo2File(const std::string &path, Scene &scene, std::string &error);
// The same over bytes in memory; displayName stands for the file in messages.
bool readLwo2Bytes(const uint8_t *data, size_t size, const std::string &displayName, Scene &scene,
                   std::string &error);
