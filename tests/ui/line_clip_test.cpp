/*
 * Checks how a line is cut in place to a rectangular box and how its ends are tested for being
 * finite. A table covers lines that are kept whole, shortened or refused. Two further tests take
 * ends so far apart that their difference overflows a double, and a box whose right side lies left
 * of its left side.
 */
#include "ui/line_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const ClipBox kBox{0.0, 0.0, 100.0, 50.0};

struct ClipCase {
  const char *what;
  LineEnds line;
  bool kept;
  LineEnds expected;
};

TEST(LineClip, CutsToTheBoxAndKeepsEndsInside) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The corner case runs at 45 degrees and is already at x = 110 when it reaches y = 0. It misses
  // the box although the rectangle around its ends overlaps it, so comparing ranges alone would
  // not refuse it.
  const ClipCase cases[] = {
      {"inside", {10, 10, 90, 40}, true, {10, 10, 90, 40}},
      {"on the edges", {0, 0, 100, 50}, true, {0, 0, 100, 50}},
      {"across the left edge", {-10, 20, 10, 20}, true, {0, 20, 10, 20}},
      {"across both sides", {-100, 25, 200, 25}, true, {0, 25, 100, 25}},
      {"down through the bottom", {50, 40, 50, 80}, true, {50, 40, 50, 50}},
      {"diagonal from outside", {-10, -10, 20, 20}, true, {0, 0, 20, 20}},
      {"left of the box", {-20, 10, -5, 40}, false, {}},
      {"above the box, vertical", {30, -20, 30, -1}, false, {}},
      {"passing a corner", {90, -20, 120, 10}, false, {}},
      {"a point inside", {5, 5, 5, 5}, true, {5, 5, 5, 5}},
      {"not a number", {nan, 5, 10, 5}, false, {}},
      {"infinite", {5, 5, inf, 5}, false, {}},
  };
  for (const ClipCase &c : cases) {
    SCOPED_TRACE(c.what);
    LineEnds line = c.line;
    ASSERT_EQ(clipLineToBox(line, kBox), c.kept);
    if (!c.kept) {
      // Bytes are compared because NaN never equals itself, so == would fail for the refused line
      // that holds one.
      EXPECT_EQ(std::memcmp(&line, &c.line, sizeof line), 0) << "a refused line is left as given";
      continue;
    }
    EXPECT_DOUBLE_EQ(line.x0, c.expected.x0);
    EXPECT_DOUBLE_EQ(line.y0, c.expected.y0);
    EXPECT_DOUBLE_EQ(line.x1, c.expected.x1);
    EXPECT_DOUBLE_EQ(line.y1, c.expected.y1);
  }
}

TEST(LineClip, EnormousEndsLandOnTheBox) {
  const double big = std::numeric_limits<double>::max();
  for (LineEnds line : {LineEnds{-big, -big, big, big}, LineEnds{-big, 25, big, 25},
                        LineEnds{50, 25, big, -big}, LineEnds{-1e300, 1e300, 1e300, -1e300}}) {
    ASSERT_TRUE(clipLineToBox(line, kBox));
    for (double x : {line.x0, line.x1}) EXPECT_TRUE(x >= 0 && x <= 100) << x;
    for (double y : {line.y0, line.y1}) EXPECT_TRUE(y >= 0 && y <= 50) << y;
  }
}

TEST(LineClip, AnEmptyBoxHoldsNothing) {
  LineEnds line{-5, -5, 5, 5};
  EXPECT_FALSE(clipLineToBox(line, ClipBox{0, 0, -10, 10}));
  EXPECT_FALSE(hasFiniteEnds(LineEnds{0, 0, 0, std::nan("")}));
  EXPECT_TRUE(hasFiniteEnds(LineEnds{0, 0, 0, 1e308}));
}

}  // namespace
