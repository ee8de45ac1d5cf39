/*
 * Round-trips a demo scene under names whose extensions differ in case, then pins the whole error
 * text for extensions that cannot be read or written.
 */
#include "formats/scene_io.h"

#include <gtest/gtest.h>

#include "formats/demo_scene.h"
#include "modeler/formats/format_test_support.h"

namespace {

TEST(SceneIo, ChoosesTheFormatByExtensionInAnyCase) {
  ScratchDirectory directory;
  const Scene demo = makeDemoScene();
  for (const char *name : {"demo.lwo", "DEMO.LWO", "demo.Obj"}) {
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(writeSceneFile(directory.file(name), demo, error)) << error;
    Scene read;
    ASSERT_TRUE(readSceneFile(directory.file(name), read, error)) << error;
    EXPECT_EQ(read.layers[0].polygons.size(), demo.layers[0].polygons.size());
  }
  EXPECT_EQ(fileBytes(directory.file("demo.lwo")), fileBytes(directory.file("DEMO.LWO")));
  // An LWO2 file is an IFF container and starts with the tag FORM, so this tells it from OBJ text.
  const std::vector<uint8_t> lwo = fileBytes(directory.file("demo.lwo"));
  EXPECT_EQ(std::string(lwo.begin(), lwo.begin() + 4), "FORM");
}

TEST(SceneIo, UnknownExtensionListsTheSupportedOnes) {
  Scene scene;
  std::string error;
  // No such file is created here, yet the error is about the extension.
  EXPECT_FALSE(readSceneFile("field.xyz", scene, error));
  EXPECT_EQ(error,
            "field.xyz: cannot read \".xyz\" files; supported: .lwo, .obj, .glb, .gltf, .fbx, .dae, "
            ".zae, .ply, .stl and the importer's other formats (see swardsmith --help)");
  // The one dot belongs to the folder, so a search for the last dot in the whole path would
  // wrongly give ".d/field".
  EXPECT_FALSE(writeSceneFile("archive.d/field", scene, error));
  EXPECT_EQ(error,
            "archive.d/field: cannot write a file without an extension; supported: .lwo, .obj, "
            ".glb, .gltf");
  EXPECT_FALSE(writeSceneFile("field.fbx", scene, error));
  EXPECT_EQ(error, "field.fbx: cannot write \".fbx\" files; supported: .lwo, .obj, .glb, .gltf");
}

}  // namespace
