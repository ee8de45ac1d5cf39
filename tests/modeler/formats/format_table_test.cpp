// The one table of formats: every extension chooses one format, what is
// written reads back, and formats that cannot be read say what to do.
#include "formats/supported_formats.h"

#include <gtest/gtest.h>

#include <set>

#include "formats/demo_scene.h"
#include "formats/scene_io.h"
#include "modeler/formats/format_test_support.h"

namespace {

TEST(FormatTable, EachExtensionBelongsToOneFormatWithAReader) {
  std::set<std::string> seen;
  for (const SceneFormat &format : sceneFormats()) {
    SCOPED_TRACE(format.name);
    EXPECT_NE(format.read, nullptr);
    EXPECT_FALSE(format.extensions.empty());
    for (const std::string &extension : format.extensions) {
      // insert reports false for an extension that is already in the set, so a clash between two
      // rows, or within one, fails with the extension's name.
      EXPECT_TRUE(seen.insert(extension).second) << extension;
      // Rows are compared by address, so sceneFormats and readFormatOf must hand out the same
      // table and not copies of it.
      EXPECT_EQ(readFormatOf("ground" + extension), &format);
    }
  }
  // The row for the importer's other formats lists its extensions too; an unlisted extension or a
  // name without one must not fall back to it.
  EXPECT_EQ(readFormatOf("ground.blend"), nullptr);
  EXPECT_EQ(readFormatOf("ground"), nullptr);
}

TEST(FormatTable, FormatsNameTheirFrame) {
  struct Case {
    const char *file;
    const char *format;
    bool written;
    Handedness handedness;
    UpRule up;
  };
  // The mixed case in a.LWO and a.Gltf shows that the lookup ignores the case of the extension.
  for (const Case &c : {
           Case{"a.LWO", "LWO2", true, Handedness::left, UpRule::yUp},
           Case{"a.obj", "Wavefront OBJ", true, Handedness::right, UpRule::chosen},
           Case{"a.glb", "glTF 2.0", true, Handedness::right, UpRule::yUp},
           Case{"a.Gltf", "glTF 2.0", true, Handedness::right, UpRule::yUp},
           Case{"a.fbx", "FBX", false, Handedness::right, UpRule::stated},
           Case{"a.dae", "Collada", false, Handedness::right, UpRule::stated},
           Case{"a.zae", "Collada", false, Handedness::right, UpRule::stated},
           Case{"a.ply", "PLY", false, Handedness::right, UpRule::chosen},
           Case{"a.stl", "STL", false, Handedness::right, UpRule::chosen},
           Case{"a.3ds", "other formats the Assimp importer reads", false, Handedness::right,
                UpRule::chosen},
       }) {
    SCOPED_TRACE(c.file);
    const SceneFormat *format = readFormatOf(c.file);
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->name, c.format);
    // A format that can be written is found as the very row used for reading; for a format that is
    // only read, the lookup gives null.
    EXPECT_EQ(writeFormatOf(c.file), c.written ? format : nullptr);
    EXPECT_EQ(format->handedness, c.handedness);
    EXPECT_EQ(format->up, c.up);
  }
}

TEST(FormatTable, EveryWrittenFormatReadsBack) {
  ScratchDirectory directory;
  Scene demo = makeDemoScene();
  for (const SceneFormat &format : sceneFormats()) {
    if (!format.write) continue;
    for (const std::string &extension : format.extensions) {
      SCOPED_TRACE(extension);
      const std::string path = directory.file("demo" + extension);
      std::string error;
      ASSERT_TRUE(writeSceneFile(path, demo, kHostHandedness, error)) << error;
      Scene read;
      ASSERT_TRUE(readSceneFile(path, read, error)) << error;
      ASSERT_FALSE(read.layers.empty());
      // Only the number of points is compared, so a writer or reader that merges or splits points
      // fails here.
      EXPECT_EQ(read.layers[0].points.size(), demo.layers[0].points.size());
    }
  }
}

// What a row says travels both ways comes back from a write and a read:
// a second layer, the surface colour, a UV map and the weight maps.
TEST(FormatTable, WhatARowCarriesBothWaysSurvivesARoundTrip) {
  ScratchDirectory directory;
  Scene scene = makeDemoScene();
  // All three parts are exact binary fractions, so a format that keeps colours as floats or
  // decimal text can return them unchanged for the exact comparison below.
  scene.surface("Ground").colour = {0.25f, 0.5f, 0.125f};
  Layer &ground = scene.layers[0];
  for (uint32_t point = 0; point < ground.points.size(); ++point) {
    // The map is the ground seen from above: the point at x = -2, z = -2 gets the UV (-2, -2).
    const float uv[2] = {float(ground.points[point][0]), float(ground.points[point][2])};
    ground.vertexMap(LWVMAP_TXUV, "ground", 2).set(point, uv);
  }
  // The copy is taken after the UV map is set, so both layers carry the same maps and differ in
  // their number.
  Layer rocks = ground;
  rocks.number = 1;
  // push_back may move the layers to new storage, so the reference ground must not be used after
  // this line.
  scene.layers.push_back(std::move(rocks));
  for (const SceneFormat &format : sceneFormats()) {
    if (!format.write) continue;
    SCOPED_TRACE(format.name);
    const std::string path = directory.file("round" + format.extensions[0]);
    std::string error;
    ASSERT_TRUE(writeSceneFile(path, scene, kHostHandedness, error)) << error;
    Scene read;
    ASSERT_TRUE(readSceneFile(path, read, error)) << error;
    ASSERT_FALSE(read.layers.empty());
    const Layer &first = read.layers[0];
    bool hasUvs = false, hasWeights = false;
    for (const VertexMap &map : first.vertexMaps) {
      hasUvs = hasUvs || map.type == LWVMAP_TXUV;
      hasWeights = hasWeights || map.type == LWVMAP_WGHT;
    }
    const Surface *surface = read.findSurface("Ground");
    // The comparisons work both ways: a row that claims kBoth must keep the item, and a row that
    // claims less must really lose it. A format that gains a feature therefore fails here until
    // its row is changed.
    EXPECT_EQ(read.layers.size() == 2, format.layers == kBoth);
    // The mask ignores further bits that surfaces may hold beside the two in kBoth.
    EXPECT_EQ(surface != nullptr, (format.surfaces & kBoth) == kBoth);
    // A missing surface counts as a lost colour, so surface is tested before it is dereferenced.
    EXPECT_EQ(surface && surface->colour == scene.surface("Ground").colour,
              format.colours == kBoth);
    EXPECT_EQ(hasUvs, format.uvs == kBoth);
    EXPECT_EQ(hasWeights, format.weights == kBoth);
  }
}

TEST(FormatTable, BlendFilesSayToExportGltf) {
  Scene scene;
  std::string error;
  // The test creates no such file, so the advice has to come from the name alone, before an
  // attempt to open it could fail with another message.
  EXPECT_FALSE(readSceneFile("farm/field.Blend", scene, error));
  EXPECT_EQ(error,
            "farm/field.Blend: .blend files of current Blender versions cannot be read; export as "
            "glTF from Blender (File > Export > glTF 2.0) and use the .glb");
  EXPECT_EQ(unreadableFormatAdvice("field.obj"), "");
}

}  // namespace
