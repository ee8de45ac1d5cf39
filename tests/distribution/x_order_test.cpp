// The bucketed x order against the plain one: a stable sort of the indices
// by x.
#include "distribution/x_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// The reference answer. The indices start in ascending order and the sort is stable, so equal x
// values keep that order: xs {1, 0, 1} gives {1, 0, 2}.
std::vector<uint32_t> stableSortedByX(const std::vector<double> &xs) {
  std::vector<uint32_t> order(xs.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return xs[a] < xs[b]; });
  return order;
}

struct Case {
  std::string name;
  std::vector<double> xs;
};

// Each entry strains the split into buckets differently. Since -0.0 < 0.0 is false, the signed
// zeros must stay in index order. The extent from -max to max overflows to infinity, and that of
// the subnormal entry is just two steps of the smallest double.
std::vector<Case> cases() {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double most = std::numeric_limits<double>::max();
  const double tiniest = std::numeric_limits<double>::denorm_min();
  std::vector<Case> all = {{"empty", {}},
                           {"one", {3.5}},
                           {"signed zeros tie", {0.0, -0.0, 0.0, -0.0, -1.0, 1.0}},
                           {"all equal", std::vector<double>(500, 2.25)},
                           {"overflowing extent", {most, -most, 0.0, most, -most, 1.0}},
                           {"subnormal extent", {tiniest, 0.0, 2 * tiniest, tiniest, 0.0}}};
  Case spread{"spread", {}}, ties{"few values", {}}, outlier{"one far outlier", {}};
  for (int i = 0; i < 5000; ++i) {
    spread.xs.push_back(unit(rng) * 40.0);
    // The cast truncates towards zero, so the values are the seven multiples of 0.5 from -1.5 to
    // 1.5, and 5000 entries tie heavily.
    ties.xs.push_back(static_cast<double>(static_cast<int>(unit(rng) * 4.0)) * 0.5);
    outlier.xs.push_back(unit(rng) * 1e-3);
  }
  // This stretches the extent to about 1e9 while the other values lie within 0.002 of each other,
  // so buckets of equal width would put them all together.
  outlier.xs[77] = 1e9;
  all.push_back(spread);
  all.push_back(ties);
  all.push_back(outlier);
  return all;
}

TEST(XOrder, EqualsTheStableSortByX) {
  for (const Case &c : cases()) {
    EXPECT_EQ(stableOrderByX(c.xs), stableSortedByX(c.xs)) << c.name;
  }
}

}  // namespace
