// The make pass's blade loop: every placed blade grown, shaped and added to
// the mesh, in list order, with one progress step before each blade. Two
// ways run it. The plain loop does everything blade by blade on the calling
// thread. The threaded one shapes blades on worker threads ahead of the host
// calls and hands them to the host in the same order: each blade takes the
// same fixed number of draws (bladeDrawCount), so its random state follows
// from the state before the first blade, and the host receives exactly the
// calls the plain loop makes.
#pragma once

#include <cstdint>

#include "blade/blade_outline.h"
#include "distribution/blade_list.h"
#include "distribution/random_source.h"
#include "settings/grass_settings.h"
#include "swardsmith/host_services.h"

// Stepped once before every blade, placed or not (true: the user cancelled;
// no further blade is started).
struct BladeSteps {
  void *context = nullptr;
  bool (*cancelledAtStep)(void *context) = nullptr;
};

// What the loop works on. settings.grassCount steps are taken even when the
// list holds fewer blades; settings.segmentCount is raised to
// bladeSegmentCount with the first blade, as emitBladeMesh does.
struct BladeBuild {
  GrassSettings &settings;
  const MeshEditOp &op;
  const BladeList &blades;  // the placed list, sorted by x
  const BladeOutline &bladeTemplate;
  double meanArea;
  RandomSource &random;
  BladeSteps steps;
};

// Returns the blades left out of the mesh (no sound shape).
int32_t buildBladesInOrder(const BladeBuild &build);

// The same calls, draws and result as buildBladesInOrder, with the shaping on
// up to `threads` worker threads (fewer for blades so large that the ones in
// flight would take too much memory). Runs the plain loop itself for one
// thread, a template from the background, too few blades to share, threads
// it cannot start, or too little memory left for the blades in flight.
// A failure on a worker (out of memory) stops the loop after the blades
// already added and is rethrown here.
int32_t buildBladesOnThreads(const BladeBuild &build, int32_t threads);
