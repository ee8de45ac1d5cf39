// The order in which placed roots are linked: ascending x, equal x in the
// order the roots were placed, as inserting each into an x-sorted list after
// its equals leaves them.
#pragma once

#include <cstdint>
#include <vector>

// Positions into xs (every value finite) in ascending x; equal values, -0
// and +0 among them, keep their index order. The values are first spread
// over as many buckets as there are values by a map monotone in x, so values
// spread over a range take linear time; each bucket is then sorted on its own.
std::vector<uint32_t> stableOrderByX(const std::vector<double> &xs);
