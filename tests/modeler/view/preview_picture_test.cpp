/*
 * Renders pictures to real files and reads them back. Each test gets its own temporary directory,
 * calls renderPreviewPicture with layer numbers, a view and a size, and then looks at the file or
 * at the error text. To find the pixel of a scene point, a test rebuilds the camera with fitCamera
 * over sceneViewBounds, so these checks hold only while the renderer fits its camera in the same
 * way.
 */
#include "view/preview_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "modeler/view/picture_fixture.h"

namespace {

namespace fs = std::filesystem;

// The scene and lines are built anew for each test, and the directory exists only between SetUp
// and TearDown.
class PreviewPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("preview_picture_test_" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The seed and test name can repeat in a later run, so files left by an interrupted run are
    // removed first.
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string file(const std::string &name) const { return (directory_ / name).string(); }

  fs::path directory_;
  const Scene scene_ = picture_fixture::smallScene();
  // Initialising this from crossingLines() compiles only while PreviewLine is the same type as
  // this array of six floats.
  const std::vector<std::array<float, 6>> lines_ = picture_fixture::crossingLines();
};

// Uses EXPECT because ASSERT needs a function that returns void. A failed read is reported and the
// function still returns an image.
RasterImage readPng(const std::string &path) {
  png_image image{};
  // libpng checks the version before it reads the header. The header then supplies the width and
  // height, and the format set afterwards asks for three bytes per pixel.
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
  image.format = PNG_FORMAT_RGB;
  RasterImage result(static_cast<int>(image.width), static_cast<int>(image.height), {0, 0, 0});
  // A row stride of 0 means rows packed without gaps, so rgb must hold width * height * 3 bytes.
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr));
  return result;
}

TEST_F(PreviewPictureTest, PngHoldsTheSceneFromTheChosenView) {
  const std::string path = file("top.png");
  std::string error;
  ASSERT_TRUE(renderPreviewPicture(path, scene_, 1, 2, lines_, ViewKind::top, 120, 100, error))
      << error;
  const RasterImage image = readPng(path);
  ASSERT_EQ(image.width, 120);
  ASSERT_EQ(image.height, 100);

  const SceneView view{&scene_, &scene_.layers[0], &scene_.layers[1], &lines_};
  const Camera camera = fitCamera(ViewKind::top, sceneViewBounds(view), 120, 100);
  EXPECT_EQ(image.pixel(0, 0), picture_colours::kBackdrop);
  // The sample points keep clear of the lines at x = 0.4 and z = 0.4. Polygons are shaded, so they
  // are compared by hue, while the backdrop and lines must match exactly.
  EXPECT_TRUE(picture_fixture::isShadeOf(picture_fixture::pixelAt(image, camera, {-0.2, 0, 0.7}),
                                         picture_colours::kForeground));
  EXPECT_TRUE(picture_fixture::isShadeOf(picture_fixture::pixelAt(image, camera, {-0.6, 0.3, -0.6}),
                                         picture_colours::kBackground));
  EXPECT_TRUE(picture_fixture::isShadeOf(picture_fixture::pixelAt(image, camera, {0.5, 0.5, 0.3}),
                                         picture_colours::kGrass));
  EXPECT_EQ(picture_fixture::pixelAt(image, camera, {0.4, 1, -0.7}), picture_colours::kPreviewLine);
}

TEST_F(PreviewPictureTest, WithoutABackgroundLayerItsPolygonsAreLeftOut) {
  const std::string path = file("front.PNG");
  std::string error;
  // A background number of -1 means no background layer. The upper-case extension must still
  // select PNG.
  ASSERT_TRUE(renderPreviewPicture(path, scene_, 1, -1, {}, ViewKind::top, 64, 64, error)) << error;
  const RasterImage image = readPng(path);
  const SceneView view{&scene_, &scene_.layers[0], nullptr, nullptr};
  const Camera camera = fitCamera(ViewKind::top, sceneViewBounds(view), 64, 64);
  // This is the middle of the template quad. Seen from above, its height does not shift the pixel,
  // so the ground below shows there.
  EXPECT_TRUE(picture_fixture::isShadeOf(picture_fixture::pixelAt(image, camera, {-0.6, 0.3, -0.6}),
                                         picture_colours::kForeground));
}

TEST_F(PreviewPictureTest, SvgIsChosenByTheExtension) {
  const std::string path = file("side.svg");
  std::string error;
  ASSERT_TRUE(renderPreviewPicture(path, scene_, 1, 2, lines_, ViewKind::right, 300, 200, error))
      << error;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // rfind with position 0 matches only at the start of the text, so nothing may come before the
  // XML declaration.
  EXPECT_EQ(text.str().rfind("<?xml", 0), 0u);
  EXPECT_NE(text.str().find("width=\"300\" height=\"200\""), std::string::npos);
}

TEST_F(PreviewPictureTest, RefusalsNameTheFileAndWriteNothing) {
  struct Case {
    const char *name;
    int fgLayer, bgLayer, width, height;
    const char *problem;
  };
  const Case cases[] = {
      {"picture.jpg", 1, -1, 10, 10, "must be a .png or an .svg"},
      {"picture", 1, -1, 10, 10, "must be a .png or an .svg"},
      {"picture.png", 7, -1, 10, 10, "no layer 7"},
      {"picture.png", 1, 9, 10, 10, "no layer 9"},
      {"picture.svg", 1, -1, 0, 10, "outside"},
      {"picture.png", 1, -1, 10, 100000, "outside"},
  };
  // The picture names repeat between cases, so a file written by one refusal would also fail later
  // ones.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.name);
    std::string error;
    EXPECT_FALSE(renderPreviewPicture(path, scene_, c.fgLayer, c.bgLayer, lines_,
                                      ViewKind::perspective, c.width, c.height, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST_F(PreviewPictureTest, AnUnwritableDirectoryIsAnError) {
  std::string error;
  // The layer and size are valid and the directory "missing" is never created, so the failure must
  // come from writing the file.
  EXPECT_FALSE(renderPreviewPicture(file("missing/picture.png"), scene_, 1, -1, lines_,
                                    ViewKind::front, 10, 10, error));
  EXPECT_NE(error.find("missing/picture.png"), std::string::npos) << error;
}

}  // namespace
