// The window's questions under a virtual X server, driven by its script as a
// user would click: Save as starts beside the input and never replaces a
// file unasked, quitting with grass not saved asks first, and hovering a
// control shows its help. Skipped without xvfb-run.
#include <gtest/gtest.h>

#include <filesystem>

#include "swardsmith_runner.h"
#include "xvfb_window.h"

namespace {

namespace fs = std::filesystem;

class GuiDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfbRunAvailable()) GTEST_SKIP() << "xvfb-run is not installed; scripts/setup.sh installs it";
    ASSERT_EQ(runSwardsmith(dir_, {"grow", "-o", "ground.lwo", "--grass-count", "1", "-q"}).status, 0);
    ground_ = readBytes(dir_.path("ground.lwo"));
  }
  // The window on ground.lwo, running the script; its exit status.
  int runWindow(const std::string &script) {
    return runUnderXvfb(dir_, {"gui", "ground.lwo", "--script", script});
  }
  std::string err() { return readText(dir_.path("err.txt")); }

  ScratchDirectory dir_;
  std::vector<uint8_t> ground_;
};

TEST_F(GuiDialogsTest, SaveAsWritesANewFileBesideTheInputAndAsksBeforeReplacing) {
  ASSERT_EQ(runWindow("make,menu:Save as...,press:Save,quit"), 0) << err();
  ASSERT_TRUE(fs::exists(dir_.path("ground-grass.lwo"))) << err();
  EXPECT_EQ(readBytes(dir_.path("ground.lwo")), ground_) << "one click kept the input";
  const std::vector<uint8_t> firstSave = readBytes(dir_.path("ground-grass.lwo"));
  EXPECT_GT(firstSave.size(), ground_.size());

  // Saving over it again: the question comes, and Cancel keeps the file.
  ASSERT_EQ(runWindow("make,make,menu:Save as...,press:Save,press:Cancel,press:Cancel,quit"), 0)
      << err();
  EXPECT_EQ(readBytes(dir_.path("ground-grass.lwo")), firstSave);
  // Replace writes it; the input itself is asked about too.
  ASSERT_EQ(runWindow("make,make,menu:Save as...,press:Save,press:Replace,quit"), 0) << err();
  EXPECT_GT(readBytes(dir_.path("ground-grass.lwo")).size(), firstSave.size());
  ASSERT_EQ(runWindow("make,menu:Save as...,path:ground.lwo,press:Save,press:Cancel,press:Cancel,quit"),
            0)
      << err();
  EXPECT_EQ(readBytes(dir_.path("ground.lwo")), ground_);
}

TEST_F(GuiDialogsTest, QuittingWithGrassNotSavedAsksFirst) {
  // Quit from the menu with nothing made closes at once, before the
  // screenshot after it.
  EXPECT_EQ(runWindow("menu:Quit,screenshot:asked.png,quit"), 0) << err();
  EXPECT_FALSE(fs::exists(dir_.path("asked.png")));
  // With grass made, the question holds the window until it is answered:
  // Cancel keeps it open (the quit after it is the script's own), "Save
  // as..." saves and then quits, "Quit without saving" quits.
  EXPECT_EQ(runWindow("make,menu:Quit,press:Cancel,screenshot:open.png,quit"), 0) << err();
  EXPECT_TRUE(fs::exists(dir_.path("open.png"))) << "the window stayed open after Cancel";
  EXPECT_EQ(runWindow("make,menu:Quit,press:Save as...,path:saved.obj,press:Save"), 0) << err();
  EXPECT_TRUE(fs::exists(dir_.path("saved.obj"))) << err();
  EXPECT_EQ(runWindow("make,menu:Quit,press:Quit without saving"), 0) << err();
  EXPECT_FALSE(fs::exists(dir_.path("ground-grass.lwo")));
}

// Opening another scene would drop the grass too: the window asks the same.
TEST_F(GuiDialogsTest, OpeningASceneWithGrassNotSavedAsksFirst) {
  const std::string open = "make,menu:Open...,path:saved.obj,press:Open,";
  ASSERT_EQ(runWindow("make,menu:Save as...,path:saved.obj,press:Save,quit"), 0) << err();
  // Cancel keeps the grass: Quit still asks, so the script can quit without saving.
  EXPECT_EQ(runWindow(open + "press:Cancel,press:Cancel,menu:Quit,press:Quit without saving"), 0)
      << err();
  // Open without saving takes the other scene, after which nothing is
  // unsaved: Quit closes at once, before the screenshot after it.
  EXPECT_EQ(runWindow(open + "press:Open without saving,menu:Quit,screenshot:asked.png,quit"), 0)
      << err();
  EXPECT_FALSE(fs::exists(dir_.path("asked.png")));
}

TEST_F(GuiDialogsTest, AScriptPressForAButtonNotShownFails) {
  EXPECT_EQ(runWindow("press:Replace,quit"), 1) << err();
  EXPECT_NE(err().find("the window shows no button \"Replace\""), std::string::npos) << err();
  EXPECT_EQ(runWindow("menu:Fly"), 1) << err();
  EXPECT_NE(err().find("no usable entry \"Fly\""), std::string::npos) << err();
}

// The tooltip: the same window with and without the mouse on "Bend" differs
// only near the panel, where the help text is drawn.
TEST_F(GuiDialogsTest, HoveringAControlShowsItsHelp) {
  ASSERT_EQ(runWindow("screenshot:plain.png,hover:Bend,screenshot:hover.png,quit"), 0) << err();
  const Picture plain = readPicture(dir_.path("plain.png"));
  const Picture hover = readPicture(dir_.path("hover.png"));
  ASSERT_EQ(plain.width, hover.width);
  ASSERT_EQ(plain.height, hover.height);
  size_t changed = 0;
  int rightmost = 0;
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) {
      if (plain.at(x, y) == hover.at(x, y)) continue;
      ++changed;
      rightmost = std::max(rightmost, x);
    }
  }
  EXPECT_GT(changed, size_t(2000)) << "no tooltip was drawn";
  EXPECT_LT(rightmost, 800) << "something besides the tooltip changed";
}

}  // namespace
