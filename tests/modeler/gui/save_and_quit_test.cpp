// Save as, the questions before replacing a file and before quitting with
// grass not saved, and the factory presets on the shelf: what the window
// decides between frames, on the real module and the demo scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "gui/file_dialog.h"
#include "modeler/gui/gui_fixture.h"
#include "services/factory_presets.h"

#ifdef SWARDSMITH_MODULE_PATH

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kGrasses = 0x8002;

// The suggestion depends only on the three strings passed in, so this test needs no session and no
// files.
TEST(SuggestedSavePath, IsANewNameBesideTheScene) {
  struct Case {
    const char *scene;
    const char *saved;
    const char *suggested;
  };
  // A path already saved to wins and is returned unchanged. Otherwise "-grass" goes between the
  // stem and the extension, and the extension keeps its case, so Field.LWO gives Field-grass.LWO.
  // The directory passed last is used only when there is no scene path; ground.obj stays relative.
  const Case cases[] = {
      {"/fields/ground.lwo", "", "/fields/ground-grass.lwo"},
      {"ground.obj", "", "ground-grass.obj"},
      {"/fields/Field.LWO", "", "/fields/Field-grass.LWO"},
      {"/fields/scan.ply", "", "/fields/scan-grass.lwo"},  // saved in a format the window writes
      {"/fields/ground.lwo", "/out/lawn.obj", "/out/lawn.obj"},  // then where it was saved
      {"", "", "/home/me/demo-grass.lwo"},  // the demo scene, in the working directory
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scene);
    EXPECT_EQ(suggestedSavePath(c.scene, c.saved, "/home/me"), c.suggested);
  }
}

class SaveAndQuitTest : public GuiSessionTest {
 protected:
  // The tool frame after the press comes before the check for an undo state. A failed assertion
  // here returns only from this helper, so the calling test goes on.
  void makeGrass() {
    ASSERT_TRUE(pressNamedPanelButton(state_, "Make grass"));
    runToolFrame(state_);
    ASSERT_TRUE(state_.beforeLastMake.has_value());
  }
  // SetUp removes the shelf directory, so it has to be created before a save into it can work.
  std::string savePath(const char *name) {
    fs::create_directories(shelfDirectory_);
    return (shelfDirectory_ / name).string();
  }
};

TEST_F(SaveAndQuitTest, QuitAsksOnlyWhileGrassIsNotSaved) {
  requestQuit(state_);
  EXPECT_TRUE(state_.quitRequested) << "nothing made, nothing to ask";
  EXPECT_FALSE(state_.quitPrompt);

  // The answer to the last request is cleared by hand, here and below, so that each request shows
  // only its own outcome.
  state_.quitRequested = false;
  makeGrass();
  requestQuit(state_);
  EXPECT_TRUE(state_.quitPrompt);
  EXPECT_FALSE(state_.quitRequested);

  state_.quitPrompt = false;
  ASSERT_TRUE(saveSceneFile(state_, savePath("lawn.lwo")));
  EXPECT_EQ(state_.savedPath, savePath("lawn.lwo"));
  requestQuit(state_);
  EXPECT_TRUE(state_.quitRequested);
  EXPECT_FALSE(state_.quitPrompt);
}

TEST_F(SaveAndQuitTest, UndoReturnsToWhetherTheGrassBeforeWasSaved) {
  makeGrass();
  ASSERT_TRUE(undoLastMake(state_));
  EXPECT_FALSE(state_.unsavedGrass) << "the only grass made was taken out again";

  // As between frames in the window, the tool runs again on the restored scene before the next
  // press.
  runToolFrame(state_);
  makeGrass();
  runToolFrame(state_);
  makeGrass();
  ASSERT_TRUE(undoLastMake(state_));
  EXPECT_TRUE(state_.unsavedGrass) << "the first grass is still not saved";

  // Saved with both: undoing the second leaves grass that the file holds.
  runToolFrame(state_);
  makeGrass();
  ASSERT_TRUE(saveSceneFile(state_, savePath("both.obj")));
  // Before this last make the first grass was unsaved, so undo cannot simply put the old flag
  // back: the save in between wrote that grass too, and it must stay counted as saved.
  ASSERT_TRUE(undoLastMake(state_));
  EXPECT_FALSE(state_.unsavedGrass);
}

// The file is written before the grass is made, so opening it drops grass that was never saved.
// openSceneFile does this without asking.
TEST_F(SaveAndQuitTest, OpeningAFileStartsWithNothingUnsaved) {
  ASSERT_TRUE(saveSceneFile(state_, savePath("ground.lwo")));
  makeGrass();
  ASSERT_TRUE(openSceneFile(state_, savePath("ground.lwo")));
  EXPECT_FALSE(state_.unsavedGrass);
  EXPECT_TRUE(state_.savedPath.empty()) << "Save as starts beside the opened file again";
}

TEST_F(SaveAndQuitTest, ASaveAskedForByTheQuitPromptQuitsOnlyOnceItSucceeds) {
  makeGrass();
  state_.fileDialog.quitAfterSave = true;
  // The parent folder is never created, which makes the save fail.
  EXPECT_FALSE(saveSceneFile(state_, (shelfDirectory_ / "no such folder" / "x.lwo").string()));
  EXPECT_FALSE(state_.quitRequested);
  EXPECT_TRUE(state_.unsavedGrass);
  EXPECT_FALSE(state_.fileDialog.quitAfterSave) << "a failed save cancels the quit";
  state_.messages.clear();

  // The request to quit lasts for one save only, so it has to be set again for the second try.
  state_.fileDialog.quitAfterSave = true;
  ASSERT_TRUE(saveSceneFile(state_, savePath("x.lwo")));
  EXPECT_TRUE(state_.quitRequested);
}

TEST_F(SaveAndQuitTest, TheShelfShowsTheFactoryPresetsAndAppliesThemReadOnly) {
  // The shelf is expected to list the presets in this order, which is alphabetical.
  const std::vector<std::string> factory = {"short-lawn", "tall-grass", "tufts", "wild-meadow"};
  ASSERT_FALSE(session_->services().shelf.factoryDirectory().empty())
      << "the build copies the factory presets beside the programs";
  ASSERT_TRUE(pressNamedPanelButton(state_, "Presets"));
  runToolFrame(state_);
  ASSERT_EQ(state_.shelf.factory.size(), factory.size()) << state_.shelf.error;
  for (size_t i = 0; i < factory.size(); ++i) {
    EXPECT_EQ(state_.shelf.factory[i].name, factory[i]);
    EXPECT_TRUE(state_.shelf.factory[i].factory);
    EXPECT_EQ(state_.shelf.factory[i].image.width, 128) << factory[i];
  }
  EXPECT_TRUE(state_.shelf.presets.empty()) << "the user's shelf is apart";

  // A user's preset of the same name: the factory picture still applies the factory preset.
  editPanelInteger(state_, control(kGrasses), 42);
  // Names the preset that the next "Add preset" stores, so that the user's shelf and the factory's
  // both hold a "tufts".
  session_->services().shelf.setNextPresetName("tufts", false);
  ASSERT_TRUE(pressNamedPanelButton(state_, "Add preset"));
  runToolFrame(state_);
  // The third argument selects the factory preset. Its 800 blades replace the 42 set above, so the
  // 42 after the next call must have come from the user's preset and cannot be left over.
  ASSERT_TRUE(applyShelfPreset(state_, "tufts", true));
  EXPECT_EQ(*integerValue(panel(), kGrasses), 800);
  EXPECT_EQ(state_.status, "Applied the factory preset tufts");
  ASSERT_TRUE(applyShelfPreset(state_, "tufts"));
  EXPECT_EQ(*integerValue(panel(), kGrasses), 42);

  std::string error;
  EXPECT_TRUE(session_->services().shelf.deletePreset("tufts", error)) << error;
  // The first delete took the user's preset, so now only the factory one has this name. The
  // refusal has to say so, and the factory file must still be on disk.
  EXPECT_FALSE(session_->services().shelf.deletePreset("tufts", error));
  EXPECT_NE(error.find("factory preset"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(factoryDataPath(session_->services().shelf, "tufts")));
}

}  // namespace

#endif
