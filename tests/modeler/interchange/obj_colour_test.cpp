// What OBJ files carry besides the mesh: the weight as the points' colour,
// normals, and surface colours through a material library beside the file.
#include <gtest/gtest.h>

#include <sstream>

#include "formats/obj_reader.h"
#include "formats/obj_writer.h"
#include "modeler/formats/format_test_support.h"

namespace {

std::string fileText(const std::string &path) {
  const std::vector<uint8_t> bytes = fileBytes(path);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::string> linesStartingWith(const std::string &text, const std::string &start) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// A ground quad of surface "Soil" and a grass triangle of surface "grass" with
// its root-to-tip weight, in one layer; a second layer without weights holds
// a triangle without a surface.
Scene lawnScene() {
  Scene scene;
  scene.surface("Soil").colour = {0.35f, 0.25f, 0.15f};
  scene.surface("grass").colour = {0.25f, 0.75f, 0.125f};
  Layer &lawn = scene.layers.emplace_back();
  lawn.number = 1;
  for (const Position &point : {Position{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1},
                                {0.5, 0, -0.5}, {0.6, 0, -0.5}, {0.55, 0.25, -0.5}}) {
    lawn.addPoint(point);
  }
  const uint32_t quad[] = {0, 1, 2, 3}, blade[] = {4, 5, 6};
  lawn.addPolygon(LWPOLTYPE_FACE, quad, 4, scene.tagIndex("Soil"));
  lawn.addPolygon(LWPOLTYPE_FACE, blade, 3, scene.tagIndex("grass"));
  const float weights[] = {0.0f, 0.0f, 0.5f};
  for (uint32_t k = 0; k < 3; ++k) lawn.vertexMap(LWVMAP_WGHT, "SW_thick", 1).set(4 + k, &weights[k]);

  Layer &stone = scene.layers.emplace_back();
  stone.number = 2;
  for (const Position &point : {Position{3, 0, 0}, {4, 0, 0}, {3, 1, 0}}) stone.addPoint(point);
  const uint32_t triangle[] = {0, 1, 2};
  stone.addPolygon(LWPOLTYPE_FACE, triangle, 3, kNoTag);
  return scene;
}

TEST(ObjColours, WeightsAreGreyPointColoursAndSurfacesGoToTheMaterialLibrary) {
  ScratchDirectory directory;
  std::string error;
  ASSERT_TRUE(writeObjFile(directory.file("my lawn.obj"), lawnScene(), error)) << error;

  const std::string obj = fileText(directory.file("my lawn.obj"));
  EXPECT_EQ(linesStartingWith(obj, "mtllib "), std::vector<std::string>{"mtllib my_lawn.mtl"});
  EXPECT_EQ(linesStartingWith(obj, "v "),
            (std::vector<std::string>{
                "v 0 0 0 1 1 1", "v 1 0 0 1 1 1", "v 1 0 -1 1 1 1", "v 0 0 -1 1 1 1",
                "v 0.5 0 -0.5 0 0 0", "v 0.6 0 -0.5 0 0 0", "v 0.55 0.25 -0.5 0.5 0.5 0.5",
                "v 3 0 0", "v 4 0 0", "v 3 1 0"}));
  EXPECT_EQ(linesStartingWith(obj, "usemtl "),
            (std::vector<std::string>{"usemtl Soil", "usemtl grass", "usemtl Default"}));

  const std::string library = fileText(directory.file("my_lawn.mtl"));
  EXPECT_EQ(linesStartingWith(library, "newmtl "),
            (std::vector<std::string>{"newmtl Soil", "newmtl grass", "newmtl Default"}));
  EXPECT_EQ(linesStartingWith(library, "Kd "),
            (std::vector<std::string>{"Kd 0.35 0.25 0.15", "Kd 0.25 0.75 0.125",
                                      "Kd 0.78 0.78 0.78"}));
}

// Every face corner names a normal: shared per point, and the corners of a
// ribbon whose faces lie back to back take the normal of their own face.
TEST(ObjColours, FaceCornersNameTheirNormals) {
  Scene scene = lawnScene();
  Layer &stone = scene.layers[1];
  const uint32_t back[] = {0, 2, 1};
  stone.addPolygon(LWPOLTYPE_FACE, back, 3, kNoTag);
  ScratchDirectory directory;
  std::string error;
  ASSERT_TRUE(writeObjFile(directory.file("lawn.obj"), scene, error)) << error;
  const std::string obj = fileText(directory.file("lawn.obj"));
  EXPECT_EQ(linesStartingWith(obj, "vn "),
            (std::vector<std::string>{
                // the ground quad's points, up; the blade's three, facing +z
                "vn 0 1 0", "vn 0 1 0", "vn 0 1 0", "vn 0 1 0", "vn 0 0 1", "vn 0 0 1",
                "vn 0 0 1",
                // the stone triangle and its twin, corner by corner
                "vn 0 0 1", "vn 0 0 1", "vn 0 0 1", "vn 0 0 -1", "vn 0 0 -1", "vn 0 0 -1"}));
  EXPECT_EQ(linesStartingWith(obj, "f "),
            (std::vector<std::string>{"f 1//1 2//2 3//3 4//4", "f 5//5 6//6 7//7",
                                      "f 8//8 9//9 10//10", "f 8//11 10//12 9//13"}));
}

TEST(ObjColours, SurfaceColoursComeBackFromTheLibraryBesideTheFile) {
  ScratchDirectory directory;
  std::string error;
  ASSERT_TRUE(writeObjFile(directory.file("lawn.obj"), lawnScene(), error)) << error;
  Scene read;
  ASSERT_TRUE(readObjFile(directory.file("lawn.obj"), read, error)) << error;
  for (const char *name : {"Soil", "grass"}) {
    ASSERT_NE(read.findSurface(name), nullptr) << name;
    EXPECT_EQ(read.findSurface(name)->colour, lawnScene().findSurface(name)->colour) << name;
  }
}

// A library is read from the file's own directory only; one that is missing,
// elsewhere or unreadable leaves the default colour, and the mesh is read as ever.
TEST(ObjColours, LibrariesOutsideTheFilesDirectoryOrMissingLeaveTheDefaultColour) {
  ScratchDirectory directory;
  const std::string library = "newmtl Soil\nKd 0.35 0.25 0.15\n";
  writeText(directory.file("soil.mtl"), library);
  writeText(directory.file("empty.mtl"), "# no materials\n");
  const std::string mesh = "v 0 0 0\nv 1 0 0\nv 0 0 -1\nusemtl Soil\nf 1 2 3\n";
  const Surface defaults;
  struct Case {
    const char *mtllib;
    std::array<float, 3> colour;
  };
  const std::string here = directory.file("");
  const Case cases[] = {
      {"soil.mtl", {0.35f, 0.25f, 0.15f}},
      {"missing.mtl soil.mtl", {0.35f, 0.25f, 0.15f}},
      {"missing.mtl", defaults.colour},
      {"empty.mtl", defaults.colour},
      {"../soil.mtl", defaults.colour},
      {"./soil.mtl", defaults.colour},
  };
  for (const Case &run : cases) {
    SCOPED_TRACE(run.mtllib);
    writeText(directory.file("ground.obj"), std::string("mtllib ") + run.mtllib + "\n" + mesh);
    Scene scene;
    std::string error;
    ASSERT_TRUE(readObjFile(directory.file("ground.obj"), scene, error)) << error;
    ASSERT_EQ(scene.layers.at(0).polygons.size(), 1u);
    ASSERT_NE(scene.findSurface("Soil"), nullptr);
    EXPECT_EQ(scene.findSurface("Soil")->colour, run.colour);
  }
  // Text in memory has no directory to look in.
  const std::string text = "mtllib soil.mtl\n" + mesh;
  Scene scene;
  std::string error;
  ASSERT_TRUE(readObjBytes(reinterpret_cast<const uint8_t *>(text.data()), text.size(),
                           "memory.obj", scene, error))
      << error;
  EXPECT_EQ(scene.findSurface("Soil")->colour, defaults.colour);
}

TEST(ObjColours, AFailedWriteLeavesNoNewLibraryBehind) {
  ScratchDirectory directory;
  Scene scene = lawnScene();
  scene.layers[0].points[1][0] = std::numeric_limits<double>::quiet_NaN();
  std::string error;
  EXPECT_FALSE(writeObjFile(directory.file("lawn.obj"), scene, error));
  EXPECT_TRUE(directory.entries().empty());
}

}  // namespace
