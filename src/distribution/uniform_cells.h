// Values along one axis spread over a row of equal cells, as the spacing
// index's grid and the x order's buckets spread them.
#pragma once

#include <cstddef>

// The cell of v in a row of `cells` cells from `origin`, each 1 / inverseWidth
// wide; values before the row (and NaN) fall into the first cell, values past
// it into the last. Monotone in v: a value between two others falls into a
// cell between theirs, which is what lets a window of values become a window
// of cells and a bucket's values lie between its neighbours'.
inline size_t uniformCellOf(double v, double origin, double inverseWidth, size_t cells) {
  const double t = (v - origin) * inverseWidth;
  if (!(t > 0.0)) return 0;
  if (t >= static_cast<double>(cells)) return cells - 1;
  return static_cast<size_t>(t);
}
