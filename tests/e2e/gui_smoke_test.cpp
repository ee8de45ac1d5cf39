// The window under a virtual X server: opened on the demo scene, "Make grass"
// pressed by its script, and the screenshot it saves checked for the panel,
// the tool's lit thumbnail and grass in the viewport. Needs xvfb-run and
// Mesa, which scripts/setup.sh installs; without xvfb-run the test is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "gui/gui_palette.h"
#include "gui/panel_drawing.h"
#include "swardsmith_runner.h"
#include "xvfb_window.h"
#include "view/scene_picture.h"

namespace {

using swardsmith_e2e::CommandResult;
using swardsmith_e2e::readText;
using swardsmith_e2e::runSwardsmith;
using swardsmith_e2e::ScratchDirectory;

constexpr int kPanelWidth = 400;  // the panel fills the window's left side

// A pixel of the grass colour, darkened or lit by one factor.
bool grassShade(RasterColour pixel) {
  const RasterColour grass = picture_colours::kGrass;
  const double brightness = double(pixel[1]) / grass[1];
  if (brightness < 0.3 || brightness > 1.01) return false;
  for (int c = 0; c < 3; ++c) {
    if (std::abs(pixel[c] - grass[c] * brightness) > 2) return false;
  }
  return true;
}

size_t countPixels(const Picture &picture, int x0, int x1, bool (*wanted)(RasterColour)) {
  size_t count = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = x0; x < x1; ++x) count += wanted(picture.at(x, y)) ? 1 : 0;
  }
  return count;
}

TEST(GuiSmokeTest, MakeGrassInTheWindowShowsPanelThumbnailAndGrass) {
  if (!xvfbRunAvailable())
    GTEST_SKIP() << "xvfb-run is not installed; scripts/setup.sh installs it";
  ScratchDirectory directory;
  const std::string screenshot = directory.path("window.png");
  const int status = runUnderXvfb(directory, {"gui", "--shelf", directory.path("shelf"), "--script",
                                              "make,screenshot:" + screenshot + ",quit"});
  ASSERT_EQ(status, 0) << readText(directory.path("err.txt"));
  ASSERT_TRUE(std::filesystem::exists(screenshot)) << readText(directory.path("err.txt"));

  const Picture picture = readPicture(screenshot);
  ASSERT_EQ(picture.width, 1280);
  ASSERT_EQ(picture.height, 800);
  const size_t panelArea = size_t(kPanelWidth) * picture.height;
  const size_t panel = countPixels(
      picture, 0, kPanelWidth, [](RasterColour c) { return c == gui_palette::kWindowBackground; });
  EXPECT_GT(panel, panelArea / 4) << "the panel's background";
  // The thumbnail: its background rows and both shades of its sketch.
  EXPECT_GT(countPixels(picture, 0, kPanelWidth,
                        [](RasterColour c) { return c == panel_palette::kShades[0]; }),
            size_t(128 * 128 / 2));
  EXPECT_GT(countPixels(picture, 0, kPanelWidth,
                        [](RasterColour c) { return c == panel_palette::kShades[2]; }),
            size_t(40));
  EXPECT_GT(countPixels(picture, 0, kPanelWidth,
                        [](RasterColour c) { return c == panel_palette::kShades[3]; }),
            size_t(100));
  EXPECT_GT(countPixels(picture, kPanelWidth, picture.width, grassShade), size_t(200))
      << "grass in the viewport";
}

TEST(GuiSmokeTest, AnUnknownScriptStepIsAUsageError) {
  ScratchDirectory directory;
  const CommandResult result = runSwardsmith(directory, {"gui", "--script", "make,fly"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("\"fly\""), std::string::npos) << result.err;
}

// The window opens a glTF ground as the command line does, and grows on it.
TEST(GuiSmokeTest, OpensAGlbGround) {
  if (!xvfbRunAvailable()) GTEST_SKIP() << "xvfb-run is not installed; scripts/setup.sh installs it";
  ScratchDirectory directory;
  const CommandResult written =
      runSwardsmith(directory, {"grow", "-o", directory.path("ground.glb"), "--grass-count", "1",
                                "-q"});
  ASSERT_EQ(written.status, 0) << written.err;
  const int status = runUnderXvfb(directory, {"gui", directory.path("ground.glb"), "--shelf",
                                              directory.path("shelf"), "--script", "make,quit"});
  EXPECT_EQ(status, 0) << readText(directory.path("err.txt"));
}

}  // namespace
