// The edit state out of memory: its callbacks answer as for a refused
// element and remember, instead of throwing into the tool; room for a build
// that cannot be had is reported, not ignored. The allocations fail for real
// under a capped address space, in a child process of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "scene/edit_state.h"
#include "support/address_space_cap.h"

namespace {

// Adds points until one is refused; exits 0 when that happened without a
// throw, was remembered, and every later addition is refused too.
[[noreturn]] void addUntilRefused() {
  Scene scene;
  scene.layers.emplace_back().number = 1;
  MeshEditState edit(scene, scene.layers[0], nullptr);
  MeshEditOp &op = *edit.op();
  if (!capAddressSpace(uint64_t{64} << 20)) std::_Exit(3);
  const double position[3] = {0, 0, 0};
  LWPntID first = op.addPoint(op.state, position);
  LWPntID last = first;
  while (last) last = op.addPoint(op.state, position);
  const float weight = 1.0f;
  const bool refusedAfter = !op.addPoint(op.state, position) &&
                            !op.addFace(op.state, "grass", 1, &first) &&
                            op.pntVMap(op.state, first, LWVMAP_WGHT, "w", 1, &weight) != EDERR_NONE;
  std::_Exit(edit.outOfMemory() && refusedAfter ? 0 : 1);
}

[[noreturn]] void reserveBeyondMemory() {
  Scene scene;
  scene.layers.emplace_back().number = 1;
  MeshEditState edit(scene, scene.layers[0], nullptr);
  MeshEditOp &op = *edit.op();
  edit.markGrowth();
  const double position[3] = {0, 0, 0};
  for (int i = 0; i < 100; ++i) op.addPoint(op.state, position);
  if (!capAddressSpace(uint64_t{64} << 20)) std::_Exit(3);
  const bool refused = !edit.reserveRepeats(1e7);  // 1e9 more points: 24 GB
  const bool fits = edit.reserveRepeats(10);
  std::_Exit(refused && fits && scene.layers[0].points.size() == 100 ? 0 : 1);
}

TEST(EditStateMemory, RunningOutIsRememberedAndNeverThrown) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(addUntilRefused(), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(reserveBeyondMemory(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
