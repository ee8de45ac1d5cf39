/*
 * Runs pairs of variable text and core count through bladeThreadCountFor: a positive whole number
 * with nothing around it wins, other text falls back to the cores, and the result stays within 1
 * to 64, so 0 cores give 1.
 */
#include "host/thread_count.h"

#include <gtest/gtest.h>

TEST(BladeThreadCount, VariableOrEveryCoreWithinTheBound) {
  struct Case {
    const char *variable;
    unsigned cores;
    int32_t expected;
  };
  const Case cases[] = {
      {nullptr, 12, 12},         {"4", 12, 4},        {"1", 12, 1},
      {"0", 12, 12},             {"-3", 12, 12},      {"", 12, 12},
      {"four", 12, 12},          {"4 ", 12, 12},      {" 4", 12, 12},
      {"1000", 12, 64},          {"99999999999999999999999", 12, 64},
      {"-99999999999999999999999", 12, 12},           {nullptr, 0, 1},
      {nullptr, 500, 64},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(bladeThreadCountFor(c.variable, c.cores), c.expected)
        << (c.variable ? c.variable : "(unset)") << " with " << c.cores << " cores";
  }
}
