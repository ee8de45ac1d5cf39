/*
 * Writes a small RGB picture and decodes it with libpng, so the result is judged independently of
 * the writer, then checks that a picture without pixels is refused.
 */
#include "formats/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include "modeler/formats/format_test_support.h"

namespace {

TEST(PngWriter, WritesPixelsThatReadBack) {
  ScratchDirectory directory;
  const std::string path = directory.file("picture.png");
  // Width 3, height 2 and three channels make 18 bytes. The values run from 0 to 221 without
  // repeating, so swapped rows or channels show up.
  std::vector<uint8_t> pixels(3 * 2 * 3);
  for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k * 13);
  std::string error;
  ASSERT_TRUE(writePngFile(path, 3, 2, pixels.data(), error)) << error;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from the format.
  image.format = PNG_FORMAT_RGB;
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
  EXPECT_EQ(read, pixels);
}

TEST(PngWriter, RefusesAnEmptyPicture) {
  ScratchDirectory directory;
  const uint8_t pixel[3] = {};
  std::string error;
  EXPECT_FALSE(writePngFile(directory.file("empty.png"), 0, 5, pixel, error));
  EXPECT_NE(error.find("empty.png: no picture"), std::string::npos) << error;
  EXPECT_TRUE(directory.entries().empty());
}

}  // namespace
