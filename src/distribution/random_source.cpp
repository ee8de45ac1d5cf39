/*
 * Steps one shared generator state and scales its 15-bit output to integer or real ranges, so an
 * added or dropped draw shifts every later value.
 */
#include "distribution/random_source.h"

#include <algorithm>
#include <cmath>
#include <ctime>

RandomSource::RandomSource() : state_(static_cast<uint32_t>(std::time(nullptr))) {}

int RandomSource::rawValue() {
  // Unsigned wraparound supplies the modulus 2^32.
  state_ = state_ * 214013u + 2531011u;
  ++drawCount_;
  return static_cast<int>((state_ >> 16) & 0x7FFFu);
}

int32_t RandomSource::randomInt(int32_t a, int32_t b) {
  if (a == b) return a;
  const double lo = std::min(a, b), hi = std::max(a, b);
  const double r = rawValue();
  // For 1 to 100, raw 0 gives 1.5, cut to 1, and raw 32767 gives 100.5, cut to 100.
  return static_cast<int32_t>((r / 32767.0) * (hi - lo) + lo + 0.5);
}

double RandomSource::randomRange(double a, double b) {
  if (a == b) return a;
  const double r = rawValue();
  return std::min(a, b) + (r / 32767.0) * std::fabs(b - a);
}
