// What the window does between frames, on the real module and the demo
// scene: the preview and thumbnail it asks for, "Make grass" and its undo,
// the tool's messages, the preset shelf, opening files and choosing layers.
#include "gui/gui_actions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "modeler/gui/gui_fixture.h"
#include "support/address_space_cap.h"

#ifdef SWARDSMITH_MODULE_PATH

namespace {

constexpr uint32_t kGrasses = 0x8002;
constexpr uint32_t kPreviewGrasses = 0x8023;
constexpr uint32_t kSegments = 0x8003;
constexpr uint32_t kRandomSeed = 0x8013;

[[noreturn]] void failChild(const char *what) {
  std::fprintf(stderr, "%s\n", what);
  std::_Exit(1);
}

using GuiActionsTest = GuiSessionTest;

// The fixture's SetUp has already started the tool and run one frame, so this test only looks at
// what that frame produced.
TEST_F(GuiActionsTest, TheFirstFrameDrawsThePreviewAndTheThumbnail) {
  const int32_t previewBlades = *integerValue(panel(), kPreviewGrasses);
  const int32_t segments = *integerValue(panel(), 0x8003);
  // Each preview blade is its two edges and one cross line per level.
  EXPECT_EQ(state_.viewport.previewLines.size(), size_t(previewBlades * 3 * segments));
  EXPECT_FALSE(state_.thumbnail.stale);
  EXPECT_EQ(state_.thumbnail.drawing.width, 128);
  EXPECT_EQ(state_.thumbnail.drawing.height, 128);
  EXPECT_GT(state_.thumbnail.drawing.lines.size(), 128u);  // the background rows, then the sketch
}

TEST_F(GuiActionsTest, AnEditRedrawsThePreviewAndTheThumbnail) {
  // The edit only marks the thumbnail as stale; the drawing is renewed by the next frame.
  editPanelInteger(state_, control(kPreviewGrasses), 3);
  EXPECT_TRUE(state_.thumbnail.stale);
  runToolFrame(state_);
  EXPECT_FALSE(state_.thumbnail.stale);
  EXPECT_EQ(state_.viewport.previewLines.size(), size_t(3 * 3 * *integerValue(panel(), 0x8003)));
}

TEST_F(GuiActionsTest, MakeGrassAddsTheGrassAndUndoTakesItOutAgain) {
  const Layer before = session_->foregroundLayer();
  const size_t tagsBefore = session_->scene().tags.size();
  ASSERT_TRUE(pressNamedPanelButton(state_, "Make grass"));
  runToolFrame(state_);
  const Layer grown = session_->foregroundLayer();
  ASSERT_GT(grown.polygons.size(), before.polygons.size());
  ASSERT_TRUE(state_.beforeLastMake.has_value());
  EXPECT_EQ(state_.status, "Made " + std::to_string(*integerValue(panel(), kGrasses)) + " blades");

  ASSERT_TRUE(undoLastMake(state_));
  EXPECT_FALSE(state_.beforeLastMake.has_value());
  const Layer &undone = session_->foregroundLayer();
  EXPECT_EQ(undone.points, before.points);
  EXPECT_EQ(undone.corners, before.corners);
  EXPECT_EQ(undone.polygons.size(), before.polygons.size());
  EXPECT_EQ(undone.vertexMaps.size(), before.vertexMaps.size());
  EXPECT_EQ(session_->scene().tags.size(), tagsBefore);
  EXPECT_FALSE(undoLastMake(state_));

  // The tool runs again on the scene as it was: with its non-zero seed the
  // same press makes the same grass, point for point.
  ASSERT_NE(*integerValue(panel(), 0x8013), 0);
  runToolFrame(state_);
  ASSERT_TRUE(pressNamedPanelButton(state_, "Make grass"));
  runToolFrame(state_);
  EXPECT_EQ(session_->foregroundLayer().points, grown.points);
  EXPECT_EQ(session_->foregroundLayer().corners, grown.corners);
}

// Exits 0 when the scene is as it was, the build is not counted as made and
// an error is shown; the status, the error and whether the tool runs go to
// standard error.
[[noreturn]] void makeGrassUnderCap(GuiState &state, const Layer &before) {
  if (!capAddressSpace(uint64_t{64} << 20)) failChild("no cap");
  pressNamedPanelButton(state, "Make grass");
  runToolFrame(state);
  const Layer &after = state.session->foregroundLayer();
  if (after.points.size() != before.points.size() ||
      after.polygons.size() != before.polygons.size()) {
    failChild("the short build's grass stayed in the scene");
  }
  if (state.unsavedGrass || state.beforeLastMake) failChild("the build counts as made");
  if (state.messages.empty() || !state.messages.back().error) failChild("no error shown");
  std::fprintf(stderr, "%s / %s / %s\n", state.status.c_str(),
               state.messages.back().second.c_str(), state.session->running() ? "running" : "");
  std::_Exit(0);
}

// A capped address space, in a child process: the largest build the panel
// allows cannot have its room, and none of what it made stays in the scene.
TEST_F(GuiActionsTest, AMakeGrassThatRunsOutOfMemoryKeepsNothingAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
#endif
  editPanelInteger(state_, control(kGrasses), 20000);
  editPanelInteger(state_, control(kSegments), 25);
  runToolFrame(state_);
  ASSERT_EQ(*integerValue(panel(), kGrasses), 20000);
  const Layer before = session_->foregroundLayer();
  EXPECT_EXIT(makeGrassUnderCap(state_, before), ::testing::ExitedWithCode(0),
              "The grass was not made / not enough memory for 20000 blades; [0-9]+ (was|were) "
              "made; none of it was kept\\. / running");
}

// Seed 0 in the panel: each press grows a layout of its own, the status
// names its seed, and that seed grows the same grass again.
TEST_F(GuiActionsTest, RandomSeedZeroNamesTheLayoutItChose) {
  editPanelInteger(state_, control(kRandomSeed), 0);
  runToolFrame(state_);
  const std::regex chosen(
      "Made [0-9]+ blades; random seed 0 chose the new layout ([0-9]+); \"Random seed\" \\1 "
      "grows it again");
  std::vector<std::vector<Position>> grasses;
  std::vector<int32_t> seeds;
  for (int press = 0; press < 2; ++press) {
    const size_t pointsBefore = session_->foregroundLayer().points.size();
    ASSERT_TRUE(pressNamedPanelButton(state_, "Make grass"));
    runToolFrame(state_);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(state_.status, match, chosen)) << state_.status;
    seeds.push_back(std::stoi(match[1]));
    EXPECT_EQ(*integerValue(panel(), kRandomSeed), 0) << "the panel keeps the artist's 0";
    const auto &points = session_->foregroundLayer().points;
    grasses.emplace_back(points.begin() + std::ptrdiff_t(pointsBefore), points.end());
  }
  EXPECT_NE(seeds[0], seeds[1]);
  EXPECT_NE(grasses[0], grasses[1]);

  // The first layout again, on the scene it was grown on.
  ASSERT_TRUE(restartTool(state_, makeDemoScene(), 0, -1));
  runToolFrame(state_);
  editPanelInteger(state_, control(kRandomSeed), seeds[0]);
  runToolFrame(state_);
  const size_t pointsBefore = session_->foregroundLayer().points.size();
  ASSERT_TRUE(pressNamedPanelButton(state_, "Make grass"));
  runToolFrame(state_);
  EXPECT_EQ(state_.status.find("random seed 0"), std::string::npos) << state_.status;
  const auto &points = session_->foregroundLayer().points;
  EXPECT_EQ(std::vector<Position>(points.begin() + std::ptrdiff_t(pointsBefore), points.end()),
            grasses[0]);
}

TEST_F(GuiActionsTest, AboutShowsTheToolsMessageInTheDialog) {
  ASSERT_TRUE(pressNamedPanelButton(state_, "About"));
  ASSERT_EQ(state_.messages.size(), 1u);
  EXPECT_FALSE(state_.messages.front().error);
  EXPECT_FALSE(state_.messages.front().first.empty());
}

TEST_F(GuiActionsTest, NoPolygonsInTheForegroundIsAnErrorDialog) {
  Scene scene = makeDemoScene();
  scene.layers.emplace_back().number = 1;  // an empty layer
  ASSERT_TRUE(restartTool(state_, std::move(scene), 1, -1));
  runToolFrame(state_);
  ASSERT_TRUE(pressNamedPanelButton(state_, "Make grass"));
  runToolFrame(state_);
  ASSERT_FALSE(state_.messages.empty());
  EXPECT_TRUE(state_.messages.back().error);
  EXPECT_EQ(state_.messages.back().second, "Need some polys in foreground layer.");
  EXPECT_FALSE(state_.beforeLastMake.has_value());
}

TEST_F(GuiActionsTest, AddPresetFillsTheShelfAndAPresetClickRestoresItsSettings) {
  editPanelInteger(state_, control(kGrasses), 321);
  ASSERT_TRUE(pressNamedPanelButton(state_, "Add preset"));
  runToolFrame(state_);
  ASSERT_TRUE(session_->services().shelf.clientWindowOpen());
  ASSERT_EQ(state_.shelf.presets.size(), 1u) << state_.shelf.error;
  EXPECT_EQ(state_.shelf.presets[0].image.width, 128);
  EXPECT_EQ(state_.shelf.presets[0].image.height, 128);

  editPanelInteger(state_, control(kGrasses), 5);
  ASSERT_TRUE(applyShelfPreset(state_, state_.shelf.presets[0].name));
  EXPECT_EQ(*integerValue(panel(), kGrasses), 321);
  EXPECT_TRUE(state_.thumbnail.stale);

  ASSERT_TRUE(pressNamedPanelButton(state_, "Presets"));
  runToolFrame(state_);
  EXPECT_FALSE(session_->services().shelf.clientWindowOpen());
}

TEST_F(GuiActionsTest, AMissingPresetIsAnErrorDialog) {
  // The shelf is empty here because the fixture gives each test its own cleared directory.
  EXPECT_FALSE(applyShelfPreset(state_, "nothing-here"));
  ASSERT_EQ(state_.messages.size(), 1u);
  EXPECT_TRUE(state_.messages.front().error);
}

TEST_F(GuiActionsTest, OpeningAFileThatCannotBeReadKeepsTheScene) {
  // The file has to be read before the current scene is given up; otherwise a failed open would
  // lose the user's work.
  const size_t points = session_->foregroundLayer().points.size();
  EXPECT_FALSE(openSceneFile(state_, (shelfDirectory_ / "missing.lwo").string()));
  ASSERT_EQ(state_.messages.size(), 1u);
  EXPECT_NE(state_.messages.front().second.find("missing.lwo"), std::string::npos);
  EXPECT_EQ(session_->foregroundLayer().points.size(), points);
  EXPECT_TRUE(session_->running());
}

TEST_F(GuiActionsTest, SavedScenesOpenAgain) {
  // The fixture removes this directory and only passes its path to the shelf, so it may not exist
  // yet when the scene is saved.
  std::filesystem::create_directories(shelfDirectory_);
  const std::string path = (shelfDirectory_ / "saved.obj").string();
  ASSERT_TRUE(saveSceneFile(state_, path));
  ASSERT_TRUE(openSceneFile(state_, path));
  EXPECT_EQ(state_.scenePath, path);
  // The OBJ writer leaves out curves and polygons of fewer than three corners, so equal counts
  // also show that nothing in the demo layer was dropped.
  EXPECT_EQ(session_->foregroundLayer().polygons.size(), makeDemoScene().layers[0].polygons.size());
  EXPECT_TRUE(session_->running());
}

TEST_F(GuiActionsTest, LayersMustFitTheScene) {
  // Layer 0 cannot be both foreground and background, and the demo scene has no layer 3. Each
  // refusal adds one message and leaves the running tool on its present layers.
  EXPECT_FALSE(chooseLayers(state_, 0, 0));
  EXPECT_FALSE(chooseLayers(state_, 3, -1));
  EXPECT_EQ(state_.messages.size(), 2u);
  EXPECT_TRUE(session_->running());
  EXPECT_EQ(session_->foregroundLayer().polygons.size(), makeDemoScene().layers[0].polygons.size());
}

}  // namespace

#endif
