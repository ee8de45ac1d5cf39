#include "distribution/spacing_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "distribution/placement.h"

namespace {

// The index must answer what the walk of the x-sorted list answers, for
// every spacing, including the ones where either could go wrong: ties at
// exactly d, cell borders, roots outside the bounds, spacings of 0, below 0,
// NaN, infinite, tinier than a squared distance can hold, larger than the
// scene.
TEST(SpacingIndex, AnswersWhatTheSortedListWalkAnswers) {
  RandomSource random;
  const GrassSettings settings = makeDefaultSettings();  // no density map, no size flag
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double spacings[] = {0.0,   -0.05, nan,   inf,  1e-200, 1e-151, 1e-149, 1e-3,
                             0.013, 0.05,  0.1,   0.31, 5.0,    1e149,  1e151,  1e300};
  for (double cellSize : {0.1, 0.05, 0.0, 0.37}) {
    SpacingIndex index({0.0, 0.0, 1.0, 1.0}, cellSize, 4096);
    BladeList sorted;
    std::vector<Vector3D> roots;
    auto add = [&](const Vector3D &root) {
      index.add(root);
      insertByX(root, sorted);
      roots.push_back(root);
    };
    for (int i = 0; i < 300; ++i) add({unit(rng), unit(rng) * 0.2, unit(rng)});
    for (int i = 0; i <= 10; ++i) add({i * 0.1, 0.0, (10 - i) * 0.1});  // on cell borders
    add({-0.5, 0.0, 0.5});                                              // outside the bounds
    add({0.5, 0.0, 1.7});
    add(roots[7]);  // a duplicate

    std::vector<Vector3D> candidates;
    for (int i = 0; i < 300; ++i) candidates.push_back({unit(rng) * 1.4 - 0.2, 0.0, unit(rng) * 1.4 - 0.2});
    for (const double d : spacings) {
      std::vector<Vector3D> ties = candidates;
      if (std::isfinite(d)) {
        for (int i = 0; i < 40; ++i) {
          const Vector3D &q = roots[static_cast<size_t>(i * 7)];
          ties.push_back({q.x + d, q.y, q.z});  // distance exactly d: examined, passes
          ties.push_back({q.x - d, q.y, q.z});
          ties.push_back({q.x, q.y, q.z + d});
          ties.push_back(q);
        }
      }
      for (const Vector3D &p : ties) {
        const bool walkAccepts = spacingTest(p, 0.0, 0.0, d, settings, 0.0, random, sorted.head());
        ASSERT_EQ(index.hasRootTooClose(p, d), !walkAccepts)
            << "cell " << cellSize << " d " << d << " at " << p.x << " " << p.z;
      }
    }
  }
}

// Where squared distances are subnormal their rounding is coarse: a root
// farther than d along z can still measure nearer than d, and the walk then
// rejects on it. The index must look that far beyond the z window.
TEST(SpacingIndex, ARootJustOutsideTheZWindowStillRejectsWhereSquaresAreSubnormal) {
  RandomSource random;
  const GrassSettings settings = makeDefaultSettings();
  const double d = 1.001e-160;
  const Vector3D root{0, 0, 1.00101001e-160}, candidate{0, 0, 0};
  ASSERT_GT(candidate.z + d, candidate.z) << "the window's end is a value of its own";
  ASSERT_LT(candidate.z + d, root.z);
  ASSERT_LT(candidate.distanceTo(root), d);
  BladeList sorted;
  insertByX(root, sorted);
  ASSERT_FALSE(spacingTest(candidate, 0.0, 0.0, d, settings, 0.0, random, sorted.head()));
  // A cell border between the window's end and the root.
  SpacingIndex index({-1e-160, 1.005e-163, 1e-160, 2e-160}, 1e-162, 1 << 20);
  index.add(root);
  EXPECT_TRUE(index.hasRootTooClose(candidate, d));
}

TEST(SpacingIndex, AnEmptyIndexRejectsNothing) {
  const SpacingIndex index({0, 0, 0, 0}, 1.0, 1);
  EXPECT_FALSE(index.hasRootTooClose({0, 0, 0}, std::numeric_limits<double>::infinity()));
}

}  // namespace
