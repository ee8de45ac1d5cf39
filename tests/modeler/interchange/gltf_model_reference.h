// What the glTF writer's plain path (the whole document in memory, written
// by tinygltf) makes of a scene: the bytes of a .glb, or of a .gltf with its
// buffer embedded.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"

std::vector<uint8_t> referenceGltfBytes(const Scene &scene, bool binary);
