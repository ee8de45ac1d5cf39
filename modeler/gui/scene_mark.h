// Undoing a "Make grass". A build only appends to the scene: points,
// polygons and their corners to the foreground layer, values and maps to its
// vertex maps, tags and surfaces to the scene. So where the scene stood
// before is a handful of counts, and undoing cuts everything back to them,
// with no copy of the scene kept aside.
#pragma once

#include <cstddef>

#include "scene/scene.h"

struct SceneMark {
  int layerIndex = -1;  // the foreground layer, an index into scene.layers
  size_t points = 0;
  size_t polygons = 0;
  size_t vertexMaps = 0;
  size_t discontinuousMaps = 0;
  size_t tags = 0;
  size_t surfaces = 0;
};

SceneMark markScene(const Scene &scene, int layerIndex);

// True when the layer holds more points or polygons than at the mark.
bool sceneGrewSince(const Scene &scene, const SceneMark &mark);

// Removes what was appended since the mark: the layer's later points and
// polygons, every map value of a later point or polygon, the later maps,
// tags and surfaces. False (changing nothing) when the scene holds less
// than the mark, so the mark cannot belong to it.
bool cutBackToMark(Scene &scene, const SceneMark &mark);
