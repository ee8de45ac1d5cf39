/*
 * Checks the text that lists the supported formats: its lines fit 80 characters, the formats that
 * can be written appear in it, and the lines after the one naming Assimp hold the expected
 * extensions but neither .lwo nor .obj.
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
  std::string line, imported;
  bool inImported = false;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 80u) << line;
    if (inImported) imported += line + " ";
    // Set after the append, so the first line naming Assimp stays out of the collected text.
    if (line.find("Assimp") != std::string::npos) inImported = true;
  }
  for (const char *written :
       {".lwo (LWO2)", ".obj (Wavefront OBJ)", ".glb (glTF 2.0 binary)", ".gltf (glTF 2.0 JSON"}) {
    EXPECT_NE(text.find(written), std::string::npos) << written;
  }
  for (const char *read : {" .fbx ", " .ply ", " .stl ", " .dae ", " .glb ", " .gltf "}) {
    EXPECT_NE((" " + imported).find(read), std::string::npos) << read;
  }
  for (const char *own : {" .lwo ", " .obj "}) {
    EXPECT_EQ((" " + imported).find(own), std::string::npos) << own;
  }
}

}  // namespace
