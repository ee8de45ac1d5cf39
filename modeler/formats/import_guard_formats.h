// The per-format checks behind importerHazard; each returns "" or the problem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/import_guard.h"

std::string glbHazard(const ImportSource &source);
// json is a whole .gltf, or a .glb's JSON chunk beside a binary chunk of
// binaryChunkSize bytes.
std::string gltfJsonHazard(std::string_view json, uint64_t binaryChunkSize,
                           const ImportSource &source);
std::string plyHazard(const uint8_t *data, size_t size);
std::string stlHazard(const uint8_t *data, size_t size);
std::string offHazard(const uint8_t *data, size_t size);
