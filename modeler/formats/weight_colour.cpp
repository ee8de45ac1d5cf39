/*
 * Turns a layer's weight maps into one grey per point, the first map in order that has a value for
 * the point deciding it.
 */
#include "formats/weight_colour.h"

// The pointers point into layer.vertexMaps, so they last only until that list is changed or the
// layer goes away.
std::vector<const VertexMap *> colourWeights(const Layer &layer) {
  std::vector<const VertexMap *> weights;
  for (const VertexMap &map : layer.vertexMaps) {
    if (map.type == LWVMAP_WGHT && map.dimension >= 1) weights.push_back(&map);
  }
  return weights;
}

float weightColour(const std::vector<const VertexMap *> &weights, uint32_t point) {
  for (const VertexMap *map : weights) {
    if (const float *value = map->find(point)) {
      // Colours run from 0 to 1; a weight outside (or not a number) is held to them.
      return *value > 1.0f ? 1.0f : (*value >= 0.0f ? *value : 0.0f);
    }
  }
  return 1.0f;
}

VertexMap weightColours(const Layer &layer) {
  VertexMap colours;
  colours.type = LWVMAP_WGHT;
  colours.name = "colour";
  colours.dimension = 1;
  const std::vector<const VertexMap *> weights = colourWeights(layer);
  // Without this return, weightColour would give 1 for each point and the layer would turn white.
  if (weights.empty()) return colours;
  colours.entryValues.reserve(layer.points.size());
  for (uint32_t point = 0; point < layer.points.size(); ++point) {
    const float grey = weightColour(weights, point);
    colours.set(point, &grey);
  }
  return colours;
}
