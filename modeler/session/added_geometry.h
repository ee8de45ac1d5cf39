// What a build added to a layer, as a scene of its own (`grow --grass-only`).
#pragma once

#include "scene/scene.h"
#include "session/host_session.h"

// One layer (the source layer's number and name) with the points and
// polygons added after mark, in the order they were added, with their tags,
// surfaces and map values. A polygon that uses an older point brings that
// point along, after the added ones.
Scene addedGeometry(const Scene &scene, int layerIndex, const LayerMark &mark);
