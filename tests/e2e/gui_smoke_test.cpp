// The window under a virtual X server: opened on the demo scene, "Make grass"
// pressed by its script, and the screenshot it saves checked for the panel,
// the tool's lit thumbnail and grass in the viewport. Needs xvfb-run and
// Mesa, which scripts/setup.sh installs; without xvfb-run the test is skipped.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "gui/gui_palette.h"
#include "gui/panel_drawing.h"
#include "swardsmith_runner.h"
#include "view/scene_picture.h"

namespace {

using swardsmith_e2e::CommandResult;
using swardsmith_e2e::readText;
using swardsmith_e2e::runSwardsmith;
using swardsmith_e2e::ScratchDirectory;

constexpr int kPanelWidth = 400;  // the panel fills the window's left side

bool onPath(const std::string &program) {
  const char *path = std::getenv("PATH");
  std::string directories = path ? path : "";
  size_t start = 0;
  while (start <= directories.size()) {
    const size_t end = std::min(directories.find(':', start), directories.size());
    const std::filesystem::path candidate =
        std::filesystem::path(directories.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs `xvfb-run -a swardsmith ARGS` in the directory; standard error goes
// to err.txt there.
int runUnderXvfb(const ScratchDirectory &directory, const std::vector<std::string> &arguments) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.root().c_str()) != 0) _exit(127);
    if (!freopen("err.txt", "w", stderr)) _exit(127);
    // The GL driver and the X libraries keep allocations until exit, which
    // the leak checker of a sanitized build would count against the window.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<std::string> words = {"xvfb-run", "-a", SWARDSMITH_EXE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp("xvfb-run", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  RasterColour at(int x, int y) const {
    const size_t i = (size_t(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture readPicture(const std::string &path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  picture.width = int(image.width);
  picture.height = int(image.height);
  picture.rgb.resize(size_t(picture.width) * picture.height * 3);
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr));
  return picture;
}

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
  if (!onPath("xvfb-run"))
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

}  // namespace

namespace {

// The window opens a glTF ground as the command line does, and grows on it.
TEST(GuiSmokeTest, OpensAGlbGround) {
  if (!onPath("xvfb-run"))
    GTEST_SKIP() << "xvfb-run is not installed; scripts/setup.sh installs it";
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
