// Draws one grown blade as lines for the viewport preview: the sweep of the
// two-point edge ring, whatever the outline or template, so the preview shows
// the spine, its bending and the width profile.
#pragma once

#include "distribution/blade_list.h"
#include "distribution/random_source.h"
#include "settings/grass_settings.h"
#include "swardsmith/host_services.h"

// Call once per placement, right after buildBladeSkeleton, with the
// placement's mean polygon area. 3 x N lines: the two edges and the cross
// line of every level. Raises settings.segmentCount to bladeSegmentCount and
// takes the size factor's draw from `random`. Draws nothing when the blade
// has no sound shape (see emitBladeMesh) or a position lies beyond the range
// of single precision.
void drawBladeWireframe(GrassSettings &settings, const LWWireDrawAccess *access,
                        const BladeSpot &spot, double meanArea, RandomSource &random);
