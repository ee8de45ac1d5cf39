#include "distribution/random_source.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;

}  // namespace

RandomSource::RandomSource() : state_(static_cast<uint32_t>(std::time(nullptr))) {}

int RandomSource::rawValue() {
  state_ = state_ * kMultiplier + kIncrement;
  ++drawCount_;
  return static_cast<int>((state_ >> 16) & 0x7FFFu);
}

void RandomSource::jumpAhead(uint64_t n) {
  drawCount_ += n;
  // Composes the step x -> a x + c with itself by squaring: after each
  // round (a, c) is the step of 2^k draws, applied where n has bit k.
  uint32_t a = kMultiplier, c = kIncrement;
  for (; n != 0; n >>= 1) {
    if (n & 1u) state_ = state_ * a + c;
    c = c * a + c;
    a = a * a;
  }
}

int32_t RandomSource::randomInt(int32_t a, int32_t b) {
  if (a == b) return a;
  const double lo = std::min(a, b), hi = std::max(a, b);
  const double r = rawValue();
  // For 1 to 100, raw 0 gives 1.5, cut to 1, and raw 32767 gives 100.5, cut to 100.
  return static_cast<int32_t>((r / 32767.0) * (hi - lo) + lo + 0.5);
}

double RandomSource::randomRange(double a, double b) {
  if (!rangeTakesDraw(a, b)) return a;
  const double r = rawValue();
  return std::min(a, b) + (r / 32767.0) * std::fabs(b - a);
}
