// What every scene a reader accepts must satisfy, whatever bytes it came
// from: every index it holds points into the lists it indexes. A breach stops
// the fuzzer as a crash.
#pragma once

#include <cstdlib>

#include "scene/scene.h"

// With a count of 0 every index fails, so an empty list admits no references.
inline void requireIndex(size_t index, size_t count) {
  if (index >= count) std::abort();
}

inline void requireEqual(size_t actual, size_t expected) {
  if (actual != expected) std::abort();
}

inline void requireTag(const Scene &scene, int32_t tag) {
  // A negative tag other than kNoTag becomes a huge size_t and fails the check.
  if (tag != kNoTag) requireIndex(static_cast<size_t>(tag), scene.tags.size());
}

inline void requireSoundLayer(const Scene &scene, const Layer &layer) {
  for (uint32_t corner : layer.corners) requireIndex(corner, layer.points.size());
  for (const ScenePolygon &polygon : layer.polygons) {
    // The end of a corner range may equal the list's size, hence the + 1: with 8 corners, 4 + 4
    // passes and 5 + 4 aborts. Adding in size_t keeps a large start and count from wrapping in a
    // narrower type.
    requireIndex(size_t{polygon.firstCorner} + polygon.cornerCount, layer.corners.size() + 1);
    requireTag(scene, polygon.surfaceTag);
    requireTag(scene, polygon.partTag);
    requireTag(scene, polygon.colourTag);
  }
  for (const VertexMap &map : layer.vertexMaps) {
    for (uint32_t point : map.entryPoint) requireIndex(point, layer.points.size());
    // Values lie flat, so 3 entries of dimension 2 need exactly 6.
    requireEqual(map.entryValues.size(), map.size() * static_cast<size_t>(map.dimension));
  }
  for (const DiscontinuousMap &map : layer.discontinuousMaps) {
    requireEqual(map.entryValues.size(), map.size() * static_cast<size_t>(map.dimension));
    for (size_t entry = 0; entry < map.size(); ++entry) {
      requireIndex(map.entryPoint[entry], layer.points.size());
      requireIndex(map.entryPolygon[entry], layer.polygons.size());
    }
  }
}

// At least one layer is required, but a layer with nothing in it passes.
inline void requireSoundScene(const Scene &scene) {
  if (scene.layers.empty()) std::abort();
  for (const Layer &layer : scene.layers) requireSoundLayer(scene, layer);
}
