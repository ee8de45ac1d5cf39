/*
 * Draws antialiased lines into the green channel of a float image and checks single pixels, then
 * checks the blade picture made for a preset. The line tests make a black raster through the fake
 * image service, draw into it and read the pixels back from the fake. A line's position across its
 * main direction is a 16-bit fraction that divides the coverage between two neighbouring pixels,
 * and the expected values follow from that. The picture tests render the tool record with the
 * module's shared random source, and also cover the cases where no picture can be made.
 */
#include "ui/preset_image.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ui_test_fixture.h"

namespace {

// A black image of the fake image service with its size.
class CoverageLineTest : public UiTest {
 protected:
  // Every pixel is set to black by hand, so an expected zero does not rest on what a newly created
  // image holds. The image stays in the fake until a test destroys it.
  CoverageRaster blackRaster(int width, int height) {
    CoverageRaster raster{&fakes.imageUtil, fakes.imageUtil.create(width, height, LWPT_RGBFP),
                          width, height};
    const float black[3] = {0, 0, 0};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) fakes.imageUtil.setPixel(raster.image, x, y, black);
    }
    return raster;
  }
  // This is a reference to the fake's image, not a copy, so read it before the image is destroyed.
  const FakeImage &pixels(const CoverageRaster &raster) { return *fakes.image(raster.image); }

  // Every pixel's green, row by row.
  std::vector<float> greens(const CoverageRaster &raster) {
    const FakeImage &image = pixels(raster);
    std::vector<float> g;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) g.push_back(image.green(x, y));
    }
    return g;
  }

  // Fits only lines whose lit pixels have full coverage, as the comparison with 1.0 is exact. An
  // empty list asserts that the whole image is still black, and red and blue must be zero even in
  // the lit pixels.
  void expectOnlyLit(const CoverageRaster &raster, const std::vector<std::array<int, 2>> &lit) {
    const FakeImage &image = pixels(raster);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        bool isLit = false;
        for (const auto &p : lit) isLit = isLit || (p[0] == x && p[1] == y);
        EXPECT_EQ(image.green(x, y), isLit ? 1.0f : 0.0f) << x << "," << y;
        EXPECT_EQ(image.red(x, y), 0.0f);
        EXPECT_EQ(image.blue(x, y), 0.0f);
      }
    }
  }
};

// The divisor is 65535, not 65536, so the greatest fraction gives exactly 1. The middle value
// 32768 therefore comes out slightly above one half.
TEST(CoverageOf, SixteenBitFractionToUnitCoverage) {
  EXPECT_EQ(coverageOf(0), 0.0);
  EXPECT_EQ(coverageOf(65535), 1.0);
  EXPECT_EQ(coverageOf(32768), 32768 / 65535.0);
}

// The last position along a line is left out, so a line of length zero has no position to light.
TEST_F(CoverageLineTest, APointDrawsNothing) {
  const CoverageRaster raster = blackRaster(8, 8);
  drawCoverageLine(raster, 3, 5, 3, 5, 1.0);
  expectOnlyLit(raster, {});
}

// On a whole row the fraction is 0: row 20 gets coverage 0 and row 21 gets all of it. Column 14
// stays dark because the far end is excluded.
TEST_F(CoverageLineTest, HorizontalLineLightsTheRowBelowUpToTheLastColumn) {
  const CoverageRaster raster = blackRaster(32, 32);
  drawCoverageLine(raster, 10, 20, 14, 20, 1.0);
  expectOnlyLit(raster, {{10, 21}, {11, 21}, {12, 21}, {13, 21}});
}

// The same rule with the axes exchanged: the second pixel lies to the right, and row 24 is the
// excluded end.
TEST_F(CoverageLineTest, VerticalLineLightsTheColumnRightUpToTheLastRow) {
  const CoverageRaster raster = blackRaster(32, 32);
  drawCoverageLine(raster, 10, 20, 10, 24, 1.0);
  expectOnlyLit(raster, {{11, 20}, {11, 21}, {11, 22}, {11, 23}});
}

// Column 14 stays dark for both directions, so the excluded end is the one with the greater
// coordinate and not the one passed last.
TEST_F(CoverageLineTest, ReversedEndsDrawTheSameLine) {
  const CoverageRaster forward = blackRaster(32, 32);
  const CoverageRaster backward = blackRaster(32, 32);
  drawCoverageLine(forward, 10, 20, 14, 20, 1.0);
  drawCoverageLine(backward, 14, 20, 10, 20, 1.0);
  EXPECT_EQ(greens(forward), greens(backward));
}

// A slope of 1/4: the fraction across the line moves by 16384 per column,
// splitting each column's coverage between two rows.
TEST_F(CoverageLineTest, SlopedLineSplitsCoverageByTheFixedPointFraction) {
  const CoverageRaster raster = blackRaster(8, 8);
  drawCoverageLine(raster, 0, 0, 4, 1, 1.0);
  const FakeImage &image = pixels(raster);
  // At column 1 the upper pixel gets 16384 / 65535, about 0.25, and the lower one 49151 / 65535,
  // about 0.75, which add up to full coverage.
  const int fractions[] = {0, 16384, 32768, 49152};
  for (int u = 0; u < 4; ++u) {
    SCOPED_TRACE(u);
    EXPECT_EQ(image.green(u, 0), float(coverageOf(fractions[u])));
    EXPECT_EQ(image.green(u, 1), float(coverageOf(65535 - fractions[u])));
  }
  EXPECT_EQ(image.green(4, 0), 0.0f);
  EXPECT_EQ(image.green(4, 1), 0.0f);
  EXPECT_EQ(image.green(0, 2), 0.0f);
}

// A step that does not divide evenly is the quotient cut toward zero: a rise
// of 1 over 3 columns steps by -21845, not -21846. Each case lists every pixel
// it lights with the 16-bit fraction of its coverage; the rest stay black.
TEST_F(CoverageLineTest, UnevenStepsAreTheQuotientCutTowardZero) {
  struct Lit {
    int x, y, fraction;
  };
  struct Case {
    const char *name;
    int x0, y0, x1, y1;
    std::vector<Lit> lit;
  };
  // In the first case the row starts at 1.0, or 65536. One step gives 65536 - 21845 = 43691, which
  // is row 0 with that fraction and leaves 65535 - 43691 = 21844 for row 1. The next step gives
  // 21846 and 43689. A step of -21846 would give 43690 at column 1. The second case has the same
  // numbers with x and y exchanged.
  const Case cases[] = {
      {"rising, mainly horizontal", 0, 1, 3, 0,
       {{0, 2, 65535}, {1, 0, 43691}, {1, 1, 21844}, {2, 0, 21846}, {2, 1, 43689}}},
      {"leaning left, mainly vertical", 1, 0, 0, 3,
       {{2, 0, 65535}, {0, 1, 43691}, {1, 1, 21844}, {0, 2, 21846}, {1, 2, 43689}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const CoverageRaster raster = blackRaster(8, 8);
    drawCoverageLine(raster, c.x0, c.y0, c.x1, c.y1, 1.0);
    const FakeImage &image = pixels(raster);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        float want = 0.0f;
        for (const Lit &l : c.lit) {
          if (l.x == x && l.y == y) want = float(coverageOf(l.fraction));
        }
        EXPECT_EQ(image.green(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST_F(CoverageLineTest, IntensityScalesTheCoverage) {
  const CoverageRaster raster = blackRaster(32, 32);
  drawCoverageLine(raster, 10, 20, 14, 20, 0.25);
  EXPECT_EQ(pixels(raster).green(12, 21), 0.25f);
}

// All three equalities hold when a plot keeps the greater of the old and new green. Adding would
// brighten the line drawn twice, and overwriting would darken the one with a fainter line on top.
TEST_F(CoverageLineTest, DrawingTwiceEqualsOnceAndAFainterLineNeverDarkens) {
  const CoverageRaster once = blackRaster(32, 32);
  const CoverageRaster twice = blackRaster(32, 32);
  const CoverageRaster fainterOver = blackRaster(32, 32);
  const CoverageRaster brighterOver = blackRaster(32, 32);
  drawCoverageLine(once, 2, 3, 29, 17, 1.0);
  drawCoverageLine(twice, 2, 3, 29, 17, 1.0);
  drawCoverageLine(twice, 2, 3, 29, 17, 1.0);
  drawCoverageLine(fainterOver, 2, 3, 29, 17, 1.0);
  drawCoverageLine(fainterOver, 2, 3, 29, 17, 0.4);
  drawCoverageLine(brighterOver, 2, 3, 29, 17, 0.4);
  drawCoverageLine(brighterOver, 2, 3, 29, 17, 1.0);
  EXPECT_EQ(greens(twice), greens(once));
  EXPECT_EQ(greens(fainterOver), greens(once));
  EXPECT_EQ(greens(brighterOver), greens(once));
}

// Clipping before stepping must not move a single pixel: a line partly or
// wholly outside a small image lights exactly the pixels of the same line in
// a large image, seen through a window.
TEST_F(CoverageLineTest, ClippedLinesLightExactlyThePixelsOfTheUnclippedLine) {
  constexpr int kSmall = 24;
  // Shifted by 60, the coordinates -50 to 80 become 10 to 140, so the line stays inside the image
  // of 150 and serves as the unclipped reference.
  constexpr int kOffset = 60;
  constexpr int kLarge = 150;
  // The fixed seed lets a failing trial be repeated, and the trace below names its four
  // coordinates.
  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> coordinate(-50, 80);
  for (int trial = 0; trial < 300; ++trial) {
    const int x0 = coordinate(random), y0 = coordinate(random);
    const int x1 = coordinate(random), y1 = coordinate(random);
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " " << x1 << "," << y1);
    const CoverageRaster small = blackRaster(kSmall, kSmall);
    const CoverageRaster large = blackRaster(kLarge, kLarge);
    drawCoverageLine(small, x0, y0, x1, y1, 1.0);
    drawCoverageLine(large, x0 + kOffset, y0 + kOffset, x1 + kOffset, y1 + kOffset, 1.0);
    const FakeImage &s = pixels(small);
    const FakeImage &l = pixels(large);
    for (int y = 0; y < kSmall; ++y) {
      for (int x = 0; x < kSmall; ++x) {
        ASSERT_EQ(s.green(x, y), l.green(x + kOffset, y + kOffset)) << "pixel " << x << "," << y;
      }
    }
    // Released in each trial, as otherwise 600 images would pile up in the fake.
    fakes.imageUtil.destroy(small.image);
    fakes.imageUtil.destroy(large.image);
  }
  EXPECT_EQ(fakes.pixelAccessesOutside, 0);
}

// A NaN or infinite coordinate drops the whole line, whichever end it is on. Huge but finite ends
// are cut to the image instead, as the next test shows.
TEST_F(CoverageLineTest, NonFiniteEndsDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const CoverageRaster raster = blackRaster(16, 16);
  drawCoverageLine(raster, nan, 3, 10, 3, 1.0);
  drawCoverageLine(raster, 2, 3, 10, nan, 1.0);
  drawCoverageLine(raster, 2, 3, inf, 3, 1.0);
  drawCoverageLine(raster, -inf, -inf, inf, inf, 1.0);
  expectOnlyLit(raster, {});
}

// Ends beyond any picture are cut to it first, so the line costs no more
// than one across the image and still shows where it crosses.
TEST_F(CoverageLineTest, FarReachingLinesAreCutToTheImage) {
  const CoverageRaster raster = blackRaster(16, 16);
  drawCoverageLine(raster, 5, 5, 1e15, 5, 1.0);
  std::vector<std::array<int, 2>> lit;
  // Column 15 is lit here because the line's real end lies far beyond the image, so the excluded
  // last column is not one of the picture's.
  for (int x = 5; x < 16; ++x) lit.push_back({x, 6});
  expectOnlyLit(raster, lit);

  const CoverageRaster diagonal = blackRaster(16, 16);
  drawCoverageLine(diagonal, -1e300, -1e300, 1e300, 1e300, 1.0);
  drawCoverageLine(diagonal, -3e9, 8, 3e9, 8, 1.0);
  int litCount = 0;
  for (float g : greens(diagonal)) litCount += g > 0.0f;
  EXPECT_GT(litCount, 0);
  // Two lines, each lighting at most two pixels in each of the 16 columns, give the bound of 4 *
  // 16.
  EXPECT_LE(litCount, 4 * 16);
  EXPECT_EQ(pixels(diagonal).green(9, 9), 1.0f) << "the row under the horizontal line";
  EXPECT_EQ(fakes.pixelAccessesOutside, 0);
}

TEST_F(CoverageLineTest, PlotsOutsideTheImageAreSkipped) {
  const CoverageRaster raster = blackRaster(16, 16);
  drawCoverageLine(raster, 0, 16, 16, 16, 1.0);   // the row below the image
  drawCoverageLine(raster, 15, 0, 15, 16, 1.0);   // its second pixels in column 16
  drawCoverageLine(raster, -5, -1, 20, -1, 1.0);  // lights row 0 only
  const FakeImage &image = pixels(raster);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(image.green(x, 0), 1.0f) << x;
  // The vertical line gives its own column 15 coverage 0, and its full share falls on column 16,
  // outside the image.
  EXPECT_EQ(image.green(15, 5), 0.0f);
  EXPECT_EQ(fakes.pixelAccessesOutside, 0);
}

// ---------------------------------------------------------------- the picture

class PresetImageTest : public UiTest {
 protected:
  // Uses the shared random source, so a test that needs a repeatable sketch reseeds it first. The
  // caller has to destroy the returned pixmap.
  LWPixmapID picture() {
    return renderPresetImage(fakes.imageUtil, record(), moduleState().randomSource, 128, 128);
  }
};

TEST_F(PresetImageTest, TheDefaultSketchOnBlack) {
  moduleState().randomSource.reseed(5);
  const LWPixmapID id = picture();
  ASSERT_NE(id, nullptr);
  const FakeImage &image = *fakes.image(id);
  EXPECT_EQ(image.width, 128);
  EXPECT_EQ(image.height, 128);
  EXPECT_EQ(image.pixelType, LWPT_RGBFP);
  int lit = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      EXPECT_EQ(image.red(x, y), 0.0f);
      EXPECT_EQ(image.blue(x, y), 0.0f);
      lit += image.green(x, y) > 0.0f;
    }
  }
  EXPECT_GT(lit, 100);
  // The blades rise from (25, 128); their first segment is vertical, so its
  // coverage falls in column 26 from row 103 down.
  EXPECT_EQ(image.green(26, 110), 1.0f);
  EXPECT_EQ(image.green(0, 0), 0.0f);
  EXPECT_EQ(fakes.pixelAccessesOutside, 0);
  fakes.imageUtil.destroy(id);
}

TEST_F(PresetImageTest, NoPictureWithoutTheImageServiceOrAnImage) {
  moduleState().hostGlobals.imageUtil = nullptr;
  // The missing service is tested through the button, because picture() passes the fake's table
  // directly and never looks at hostGlobals.
  onAddPreset(nullptr, 0x801a);
  EXPECT_TRUE(fakes.presets.empty());
  EXPECT_EQ(fakes.imagesCreated, 0);
  moduleState().hostGlobals.imageUtil = &fakes.imageUtil;
  fakes.refuseImages = true;
  EXPECT_EQ(picture(), nullptr);
}

TEST_F(PresetImageTest, AnInactiveToolGivesNoPictureAndNoDraws) {
  record().active = 0;
  const uint64_t draws = moduleState().randomSource.drawCount();
  EXPECT_EQ(picture(), nullptr);
  // The image already exists when the inactive tool stops the sketch, so it has to be destroyed
  // again. One created and one destroyed shows that it does not leak.
  EXPECT_EQ(fakes.imagesCreated, 1);
  EXPECT_EQ(fakes.imagesDestroyed, 1);
  EXPECT_EQ(moduleState().randomSource.drawCount(), draws);
}

// The scratch spot for so many segments cannot be made, and no image may be left behind in the
// fake.
TEST_F(PresetImageTest, ASegmentCountNoPictureCouldHoldGivesNone) {
  record().segmentCount = 2000000000;
  EXPECT_EQ(picture(), nullptr);
  EXPECT_TRUE(fakes.images.empty());
}

// Settings the panel refuses but a preset can bring make non-finite or huge
// coordinates; the picture is still made, quickly and within the image.
TEST_F(PresetImageTest, SettingsOnlyAPresetCanBringStillGiveAPicture) {
  struct Case {
    const char *what;
    void (*apply)(GrassSettings &);
  };
  // The blade scale is height divided by length, so length 0 makes it infinite and 1e-30 makes it
  // about 1.28e32, far beyond the range of int.
  const Case cases[] = {
      {"length 0", [](GrassSettings &s) { s.bladeLength = 0.0; }},
      {"negative length", [](GrassSettings &s) { s.bladeLength = -0.2; }},
      {"tiny length", [](GrassSettings &s) { s.bladeLength = 1e-30; }},
      {"one segment", [](GrassSettings &s) { s.segmentCount = 1; }},
      {"no segments", [](GrassSettings &s) { s.segmentCount = 0; }},
      {"negative segments", [](GrassSettings &s) { s.segmentCount = -4; }},
      {"shape 1", [](GrassSettings &s) { s.bladeShape = 1.0; }},
      {"huge bend", [](GrassSettings &s) { s.bend = 3e38; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Starting again from the defaults keeps one case's change out of the next, and the tool must
    // be active or there would be no picture.
    record() = moduleState().defaultSettings;
    record().active = 1;
    c.apply(record());
    const LWPixmapID id = picture();
    ASSERT_NE(id, nullptr);
    fakes.imageUtil.destroy(id);
  }
  EXPECT_EQ(fakes.pixelAccessesOutside, 0);
}

}  // namespace
