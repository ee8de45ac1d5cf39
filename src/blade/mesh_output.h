// Adds one grown blade to the mesh being edited: the outline swept up the
// spine as n points per level and a single tip point, quadrilaterals between
// levels and triangles to the tip, with the surface, the COLR tag "Green", the
// UV map uvMapName and the weight map "SW_thick".
#pragma once

#include "blade/blade_outline.h"
#include "distribution/blade_list.h"
#include "distribution/random_source.h"
#include "settings/grass_settings.h"
#include "swardsmith/host_services.h"

// Call once per placement, right after buildBladeSkeleton, with the template
// collected for the pass (collectBladeTemplate) and the placement's mean
// polygon area. Raises settings.segmentCount to bladeSegmentCount and takes
// the size factor's draw from `random`. Returns false and adds nothing when
// the blade has no sound shape (a size factor or width of 0, or any position
// that would not be finite in single precision, as hostile presets can
// bring); the draws already taken stay taken, so later blades are unchanged.
bool emitBladeMesh(GrassSettings &settings, const MeshEditOp *op, const BladeSpot &spot,
                   const BladeOutline &bladeTemplate, double meanArea, RandomSource &random);
