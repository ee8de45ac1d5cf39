/*
 * Checks the help text that lists the formats: its line lengths and entries, and that a format
 * with an entry of its own is not named again among the extensions listed after the mention of
 * Assimp.
 */
#include "formats/supported_formats.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(SupportedFormats, NamesEveryFormatOnceInLinesThatFitATerminal) {
  const std::string text = describeSupportedFormats();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string shown, imported;
  bool inImported = false;
  while (std::getline(lines, shown)) {
    EXPECT_LE(shown.size(), 80u) << shown;
    // Clearing the flag before the append and setting it after keeps out both the .blend entry and
    // the line that first names Assimp.
    if (shown.rfind("  .blend:", 0) == 0) inImported = false;
    // The added space replaces the line break, so " .3ds " matches even where the name ends its
    // line.
    if (inImported) imported += shown + " ";
    if (shown.find("Assimp") != std::string::npos) inImported = true;
  }
  for (const char *line : {"read and write .lwo (LWO2)", "read and write .obj (Wavefront OBJ)",
                           "read and write .glb, .gltf (glTF 2.0)", "read .fbx (FBX)",
                           "read .dae, .zae (Collada)", "read .ply (PLY)", "read .stl (STL)"}) {
    EXPECT_NE(text.find("\n  " + std::string(line) + ": "), std::string::npos) << line;
  }
  EXPECT_NE(imported.find(" .3ds "), std::string::npos);
  for (const char *named : {" .lwo ", " .obj ", " .fbx ", " .ply ", " .stl ", " .dae ", " .zae ",
                            " .glb ", " .gltf ", " .blend "}) {
    EXPECT_EQ((" " + imported).find(named), std::string::npos) << named;
  }
  EXPECT_NE(text.find(".blend: files of current Blender versions cannot be read; export as glTF"),
            std::string::npos);
}

}  // namespace
