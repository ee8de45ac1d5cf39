#include "distribution/x_order.h"

#include <algorithm>
#include <cstddef>

#include "distribution/uniform_cells.h"

namespace {

struct Keyed {
  double x;
  uint32_t index;
};

}  // namespace

std::vector<uint32_t> stableOrderByX(const std::vector<double> &xs) {
  const size_t n = xs.size();
  if (n == 0) return {};
  const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
  const double extent = *hi - *lo;
  // One bucket when every value is equal or the extent overflows.
  const double scale = extent > 0.0 ? static_cast<double>(n) / extent : 0.0;
  // ends[b] counts the values in buckets before b, then, once each value
  // has been put in its place, the end of bucket b.
  std::vector<uint32_t> ends(n, 0);
  for (const double x : xs) {
    const size_t b = uniformCellOf(x, *lo, scale, n);
    if (b + 1 < n) ++ends[b + 1];
  }
  for (size_t b = 1; b < n; ++b) ends[b] += ends[b - 1];
  std::vector<Keyed> keyed(n);
  for (size_t i = 0; i < n; ++i) {
    keyed[ends[uniformCellOf(xs[i], *lo, scale, n)]++] = {xs[i], static_cast<uint32_t>(i)};
  }
  const auto before = [](const Keyed &a, const Keyed &b) {
    return a.x < b.x || (!(b.x < a.x) && a.index < b.index);
  };
  for (size_t b = 0, start = 0; b < n; start = ends[b++]) {
    if (ends[b] - start > 1) std::sort(&keyed[start], &keyed[start] + (ends[b] - start), before);
  }
  std::vector<uint32_t> order(n);
  for (size_t k = 0; k < n; ++k) order[k] = keyed[k].index;
  return order;
}
