// The weight that writers also give as a point colour (glTF COLOR_0, OBJ
// `v x y z r g b`): game engines and Blender read colours where they read no
// named weights, and take them for wind and shading. Grown grass carries one
// weight per point, 0 at the root and rising to the tip.
//
// A point's colour is grey at its value in the first weight map (WGHT, in the
// layer's map order) that has one for it, held to 0..1, so the grass and a ground with
// weights of its own each show theirs; a point that no weight map covers is
// white, which leaves a colour it multiplies unchanged. A layer without
// weight maps has no colours.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"

// The layer's weight maps, in map order; empty: the layer has no colours.
std::vector<const VertexMap *> colourWeights(const Layer &layer);

// The point's grey from those maps.
float weightColour(const std::vector<const VertexMap *> &weights, uint32_t point);

// Per point of the layer, the grey value (dimension 1); empty for a layer without weight maps.
VertexMap weightColours(const Layer &layer);
