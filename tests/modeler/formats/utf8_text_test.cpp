/*
 * Checks that text counts as UTF-8 only if all of it is valid and is otherwise converted from
 * Latin-1 byte by byte, then follows such names from OBJ bytes through a scene into glTF.
 */
#include "formats/utf8_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "formats/gltf_writer.h"
#include "formats/obj_reader.h"
#include "modeler/formats/format_test_support.h"
#include "modeler/interchange/gltf_validation.h"

namespace {

TEST(AsUtf8, KeepsUtf8AndReadsAnythingElseAsLatin1) {
  // In the Latin-1 reading E4 becomes two bytes, C0 | E4 >> 6 = C3 and 80 | (E4 & 3F) = A4, while
  // the control bytes 80 and 90 become U+FFFD, which is EF BF BD.
  const std::pair<std::string, std::string> cases[] = {
      {"Grass", "Grass"},
      {"Gr\xC3\xA4s", "Gr\xC3\xA4s"},                      // already UTF-8
      {"Gr\xE4s", "Gr\xC3\xA4s"},                          // Latin-1
      {"\xFF\xFE", "\xC3\xBF\xC3\xBE"},                    // a byte-order mark of UTF-16
      {"a\x80z", "a\xEF\xBF\xBDz"},                        // a C1 control byte
      {"\xC3\xA4\xE4", "\xC3\x83\xC2\xA4\xC3\xA4"},        // mixed: the whole name is Latin-1
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xEF\xBF\xBD"},    // an encoded surrogate is no UTF-8
      {"\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                    // overlong
      {"\xF0\x9F\x8C\xB1", "\xF0\x9F\x8C\xB1"},            // a four-byte character
  };
  for (const auto &[text, expected] : cases) EXPECT_EQ(asUtf8(text), expected) << text;
}

TEST(GltfWriterNames, NamesThatAreNotUtf8AreConvertedAndTheFileIsWritten) {
  ScratchDirectory directory;
  // A hex escape takes in every hex digit that follows, so the space after \xFE and the s after
  // \xE4 are what end them.
  const std::string obj = "o \xFF\xFE layer\nusemtl Gr\xE4s\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";
  Scene scene;
  std::string error;
  ASSERT_TRUE(readObjBytes(reinterpret_cast<const uint8_t *>(obj.data()), obj.size(), "latin.obj",
                           scene, error))
      << error;
  const std::string path = directory.file("latin.gltf");
  ASSERT_TRUE(writeGltfFile(path, scene, error)) << error;
  const std::vector<uint8_t> bytes = fileBytes(path);
  // The parser throws on invalid UTF-8, so a name written unconverted would fail here, before the
  // comparisons.
  const nlohmann::json document = nlohmann::json::parse(bytes.begin(), bytes.end());
  EXPECT_EQ(document["materials"][0]["name"], "Gr\xC3\xA4s");
  EXPECT_EQ(document["meshes"][0]["name"], "\xC3\xBF\xC3\xBE layer");
  EXPECT_EQ(document["nodes"][0]["name"], "\xC3\xBF\xC3\xBE layer");
  const GltfValidation validation = validateGltf(path);
  // Where no validator is available, the test rests on the checks above.
  if (validation.available) {
    EXPECT_TRUE(validation.clean) << validation.report;
  }
}

}  // namespace
