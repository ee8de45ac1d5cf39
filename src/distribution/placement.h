// Placement of blade roots over the captured source polygons. Each blade
// stands on a polygon picked uniformly by index, at a point drawn on it;
// spacing between roots is enforced by rejection, the required spacing
// shrinking with every rejected candidate until the last one is taken
// untested. Every random draw comes from moduleState().randomSource in a
// fixed order, so a seeded run is reproducible point for point.
#pragma once

#include <cstdint>

#include "distribution/blade_list.h"
#include "geometry/vector3d.h"
#include "host/density_map_list.h"
#include "swardsmith/host_services.h"
#include "settings/grass_settings.h"

// The most memory one placement run's blades may take. A preset can ask for
// far more blades or segments than any panel allows (the panel's largest
// run takes under 20 MB); a run beyond this places nothing at all rather
// than exhaust memory or fail part way.
inline constexpr int64_t kPlacementMemoryLimit = int64_t{1} << 30;

// Whether placing settings.grassCount blades of settings.segmentCount
// segments stays within kPlacementMemoryLimit; a count of 0 or less does.
bool placementFitsMemory(const GrassSettings &settings);

// Releases the list, places settings.grassCount blades (fewer when the user
// cancels in the monitor "Please wait" / "Randomising positions..."), leaves
// them in `list` sorted by root x and returns its head. Reads the capture
// store, writes moduleState().meanPolygonArea. monitorFuncs and densityMaps
// may be null. With no captured polygon, or when the run would not fit
// placementFitsMemory, it places nothing.
BladeSpot *placeBlades(const LWMonitorFuncs *monitorFuncs, const GrassSettings &settings,
                       const DensityMapList *densityMaps, BladeList &list);

// The same placement with the spacing test walking the x-sorted list and each
// root inserted by walking it again: quadratic, kept as the reference that
// placeBlades must equal node for node and draw for draw.
BladeSpot *placeBladesReference(const LWMonitorFuncs *monitorFuncs, const GrassSettings &settings,
                                const DensityMapList *densityMaps, BladeList &list);

// Whether a candidate root at `point` on a polygon of `area`, with density
// weight `weight`, keeps `spacing` from every root in the x-sorted list from
// `head`. The polygon size and the density map scale the spacing; with a
// density map chosen it may take one draw (the lottery).
bool spacingTest(const Vector3D &point, double area, double weight, double spacing,
                 const GrassSettings &settings, const BladeSpot *head);

// Links a new node at `point` into the list in x order, after every node of
// equal x, and returns it.
BladeSpot *insertByX(const Vector3D &point, BladeList &list);

// The mean value of the polygon's vertices in weight map `name`, summed in
// single precision; vertices without a value count as 0. 1 when the list has
// no maps or no name is given, 0 when the host knows no such polygon or the
// polygon has no vertices.
double densityWeight(const DensityMapList &list, LWPolID polygon, const char *name);
