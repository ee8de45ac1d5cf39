// The window opens every format the command line reads and saves every one
// it writes, through the same format table and frame conversions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/lwo2_reader.h"
#include "modeler/gui/gui_fixture.h"

#ifdef SWARDSMITH_MODULE_PATH

namespace {

using GuiFormatsTest = GuiSessionTest;

// A file that is missing or shorter than four bytes leaves NULs in the result, so a bad save shows
// up as a failed comparison with "glTF" and not as an exception.
std::string fileStart(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::string start(4, '\0');
  file.read(start.data(), 4);
  return start;
}

TEST_F(GuiFormatsTest, SavesAndOpensGlbAndMirrorsOnTheWayToLwo2) {
  std::filesystem::create_directories(shelfDirectory_);
  const std::string glb = (shelfDirectory_ / "ground.glb").string();
  const std::string lwo = (shelfDirectory_ / "again.lwo").string();
  ASSERT_TRUE(saveSceneFile(state_, glb));
  EXPECT_EQ(fileStart(glb), "glTF");

  ASSERT_TRUE(openSceneFile(state_, glb));
  EXPECT_EQ(state_.scenePath, glb);
  EXPECT_EQ(state_.sceneHandedness, Handedness::right);
  EXPECT_TRUE(session_->running());
  const Layer demo = makeDemoScene().layers[0];
  EXPECT_EQ(session_->foregroundLayer().points.size(), demo.points.size());

  // The glTF holds the demo ground mirrored into its right-handed frame;
  // saved as LWO2 it is the demo ground again.
  ASSERT_TRUE(saveSceneFile(state_, lwo));
  // The file is read back with the LWO2 reader itself, not through openSceneFile, so the bounds
  // are the ones stored on disk.
  Scene saved;
  std::string error;
  ASSERT_TRUE(readLwo2File(lwo, saved, error)) << error;
  // Bounds do not depend on the order of the points, and 1e-6 leaves room for single-precision
  // rounding in the files.
  const Bounds expected = layerBounds(demo), got = layerBounds(saved.layers[0]);
  for (size_t axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(got.min[axis], expected.min[axis], 1e-6);
    EXPECT_NEAR(got.max[axis], expected.max[axis], 1e-6);
  }
}

TEST_F(GuiFormatsTest, OpenTurnsAZUpGroundWhenAskedAndWarnsWhenNot) {
  std::filesystem::create_directories(shelfDirectory_);
  const std::string ply = (shelfDirectory_ / "ground.ply").string();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is opened below. The square lies in the plane z = 0.
  std::ofstream(ply) << "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\n"
                        "property float y\nproperty float z\nelement face 1\n"
                        "property list uchar int vertex_indices\nend_header\n"
                        "-2 -2 0\n2 -2 0\n2 2 0\n-2 2 0\n4 0 1 2 3\n";
  state_.messages.clear();
  ASSERT_TRUE(openSceneFile(state_, ply, UpAxis::z));
  EXPECT_TRUE(state_.messages.empty());
  // Turning z up into y up takes (x, y, z) to (x, z, -y), so the first vertex (-2, -2, 0) becomes
  // (-2, 0, 2).
  EXPECT_EQ(session_->foregroundLayer().points[0], (Position{-2, 0, 2}));

  // Read as y up, the same square stands on edge. The open still succeeds, and the one message is
  // a hint, not an error.
  ASSERT_TRUE(openSceneFile(state_, ply, UpAxis::y));
  ASSERT_EQ(state_.messages.size(), 1u);
  EXPECT_FALSE(state_.messages.front().error);
  EXPECT_NE(state_.messages.front().second.find("--up z"), std::string::npos);
}

}  // namespace

#endif
