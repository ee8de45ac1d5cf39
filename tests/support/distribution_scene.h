// Scenes for the placement tests and benchmarks: polygons added to a
// recording host and captured into the source polygon store the way a build
// captures them, and random sources primed to give a chosen raw value next.
#pragma once

#include <string>
#include <vector>

#include "distribution/blade_list.h"
#include "distribution/placement.h"
#include "distribution/random_source.h"
#include "geometry/source_polygons.h"
#include "geometry/vector3d.h"
#include "host/density_map_list.h"
#include "support/recording_host.h"

// Adds the corners as new scene points and one selected FACE polygon over them.
int addScenePolygon(RecordingHost &host, const std::vector<Vector3D> &corners);

// The capture pass: count, allocate, capture, total area. Leaves the host's
// recordings cleared, so a test sees only what placement did.
CaptureStore captureScene(RecordingHost &host);

// Placement as the build driver runs it: under the host's monitor service
// (none when null), with the weights of the map that settings.densityMapIndex
// chooses from `maps` (none when null). The blades replace what `list` held;
// returns the placement's mean polygon area.
using PlaceFunction = Placement (*)(const CaptureStore &, const GrassSettings &, RandomSource &,
                                    const DensityWeights *, Progress);
double placeInto(PlaceFunction place, const CaptureStore &store, const LWMonitorFuncs *monitor,
                 const GrassSettings &settings, RandomSource &random, const DensityMapList *maps,
                 BladeList &list);

// A generator whose next draw gives `raw` (0 to 32767).
RandomSource randomSourceBeforeRaw(int raw);

// The nodes of a list from its head, in list order.
std::vector<const BladeSpot *> listNodes(const BladeSpot *head);

// Empty when the two lists hold the same spots bit for bit, node for node
// (arrays of `entries` values each); otherwise what first differs.
std::string listDifference(const BladeSpot *a, const BladeSpot *b, int entries);
