// The one random source: a 32-bit linear congruential generator. A range
// whose two ends are equal returns that end and takes no draw, which is part
// of what makes a seeded layout reproducible.
#pragma once

#include <cstdint>

class RandomSource {
 public:
  // Seeded from the calendar clock in whole seconds.
  RandomSource();
  explicit RandomSource(uint32_t seed) : state_(seed) {}

  void reseed(int32_t seed) { state_ = static_cast<uint32_t>(seed); }
  // One draw: bits 16 to 30 of the next state, 0 to 32767.
  int rawValue();
  // Between a and b inclusive, rounded to nearest; the ends are half as likely.
  int32_t randomInt(int32_t a, int32_t b);
  // min(a, b) + r / 32767 * |b - a|.
  double randomRange(double a, double b);
  // Whether randomRange(a, b) takes a draw: not when the ends are equal.
  static bool rangeTakesDraw(double a, double b) { return !(a == b); }

  // The state n draws later, in O(log n) steps: what n calls of rawValue
  // would leave, without their values.
  void jumpAhead(uint64_t n);

  uint32_t state() const { return state_; }
  // Draws taken since construction; lets tests and the fast paths compare
  // their draw sequences.
  uint64_t drawCount() const { return drawCount_; }

 private:
  uint32_t state_;
  uint64_t drawCount_ = 0;
};
