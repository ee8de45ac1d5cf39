#include "formats/supported_formats.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(SupportedFormats, NamesEveryFormatOnceInLinesThatFitATerminal) {
  const std::string text = describeSupportedFormats();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string line, imported;
  bool inImported = false;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind("  .blend:", 0) == 0) inImported = false;
    if (inImported) imported += line + " ";
    if (line.find("Assimp") != std::string::npos) inImported = true;
  }
  for (const char *entry : {"read and write .lwo (LWO2)", "read and write .obj (Wavefront OBJ)",
                            "read and write .glb, .gltf (glTF 2.0)", "read .fbx (FBX)",
                            "read .dae (Collada)", "read .ply (PLY)", "read .stl (STL)"}) {
    EXPECT_NE(text.find("\n  " + std::string(entry) + ": "), std::string::npos) << entry;
  }
  EXPECT_NE(imported.find(" .3ds "), std::string::npos);
  for (const char *named : {" .lwo ", " .obj ", " .fbx ", " .ply ", " .stl ", " .dae ", " .glb ",
                            " .gltf ", " .blend "}) {
    EXPECT_EQ((" " + imported).find(named), std::string::npos) << named;
  }
  EXPECT_NE(text.find(".blend: files of current Blender versions cannot be read; export as glTF"),
            std::string::npos);
}

}  // namespace
