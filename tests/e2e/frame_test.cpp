// The command line at the file boundary: an FBX ground from Blender in
// metres, --up for grounds that do not state their axis, the warning for a
// sideways ground, and info's bounding boxes and unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "formats/scene_io.h"
#include "swardsmith_runner.h"

namespace {

using swardsmith_e2e::CommandResult;
using swardsmith_e2e::groundLayer;
using swardsmith_e2e::writeScene;
using swardsmith_e2e::readScene;
using swardsmith_e2e::runSwardsmith;
using swardsmith_e2e::ScratchDirectory;
using swardsmith_e2e::writeText;

const std::string kBlenderGround = SWARDSMITH_TEST_DATA "/blender_ground.fbx";

const char kZUpGroundPly[] =
    "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
    "-2 -2 0\n2 -2 0\n2 2 0\n-2 2 0\n4 0 1 2 3\n";

TEST(FrameEndToEnd, InfoShowsTheUnitAndEachLayersBoundingBox) {
  ScratchDirectory directory;
  const CommandResult result = runSwardsmith(directory, {"info", kBlenderGround});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("  format: FBX, right-handed\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("  unit: metres, scaled by 0.01 from the file's unit\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("    bounding box: x -2 to 2, y "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(", z -2 to 2\n"), std::string::npos) << result.out;
}

TEST(FrameEndToEnd, GrassOnABlenderFbxGroundStandsOnItAtMetreScale) {
  ScratchDirectory directory;
  const std::string output = directory.path("grass.lwo");
  const CommandResult result = runSwardsmith(
      directory, {"grow", kBlenderGround, "-o", output, "--grass-count", "50", "--random-seed", "4",
                  "-q"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Scene scene = readScene(output);
  ASSERT_EQ(scene.layers.size(), 1u);
  double top = 0;
  for (const Position &p : scene.layers[0].points) {
    EXPECT_LE(std::abs(p[0]), 2.5);
    EXPECT_LE(std::abs(p[2]), 2.5);
    EXPECT_GE(p[1], -1e-6);
    top = std::max(top, p[1]);
  }
  EXPECT_GT(top, 0.05);  // blades of a fraction of a metre, not lost on a 400 m ground
  EXPECT_LT(top, 1.5);
}

TEST(FrameEndToEnd, UpZTurnsAZUpGroundAndOtherwiseTheRunWarns) {
  ScratchDirectory directory;
  const std::string ground = directory.path("ground.ply");
  writeText(ground, kZUpGroundPly);
  const CommandResult sideways = runSwardsmith(
      directory, {"grow", ground, "-o", directory.path("wall.lwo"), "--grass-count", "5"});
  EXPECT_EQ(sideways.status, 0) << sideways.err;
  EXPECT_NE(sideways.err.find("1 of 1 selected polygons, 100% of their area, face sideways"),
            std::string::npos)
      << sideways.err;
  EXPECT_NE(sideways.err.find("--up z"), std::string::npos) << sideways.err;

  for (const std::vector<std::string> &command :
       {std::vector<std::string>{"grow", ground, "-o", directory.path("lawn.lwo"), "--up", "z"},
        std::vector<std::string>{"preview", ground, "-o", directory.path("lawn.svg"), "--up", "Z"},
        std::vector<std::string>{"info", ground, "--up", "z"}}) {
    SCOPED_TRACE(command[0]);
    const CommandResult result = runSwardsmith(directory, command);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("sideways"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("sideways"), std::string::npos) << result.out;
  }
  const CommandResult info = runSwardsmith(directory, {"info", ground, "--up", "z"});
  EXPECT_NE(info.out.find("turned Y up"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("bounding box: x -2 to 2, y 0 to 0, z -2 to 2"), std::string::npos)
      << info.out;

  const CommandResult wrong = runSwardsmith(directory, {"info", ground, "--up", "x"});
  EXPECT_EQ(wrong.status, 2) << wrong.err;
}

// A ground that states its axis reads the same with --up z; each command that
// reads a ground says the option was ignored, unless told to be quiet.
TEST(FrameEndToEnd, UpZOnAGroundThatStatesItsAxisIsIgnoredWithANote) {
  ScratchDirectory directory;
  const std::string note =
      kBlenderGround + ": --up z is ignored: FBX files state their own up axis";
  for (const std::vector<std::string> &command :
       {std::vector<std::string>{"grow", kBlenderGround, "-o", directory.path("a.lwo"), "--up",
                                 "z", "--grass-count", "5"},
        std::vector<std::string>{"preview", kBlenderGround, "-o", directory.path("a.svg"), "--up",
                                 "z"},
        std::vector<std::string>{"info", kBlenderGround, "--up", "z"},
        std::vector<std::string>{"grow", "--background", kBlenderGround, "-o",
                                 directory.path("b.lwo"), "--up", "z", "--grass-count", "5"}}) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    const CommandResult result = runSwardsmith(directory, command);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find(note), std::string::npos) << result.err;
  }
  const CommandResult quiet =
      runSwardsmith(directory, {"grow", kBlenderGround, "-o", directory.path("c.lwo"), "--up", "z",
                                "--grass-count", "5", "-q"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  const CommandResult plain = runSwardsmith(directory, {"info", kBlenderGround});
  const CommandResult upZ = runSwardsmith(directory, {"info", kBlenderGround, "--up", "z"});
  EXPECT_EQ(upZ.out, plain.out);
  EXPECT_EQ(plain.err.find("--up"), std::string::npos) << plain.err;

  const CommandResult help = runSwardsmith(directory, {"grow", "--help"});
  EXPECT_NE(help.out.find("LWO2 and glTF 2.0 files are Y up and FBX and Collada files state "
                          "their axis: for them --up z is ignored, with a note."),
            std::string::npos)
      << help.out;
}

// The ground's points and corners in the output: as in the input between
// formats of one hand, mirrored (z negated, corners reversed) between LWO2
// and OBJ.
TEST(FrameEndToEnd, OnlyAChangeOfHandMirrorsTheGround) {
  ScratchDirectory directory;
  Scene ground;
  ground.layers.push_back(groundLayer(ground, 2, 0.5));
  writeScene(directory.path("ground.lwo"), ground);
  writeScene(directory.path("ground.obj"), ground);
  const Layer &input = ground.layers[0];
  struct Case {
    const char *input;
    const char *output;
    bool mirrored;
  };
  for (const Case &c : {Case{"ground.lwo", "out.lwo", false}, Case{"ground.obj", "out.obj", false},
                        Case{"ground.lwo", "out.obj", true}, Case{"ground.obj", "out.lwo", true}}) {
    SCOPED_TRACE(std::string(c.input) + " to " + c.output);
    const CommandResult result =
        runSwardsmith(directory, {"grow", directory.path(c.input), "-o", directory.path(c.output),
                                  "--grass-count", "5", "-q"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Scene out = readScene(directory.path(c.output));
    ASSERT_FALSE(out.layers.empty());
    const Layer &layer = out.layers[0];
    ASSERT_GT(layer.points.size(), input.points.size());
    for (size_t i = 0; i < input.points.size(); ++i) {
      const Position &p = input.points[i];
      EXPECT_EQ(layer.points[i], (Position{p[0], p[1], c.mirrored ? -p[2] : p[2]})) << i;
    }
    for (size_t polygon = 0; polygon < input.polygons.size(); ++polygon) {
      std::vector<uint32_t> expected(input.cornersOf(input.polygons[polygon]),
                                     input.cornersOf(input.polygons[polygon]) + 4);
      if (c.mirrored) std::reverse(expected.begin(), expected.end());
      const ScenePolygon &got = layer.polygons.at(polygon);
      EXPECT_EQ(std::vector<uint32_t>(layer.cornersOf(got), layer.cornersOf(got) + got.cornerCount),
                expected);
    }
  }
}

// A blade template from a file of the other hand is mirrored into the
// ground's frame: the same section as LWO2 or as OBJ gives the same grass.
TEST(FrameEndToEnd, ATemplateOfTheOtherHandGivesTheSameGrass) {
  ScratchDirectory directory;
  Scene ground;
  ground.layers.push_back(groundLayer(ground, 2, 0.0));
  writeScene(directory.path("ground.obj"), ground);
  Scene section;
  Layer &layer = section.layers.emplace_back();
  // Coordinates that LWO2's single precision holds exactly, as OBJ does.
  for (const Position &p :
       std::vector<Position>{{-0.03125, 0, 0}, {0.0, 0, 0.015625}, {0.03125, 0, 0.0078125}}) {
    layer.addPoint(p);
  }
  const uint32_t face[] = {0, 1, 2};
  layer.addPolygon(LWPOLTYPE_FACE, face, 3, kNoTag);
  std::string error;
  ASSERT_TRUE(writeSceneFile(directory.path("section.lwo"), section, Handedness::left, error));
  ASSERT_TRUE(writeSceneFile(directory.path("section.obj"), section, Handedness::left, error));
  // One output name in two folders, since an OBJ names its material library
  // after itself.
  for (const char *name : {"section.lwo", "section.obj"}) {
    std::filesystem::create_directory(directory.path(name + 8));
    const CommandResult result = runSwardsmith(
        directory, {"grow", directory.path("ground.obj"), "-o",
                    directory.path(std::string(name + 8) + "/grass.obj"), "--background",
                    directory.path(name), "--grass-count", "8", "-q"});
    ASSERT_EQ(result.status, 0) << result.err;
  }
  EXPECT_EQ(swardsmith_e2e::readBytes(directory.path("lwo/grass.obj")),
            swardsmith_e2e::readBytes(directory.path("obj/grass.obj")));
}

}  // namespace
