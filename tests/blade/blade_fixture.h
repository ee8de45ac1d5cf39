// Blades made by hand as placement makes them, over a recording host, for the
// blade construction tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "blade/blade_model.h"
#include "blade/blade_outline.h"
#include "blade/mesh_output.h"
#include "distribution/blade_list.h"
#include "distribution/random_source.h"
#include "settings/grass_settings.h"
#include "support/recording_host.h"

// Placement's start: segments[0] tilted by the crook k towards azimuth u,
// turns[0] = k, turnCarry = k / 2, every other entry zero.
inline std::unique_ptr<BladeSpot> makePlacedSpot(const GrassSettings &settings, double crook,
                                                 double azimuth) {
  auto spot = std::make_unique<BladeSpot>();
  const size_t entries = static_cast<size_t>(bladeSegmentCount(settings)) + 1;
  spot->segments = std::make_unique<Vector3D[]>(entries);
  spot->turns = std::make_unique<double[]>(entries);
  spot->segments[0] = Vector3D{0.0, 1.0, 0.0}.rotateZ(crook).rotateY(azimuth);
  spot->turns[0] = crook;
  spot->turnCarry = crook / 2.0;
  return spot;
}

// The blade-to-scene map written out plainly: spin about Y, tilt about Z,
// heading about Y, then the root added. BladeTransform must give its doubles.
inline Vector3D plainBladeToWorld(const Vector3D &p, const BladeSpot &spot) {
  return p.rotateY(spot.spin).rotateZ(spot.tilt).rotateY(spot.heading).sum(spot.position);
}

class BladeTest : public ::testing::Test {
 protected:
  void SetUp() override { settings = makeDefaultSettings(); }

  // A spot placed with the settings' crook and a fixed azimuth, at a fixed
  // root with fixed angles.
  std::unique_ptr<BladeSpot> placedSpot() {
    auto spot = makePlacedSpot(settings, settings.crook, 0.7);
    spot->position = {1.5, -0.25, 3.0};
    spot->heading = 0.4;
    spot->tilt = 0.3;
    spot->spin = -1.1;
    spot->polygonArea = 1.0;
    return spot;
  }

  std::unique_ptr<BladeSpot> grownSpot() {
    auto spot = placedSpot();
    buildBladeSkeleton(settings, *spot, random);
    return spot;
  }

  uint64_t draws() const { return random.drawCount(); }

  // The blade's mesh as a make pass adds it, with the template collected from op.
  bool emitMesh(const MeshEditOp *op, const BladeSpot &spot) {
    return emitBladeMesh(settings, op, spot, collectBladeTemplate(op), meanArea, random);
  }

  RecordingHost host;
  GrassSettings settings{};
  RandomSource random{4242};
  double meanArea = 1.0;
};
