#include "distribution/random_source.h"

#include <gtest/gtest.h>

TEST(RandomSource, SeedOneGivesTheKnownRawSequence) {
  RandomSource random(1);
  EXPECT_EQ(random.rawValue(), 41);
  EXPECT_EQ(random.rawValue(), 18467);
  EXPECT_EQ(random.rawValue(), 6334);
  EXPECT_EQ(random.drawCount(), 3u);
}

TEST(RandomSource, RangesAfterReseedFollowTheRawValues) {
  RandomSource random(99);
  random.reseed(1);
  EXPECT_NEAR(random.randomRange(0, 32767), 41.0, 1e-9);
  EXPECT_EQ(random.randomInt(0, 1), 1);  // raw 18467
  EXPECT_EQ(random.randomInt(0, 2), 0);  // raw 6334: 0.8866 truncates to 0
}

TEST(RandomSource, EqualEndsTakeNoDraw) {
  RandomSource random(1);
  EXPECT_EQ(random.randomInt(3, 3), 3);
  EXPECT_EQ(random.randomRange(0.25, 0.25), 0.25);
  EXPECT_EQ(random.drawCount(), 0u);
  EXPECT_EQ(random.rawValue(), 41);
}

TEST(RandomSource, BoundsInEitherOrder) {
  RandomSource forward(5), backward(5);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(forward.randomInt(1, 5), backward.randomInt(5, 1));
    EXPECT_EQ(forward.randomRange(-1.0, 1.0), backward.randomRange(1.0, -1.0));
  }
}

// A source whose next draw is `raw`: the state after one step is chosen as
// raw << 16 and the seed solved through the multiplier's inverse modulo 2^32.
static RandomSource sourceWhoseNextRawIs(int raw) {
  // state1 = seed * a + c; choose state1 = raw << 16, then seed = (state1 - c) * a^-1.
  const uint32_t a = 214013u, c = 2531011u;
  uint32_t aInverse = a;  // Newton iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) aInverse *= 2u - a * aInverse;
  const uint32_t state1 = static_cast<uint32_t>(raw) << 16;
  return RandomSource((state1 - c) * aInverse);
}

TEST(RandomSource, RandomIntRoundsToNearest) {
  struct Case { int raw; int32_t lo, hi, expected; };
  const Case cases[] = {{16383, 0, 1, 0}, {16384, 0, 1, 1}, {0, 0, 2, 0}, {8191, 0, 2, 0},
                        {8192, 0, 2, 1}, {32767, 0, 2, 2}, {32767, -3, 3, 3}};
  for (const Case &c : cases) {
    RandomSource random = sourceWhoseNextRawIs(c.raw);
    EXPECT_EQ(random.randomInt(c.lo, c.hi), c.expected) << "raw " << c.raw;
  }
}

TEST(RandomSource, RandomRangeHitsBothEnds) {
  RandomSource low = sourceWhoseNextRawIs(0), high = sourceWhoseNextRawIs(32767);
  EXPECT_EQ(low.randomRange(2.0, -1.0), -1.0);
  EXPECT_DOUBLE_EQ(high.randomRange(2.0, -1.0), 2.0);
}

TEST(RandomSource, JumpAheadLandsWhereTheDrawsWouldHave) {
  for (const uint32_t seed : {0u, 1u, 0xFFFFFFFFu, 123456789u}) {
    for (const uint64_t n : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{7}, uint64_t{1000},
                             uint64_t{65537}}) {
      RandomSource stepped(seed), jumped(seed);
      for (uint64_t i = 0; i < n; ++i) stepped.rawValue();
      jumped.jumpAhead(n);
      EXPECT_EQ(jumped.state(), stepped.state()) << "seed " << seed << ", " << n << " draws";
      EXPECT_EQ(jumped.drawCount(), n);
      EXPECT_EQ(jumped.rawValue(), stepped.rawValue());
    }
  }
  // The generator's period is 2^32: a jump of that many draws comes back.
  RandomSource around(42);
  around.jumpAhead(uint64_t{1} << 32);
  EXPECT_EQ(around.state(), 42u);
}
