// Per-blade values for shading and animation (`grow --blade-attributes`):
// every point of a blade gets, as vertex maps of the layer,
// - "blade_id" (WGHT): the blade's index, 0, 1, 2, ... in the order the
//   blades were made (exact up to 16777216 blades, as the maps hold floats);
// - "blade_random" (WGHT): a value in [0, 1) of that blade alone, the same
//   for the same index on every machine, for colour or size variation;
// - "blade_root" (type ROOT, dimension 3): the blade's root, the centre of
//   its root ring, as a pivot for wind (bend each point about it by an angle
//   that grows with the root-to-tip weight).
// glTF carries them as _BLADE_ID, _BLADE_RANDOM and _ROOT; LWO2 as the maps
// themselves. The random value is drawn from the blade index here, in the
// host: the grass itself, and the module's own random draws, are unchanged.
//
// A blade is a connected piece of the polygons from firstPolygon on, over the
// points from firstPoint on (what a build added); no two
// blades share a point. Its root ring is the points it adds before the first
// point of its first polygon (the tool adds a blade's root ring, then the
// next level, then the polygons between them); a blade that does not follow
// that order takes its first point as its root.
#pragma once

#include <cstddef>

#include "scene/scene.h"

inline constexpr LWID kBladeRootMapType = LWID_('R', 'O', 'O', 'T');

// Adds the maps to the points from firstPoint on.
void addBladeAttributes(Layer &layer, size_t firstPoint, size_t firstPolygon);

// The blade's random value in [0, 1), a pure function of its index.
float bladeRandom(uint64_t bladeIndex);
