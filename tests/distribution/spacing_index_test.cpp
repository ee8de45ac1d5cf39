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

// Strips one or two cells wide, and grids of odd sizes, must still find
// every root.
TEST(SpacingIndex, StripsAndOddGridsAnswerWhatTheWalkAnswers) {
  RandomSource random;
  const GrassSettings settings = makeDefaultSettings();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const GridBounds shapes[] = {{0.0, 0.0, 4.0, 0.05}, {0.0, 0.0, 0.05, 4.0}, {0.0, 0.0, 1.3, 0.9}};
  for (const GridBounds &bounds : shapes) {
    for (const double cellSize : {0.03, 0.11}) {
      SpacingIndex index(bounds, cellSize, 1 << 12);
      BladeList sorted;
      const double width = bounds.maxX - bounds.minX, depth = bounds.maxZ - bounds.minZ;
      for (int i = 0; i < 200; ++i) {
        const Vector3D root{unit(rng) * width, 0.0, unit(rng) * depth};
        index.add(root);
        insertByX(root, sorted);
      }
      for (int i = 0; i < 400; ++i) {
        const Vector3D p{unit(rng) * width * 1.2 - 0.1 * width, 0.0,
                         unit(rng) * depth * 1.2 - 0.1 * depth};
        for (const double d : {0.01, 0.04, 0.2}) {
          const bool walkAccepts =
              spacingTest(p, 0.0, 0.0, d, settings, 0.0, random, sorted.head());
          ASSERT_EQ(index.hasRootTooClose(p, d), !walkAccepts)
              << "bounds " << bounds.maxX << " x " << bounds.maxZ << ", cell " << cellSize;
        }
      }
    }
  }
}

// Each cell summarises its first two roots coarsely and decides on the
// bounds alone where they are sure. Roots and candidates placed where those
// bounds are tightest: at exactly d and a rounding either side of it along
// every axis (y too), with the grid far from the origin so that p.x - d and
// p.x + d round coarsely, cells of three or more roots, roots outside their
// cell and far off in y.
TEST(SpacingIndex, SummarisedCellsAnswerWhatTheWalkAnswersAtTheirBounds) {
  RandomSource random;
  const GrassSettings settings = makeDefaultSettings();
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Field {
    double offset;  // of the grid's corner, in x and z
    double size;    // of the square field
    double cell;
    double height;  // of the roots' y range
  };
  const Field fields[] = {{0.0, 1.0, 0.05, 0.2}, {1e6, 1.0, 0.05, 0.2},    {-3e9, 40.0, 0.7, 3.0},
                          {5.0, 2.0, 0.1, 5e3},  {1e-3, 1e-4, 7e-6, 1e-5}, {0.0, 1e80, 3e78, 1e79}};
  for (const Field &f : fields) {
    SpacingIndex index({f.offset, f.offset, f.offset + f.size, f.offset + f.size}, f.cell, 1 << 16);
    BladeList sorted;
    std::vector<Vector3D> roots;
    auto add = [&](const Vector3D &root) {
      index.add(root);
      insertByX(root, sorted);
      roots.push_back(root);
    };
    auto inField = [&] {
      return Vector3D{f.offset + unit(rng) * f.size, unit(rng) * f.height,
                      f.offset + unit(rng) * f.size};
    };
    for (int i = 0; i < 150; ++i) add(inField());
    // A crowded cell, a root outside the grid and one far up.
    for (int i = 0; i < 4; ++i) add(roots[5].sum({f.cell * 0.1 * i, 0.0, f.cell * 0.05}));
    add({f.offset - f.size, 0.0, f.offset + f.size * 2});
    add({f.offset + f.size * 0.5, f.height * 1e4, f.offset + f.size * 0.5});

    for (const double d : {f.cell * 0.3, f.cell * 0.8, f.cell * 1.7}) {
      std::vector<Vector3D> candidates;
      for (int i = 0; i < 200; ++i) candidates.push_back(inField());
      for (size_t i = 0; i < roots.size(); i += 3) {
        const Vector3D &q = roots[i];
        for (const double step : {-1.0, 0.0, 1.0}) {
          const double near = d + step * d * 1e-15;
          candidates.push_back({q.x + near, q.y, q.z});
          candidates.push_back({std::nextafter(q.x - d, q.x + step), q.y, q.z});
          candidates.push_back({q.x, q.y + near, q.z});
          candidates.push_back({q.x, q.y, q.z - near});
          candidates.push_back({q.x + near * 0.6, q.y + step * d * 1e-9, q.z + near * 0.8});
        }
      }
      for (const Vector3D &p : candidates) {
        const bool walkAccepts = spacingTest(p, 0.0, 0.0, d, settings, 0.0, random, sorted.head());
        ASSERT_EQ(index.hasRootTooClose(p, d), !walkAccepts)
            << "offset " << f.offset << " cell " << f.cell << " d " << d << " at " << p.x << " "
            << p.y << " " << p.z;
      }
    }
  }
}

// Placement works a query out for a candidate before the roots that come
// first are added, the very first root among them, and asks it afterwards.
TEST(SpacingIndex, AQueryWorkedOutBeforeRootsAreAddedAnswersForThemToo) {
  RandomSource random;
  const GrassSettings settings = makeDefaultSettings();
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double lift = 500.0;  // the first root far above y = 0
  SpacingIndex index({0.0, 0.0, 1.0, 1.0}, 0.05, 1 << 12);
  BladeList sorted;
  std::vector<SpacingIndex::Query> early;
  for (int i = 0; i < 300; ++i) {
    const Vector3D p{unit(rng), lift + unit(rng) * 0.01, unit(rng)};
    early.push_back(index.queryAt(p, 0.04));
    if (i % 3 == 0) {
      index.add(p);
      insertByX(p, sorted);
    }
  }
  for (const SpacingIndex::Query &query : early) {
    const bool walkAccepts = spacingTest(query.point(), 0.0, 0.0, query.spacing(), settings, 0.0,
                                         random, sorted.head());
    ASSERT_EQ(index.hasRootTooClose(query), !walkAccepts);
  }
}

TEST(SpacingIndex, AnEmptyIndexRejectsNothing) {
  const SpacingIndex index({0, 0, 0, 0}, 1.0, 1);
  EXPECT_FALSE(index.hasRootTooClose({0, 0, 0}, std::numeric_limits<double>::infinity()));
}

}  // namespace
