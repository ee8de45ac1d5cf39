// The command line growing grass on grounds from other tools (PLY, glTF) and
// writing glTF for them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "../modeler/interchange/gltf_validation.h"
#include "../modeler/interchange/mesh_corners.h"
#include "formats/gltf_writer.h"
#include "formats/lwo2_reader.h"
#include "formats/scene_frame.h"

namespace {

struct RunResult {
  // Remains -1 if the command could not be started or did not exit normally, so it cannot be
  // mistaken for one of the exit statuses 0 or 1 the tests expect.
  int exitCode = -1;
  std::string output;  // standard output and error together
};

// The command goes through a shell, and the arguments are passed on as they are, so callers must
// wrap each path in quoted(). Standard error is joined to standard output, which lets a test look
// for a message without knowing its stream.
RunResult runSwardsmith(const std::string &arguments) {
  RunResult result;
  const std::string command = std::string("'") + SWARDSMITH_EXE + "' " + arguments + " 2>&1";
  std::FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  while (size_t read = std::fread(chunk, 1, sizeof(chunk), pipe)) result.output.append(chunk, read);
  // Only after the loop has read to the end of the output is the pipe closed; pclose then waits
  // for the command and returns a wait status, which has to be unpacked to get the exit code.
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string quoted(const std::string &path) { return "'" + path + "'"; }

// A flat 2 x 1 ground of two quads, Y up, seen from above.
const char *const kGroundPly = R"(ply
format ascii 1.0
element vertex 6
property float x
property float y
property float z
element face 2
property list uchar int vertex_indices
end_header
0 0 0
1 0 0
1 0 -1
0 0 -1
2 0 0
2 0 -1
4 0 1 2 3
4 1 4 5 2
)";

// The same ground as a glTF file of our own writing.
Scene groundScene() {
  Scene scene;
  scene.surface("turf").colour = {0.3f, 0.5f, 0.2f};
  // The reference points into scene.layers and holds only as long as no further layer is added.
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  for (const Position &point :
       {Position{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}, {2, 0, 0}, {2, 0, -1}}) {
    layer.addPoint(point);
  }
  // The same corner order as the two faces of kGroundPly. Both quads run counterclockwise seen
  // from above, so their normals point up the Y axis, and they share the edge between points 1 and
  // 2.
  const uint32_t left[] = {0, 1, 2, 3}, right[] = {1, 4, 5, 2};
  layer.addPolygon(LWPOLTYPE_FACE, left, 4, scene.tagIndex("turf"));
  layer.addPolygon(LWPOLTYPE_FACE, right, 4, scene.tagIndex("turf"));
  return scene;
}

// A failed ASSERT ends only this helper; the calling test continues without the file.
void writeText(const std::string &path, const std::string &text) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// Returns the first primitive whose material has this name, or nullptr. The pointer belongs to the
// model, which must outlive it. glTF readers mark a primitive without material by a negative
// index, so that is tested before the lookup.
const tinygltf::Primitive *primitiveOf(const tinygltf::Model &model, const std::string &material) {
  for (const tinygltf::Mesh &mesh : model.meshes) {
    for (const tinygltf::Primitive &primitive : mesh.primitives) {
      if (primitive.material >= 0 && model.materials.at(primitive.material).name == material) {
        return &primitive;
      }
    }
  }
  return nullptr;
}

// Holds for an indexed triangle list, with three indices to a triangle: a default blade's 36
// triangles take 108 indices.
size_t triangleCount(const tinygltf::Model &model, const tinygltf::Primitive &primitive) {
  return model.accessors.at(primitive.indices).count / 3;
}

size_t vertexCount(const tinygltf::Model &model, const tinygltf::Primitive &primitive) {
  return model.accessors.at(primitive.attributes.at("POSITION")).count;
}

// With the default settings a blade has 5 outline points over 5 segments:
// 26 points, 16 quadrilaterals and 4 triangles, so 36 triangles.
constexpr size_t kBladePoints = 26;
// The 26 points are 5 outline points on each of 5 levels plus one tip. An open blade has 4 strips
// between its outline points, so 4 x 4 = 16 quadrilaterals and 4 triangles at the tip, and 16 x 2
// + 4 = 36.
constexpr size_t kBladeTriangles = 36;

TEST(InterchangeEndToEnd, GrowsOnPlyAndGltfGroundsAndWritesGlb) {
  ScratchDirectory directory;
  writeText(directory.file("ground.ply"), kGroundPly);
  std::string error;
  ASSERT_TRUE(writeGltfFile(directory.file("ground.gltf"), groundScene(), error)) << error;

  // The PLY file names no surface, so its ground is looked up as "Default", while the glTF ground
  // keeps "turf". Two quads give 4 triangles in either case.
  struct Case {
    const char *input;
    const char *groundSurface;
    size_t groundTriangles;
  };
  for (const Case &run : {Case{"ground.ply", "Default", 4}, Case{"ground.gltf", "turf", 4}}) {
    SCOPED_TRACE(run.input);
    const std::string output = directory.file(std::string(run.input) + ".glb");
    const RunResult result = runSwardsmith("grow " + quoted(directory.file(run.input)) + " -o " +
                                           quoted(output) + " --grass-count 30 --random-seed 5 -q");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const tinygltf::Model model = loadGltf(output);

    const tinygltf::Primitive *ground = primitiveOf(model, run.groundSurface);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(triangleCount(model, *ground), run.groundTriangles);
    const tinygltf::Primitive *grass = primitiveOf(model, "grass");
    ASSERT_NE(grass, nullptr);
    // An exact count, 30 x 26 = 780: on open blades no point may be split into several vertices,
    // although each carries texture, colour and normal attributes.
    EXPECT_EQ(vertexCount(model, *grass), 30 * kBladePoints);
    EXPECT_EQ(triangleCount(model, *grass), 30 * kBladeTriangles);
    EXPECT_EQ(grass->attributes.count("TEXCOORD_0"), 1u);
    EXPECT_EQ(grass->attributes.count("_SW_THICK"), 1u);
    EXPECT_EQ(grass->attributes.count("COLOR_0"), 1u);
    EXPECT_EQ(grass->attributes.count("NORMAL"), 1u);
    // The blades' COLR tag "Green" colours their new surface; open blades show both sides.
    const tinygltf::Material &material = model.materials.at(grass->material);
    const std::vector<double> &colour = material.pbrMetallicRoughness.baseColorFactor;
    ASSERT_EQ(colour.size(), 4u);
    EXPECT_GT(colour[1], colour[0] + 0.2);
    EXPECT_GT(colour[1], colour[2] + 0.2);
    EXPECT_TRUE(material.doubleSided);

    // The blades stand on the ground and rise from it.
    const tinygltf::Accessor &positions = model.accessors.at(grass->attributes.at("POSITION"));
    // The ground lies at y = 0, so no blade may reach below it beyond rounding.
    EXPECT_GE(positions.minValues.at(1), -1e-6);
    EXPECT_GT(positions.maxValues.at(1), 0.0);

    const GltfValidation validation = validateGltf(output);
    // The validator is optional: without it the report is skipped and the checks above stand
    // alone.
    if (validation.available) {
      EXPECT_TRUE(validation.clean) << validation.report;
    }
  }
}

TEST(InterchangeEndToEnd, GlbOfARunHoldsWhatItsLwo2Holds) {
  ScratchDirectory directory;
  writeText(directory.file("ground.ply"), kGroundPly);
  // The fixed seed makes the two separate runs grow the same grass, without which their files
  // could not be compared.
  const std::string settings = " --grass-count 12 --random-seed 9 --closed on -q";
  for (const char *output : {"run.lwo", "run.glb"}) {
    const RunResult result = runSwardsmith("grow " + quoted(directory.file("ground.ply")) + " -o " +
                                           quoted(directory.file(output)) + settings);
    ASSERT_EQ(result.exitCode, 0) << result.output;
  }
  Scene lwo;
  std::string error;
  ASSERT_TRUE(readLwo2File(directory.file("run.lwo"), lwo, error)) << error;
  // The PLY ground is right-handed like glTF; the LWO2 holds the run mirrored.
  mirrorHandedness(lwo);
  const tinygltf::Model glb = loadGltf(directory.file("run.glb"));
  const Surface *grassSurface = lwo.findSurface("grass");
  ASSERT_NE(grassSurface, nullptr);
  EXPECT_GT(grassSurface->colour[1], grassSurface->colour[0] + 0.2f) << "the LWO2 grass is not green";

  // The two formats need not list triangles in the same order, so both lists are sorted before
  // they are compared corner by corner.
  std::vector<MeshTriangle> fromLwo = sceneTriangles(lwo), fromGlb = gltfTriangles(glb);
  std::sort(fromLwo.begin(), fromLwo.end());
  std::sort(fromGlb.begin(), fromGlb.end());
  // Checked apart from the comparison below, so that a failure shows both numbers.
  EXPECT_EQ(fromGlb.size(), fromLwo.size());
  EXPECT_TRUE(fromGlb == fromLwo) << "the glTF corners differ from the LWO2 corners";
  EXPECT_EQ(gltfVertexCount(glb), expectedGltfVertexCount(lwo));

  // Closed blades: the 6 points at outline position 0 (root, four levels,
  // tip) each get one more vertex for the u = 1 of the closing polygons.
  const tinygltf::Primitive *grass = primitiveOf(glb, "grass");
  ASSERT_NE(grass, nullptr);
  // 12 x (26 + 6) = 384 vertices. A glTF vertex has a single texture coordinate per set, so a
  // point used with both u = 0 and u = 1 must appear twice.
  EXPECT_EQ(vertexCount(glb, *grass), 12 * (kBladePoints + 6));
}

// --blade-attributes adds maps, and nothing else: the grass is the same.
TEST(InterchangeEndToEnd, BladeAttributesAddPerBladeMapsToTheSameGrass) {
  ScratchDirectory directory;
  writeText(directory.file("ground.ply"), kGroundPly);
  const std::string settings = " --grass-count 6 --random-seed 4 -q";
  for (const char *output : {"plain.glb", "plain.lwo"}) {
    ASSERT_EQ(runSwardsmith("grow " + quoted(directory.file("ground.ply")) + " -o " +
                            quoted(directory.file(output)) + settings)
                  .exitCode,
              0);
  }
  for (const char *output : {"attributes.glb", "attributes.lwo"}) {
    ASSERT_EQ(runSwardsmith("grow " + quoted(directory.file("ground.ply")) + " -o " +
                            quoted(directory.file(output)) + settings + " --blade-attributes")
                  .exitCode,
              0);
  }
  Scene plain, attributes;
  std::string error;
  ASSERT_TRUE(readLwo2File(directory.file("plain.lwo"), plain, error)) << error;
  ASSERT_TRUE(readLwo2File(directory.file("attributes.lwo"), attributes, error)) << error;
  const Layer &with = attributes.layers.at(0);
  // Points and corners must match exactly, not nearly: the option may not disturb the random
  // numbers that shape the blades.
  EXPECT_EQ(with.points, plain.layers.at(0).points);
  EXPECT_EQ(with.corners, plain.layers.at(0).corners);
  EXPECT_EQ(plain.layers.at(0).findVertexMap(LWVMAP_WGHT, "blade_id"), nullptr);
  const VertexMap *ids = with.findVertexMap(LWVMAP_WGHT, "blade_id");
  ASSERT_NE(ids, nullptr);
  // One value for each blade point, 6 x 26 = 156. The layer also holds the ground's points, which
  // therefore have no blade_id.
  EXPECT_EQ(ids->size(), 6 * kBladePoints);
  // The grass follows the ground in the layer, so the last point belongs to the last blade. Ids
  // count from 0, which makes the sixth blade number 5.
  EXPECT_EQ(ids->find(uint32_t(with.points.size() - 1))[0], 5.0f);
  ASSERT_NE(with.findVertexMap(LWVMAP_WGHT, "blade_random"), nullptr);
  ASSERT_NE(with.findVertexMap(LWID_('R', 'O', 'O', 'T'), "blade_root"), nullptr);

  const tinygltf::Model glb = loadGltf(directory.file("attributes.glb"));
  const tinygltf::Primitive *grass = primitiveOf(glb, "grass");
  ASSERT_NE(grass, nullptr);
  for (const char *attribute : {"_BLADE_ID", "_BLADE_RANDOM", "_ROOT", "_SW_THICK", "COLOR_0"}) {
    EXPECT_EQ(grass->attributes.count(attribute), 1u) << attribute;
  }
  const int roots = grass->attributes.at("_ROOT");
  EXPECT_EQ(glb.accessors.at(roots).type, TINYGLTF_TYPE_VEC3);
  // Every vertex of a blade carries the root position, not just those at its foot, so all of them
  // must give the ground's height of 0.
  for (size_t v = 0; v < glb.accessors.at(roots).count; ++v) {
    EXPECT_NEAR((gltfElement<float, 3>(glb, roots, v)[1]), 0.0f, 1e-6) << "a root off the ground";
  }
  EXPECT_EQ(gltfTriangles(glb), gltfTriangles(loadGltf(directory.file("plain.glb"))));
  const GltfValidation validation = validateGltf(directory.file("attributes.glb"));
  if (validation.available) {
    EXPECT_TRUE(validation.clean) << validation.report;
  }
}

TEST(InterchangeEndToEnd, CutOffGroundFailsNamingTheFileAndWritesNothing) {
  ScratchDirectory directory;
  const std::string ground = directory.file("cut.ply");
  // The first 60 characters end inside the header, five letters into the second "property" line,
  // so the reader meets neither end_header nor any point.
  writeText(ground, std::string(kGroundPly).substr(0, 60));
  const RunResult result =
      runSwardsmith("grow " + quoted(ground) + " -o " + quoted(directory.file("lawn.glb")) + " -q");
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find(ground), std::string::npos) << result.output;
  // The whole directory is listed, not just lawn.glb looked for, so a partial or temporary output
  // left behind would fail the test too.
  EXPECT_EQ(directory.entries(), std::vector<std::string>{"cut.ply"});
}

}  // namespace
