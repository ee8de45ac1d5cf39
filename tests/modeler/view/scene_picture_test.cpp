/*
 * Draws small scenes as pixels and as SVG text and checks what comes out. In the drawing tests a
 * scene and its layers go into a SceneView, a Camera is fitted to its bounds or set by hand, and
 * the renderer gets both; pixels are then read by position or by projecting a scene point with
 * that same camera. Shaded polygons are compared through isShadeOf, since their brightness varies,
 * while the backdrop and the preview lines must match exactly. The SVG is taken apart with regular
 * expressions.
 */
#include "view/scene_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "modeler/view/picture_fixture.h"

namespace {

using picture_fixture::isShadeOf;
using picture_fixture::pixelAt;

TEST(ScenePictureTest, EachKindOfPolygonHasItsColourAndLinesLieOnTop) {
  const Scene scene = picture_fixture::smallScene();
  const std::vector<PreviewLine> lines = picture_fixture::crossingLines();
  const SceneView view{&scene, &scene.layers[0], &scene.layers[1], &lines};
  const Camera camera = fitCamera(ViewKind::top, sceneViewBounds(view), 120, 100);
  const RasterImage image = renderSceneRaster(view, camera);

  EXPECT_EQ(image.pixel(0, 0), picture_colours::kBackdrop);
  // The samples avoid each other's shapes: this one lies on bare ground outside both quads, the
  // grass sample is 0.1 away from the lines x = 0.4 and z = 0.4, and (0.4, 1, 0.4) is where those
  // two lines cross.
  EXPECT_TRUE(isShadeOf(pixelAt(image, camera, {-0.2, 0, 0.7}), picture_colours::kForeground));
  EXPECT_TRUE(isShadeOf(pixelAt(image, camera, {-0.6, 0.3, -0.6}), picture_colours::kBackground));
  EXPECT_TRUE(isShadeOf(pixelAt(image, camera, {0.5, 0.5, 0.3}), picture_colours::kGrass));
  EXPECT_EQ(pixelAt(image, camera, {0.4, 1, 0.4}), picture_colours::kPreviewLine);
  EXPECT_EQ(pixelAt(image, camera, {-0.7, 1, 0.4}), picture_colours::kPreviewLine);
}

// A file's grass surface takes the colour its "Green" tag names: the same
// green the pictures draw, so the grass looks in other programs as it did here.
TEST(ScenePictureTest, GrassIsDrawnInTheGreenThatFilesCarry) {
  std::array<float, 3> fileColour{};
  ASSERT_TRUE(namedColour(kGrassColourTag, fileColour));
  for (size_t channel = 0; channel < 3; ++channel) {
    // Files carry channels as floats and the pictures as bytes, so the float is scaled and rounded
    // first: 0.5 gives 127.5, which rounds to 128.
    EXPECT_EQ(std::lround(fileColour[channel] * 255), picture_colours::kGrass[channel]) << channel;
  }
}

TEST(ScenePictureTest, PolygonsFacingTheLightAreBrighter) {
  Scene scene = picture_fixture::smallScene();
  Layer &layer = scene.layers[0];
  // A wall standing on the ground's far edge, facing the front view.
  const uint32_t first = layer.addPoint({-1, 0, 1});
  layer.addPoint({-1, 1, 1});
  layer.addPoint({1, 1, 1});
  layer.addPoint({1, 0, 1});
  const uint32_t wall[] = {first, first + 1, first + 2, first + 3};
  layer.addPolygon(LWPOLTYPE_FACE, wall, 4, kNoTag);
  const SceneView view{&scene, &layer, nullptr, nullptr};
  Camera camera = fitCamera(ViewKind::perspective, sceneViewBounds(view), 200, 200);
  // The angles are replaced after the fit, so the samples below must be projected with this
  // changed camera.
  camera.yaw = 0;
  camera.pitch = 0.6;
  const RasterImage image = renderSceneRaster(view, camera);
  // Both samples lie at x = 0 while the grass quad starts at x = 0.2, so at yaw 0 it does not hide
  // them.
  const RasterColour ground = pixelAt(image, camera, {0, 0, -0.5});
  const RasterColour wallColour = pixelAt(image, camera, {0, 0.7, 1});
  EXPECT_TRUE(isShadeOf(ground, picture_colours::kForeground));
  EXPECT_TRUE(isShadeOf(wallColour, picture_colours::kForeground));
  // Comparing red alone is enough, because both colours have just been checked to be kForeground
  // scaled by one brightness.
  EXPECT_GT(ground[0], wallColour[0]);
}

// The square is 200 units wide and the eye only one unit from its middle, so part of it lies
// behind the eye, where a corner has no usable projection. The polygon has to be clipped before it
// is projected, not dropped whole.
TEST(ScenePictureTest, AGroundReachingBehindTheEyeIsCutAtTheNearPlane) {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  for (auto [x, z] : {std::pair{-100, -100}, {-100, 100}, {100, 100}, {100, -100}}) {
    layer.addPoint({double(x), 0, double(z)});
  }
  const uint32_t quad[] = {0, 1, 2, 3};
  layer.addPolygon(LWPOLTYPE_FACE, quad, 4, kNoTag);
  Camera camera;
  camera.width = 64;
  camera.height = 48;
  camera.pitch = 0.3;
  camera.distance = 1;  // the eye hovers 0.3 above the middle of the ground
  const SceneView view{&scene, &layer, nullptr, nullptr};
  const RasterImage image = renderSceneRaster(view, camera);
  // Row 47 is the bottom of the picture. Testing its middle and its left end shows that the
  // clipped ground still spans the width, and the top row looks over the horizon.
  EXPECT_TRUE(isShadeOf(image.pixel(32, 47), picture_colours::kForeground));
  EXPECT_TRUE(isShadeOf(image.pixel(0, 47), picture_colours::kForeground));
  EXPECT_EQ(image.pixel(32, 0), picture_colours::kBackdrop);
}

TEST(ScenePictureTest, CurvesAreDrawnAsLinesNotFilled) {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
    layer.addPoint({double(x), double(y), 0});
  const uint32_t corners[] = {0, 1, 2, 3};
  layer.addPolygon(LWPOLTYPE_CURV, corners, 4, kNoTag);
  const SceneView view{&scene, &layer, nullptr, nullptr};
  const Camera camera = fitCamera(ViewKind::front, sceneViewBounds(view), 50, 50);
  const RasterImage image = renderSceneRaster(view, camera);
  // The centre lies inside the outline, so it shows the backdrop only if nothing was filled. The
  // next sample is the middle of the first segment, from (-1, -1) to (1, -1), and does not depend
  // on whether the last corner joins back to the first.
  EXPECT_EQ(pixelAt(image, camera, {0, 0, 0}), picture_colours::kBackdrop);
  EXPECT_TRUE(isShadeOf(pixelAt(image, camera, {0, -1, 0}), picture_colours::kForeground));
}

// Checks that every element is closed and the document is one <svg> element.
bool wellFormed(const std::string &svg) {
  // Names of the elements still open, innermost last.
  std::vector<std::string> open;
  // Group 1 holds the slash of a closing tag, group 2 the name and group 4 the slash of a
  // self-closing tag. Group 3 is lazy so that this last slash is left for group 4.
  const std::regex tag(R"(<(/?)([a-zA-Z?][a-zA-Z0-9]*)([^<>]*?)(/?)>)");
  std::string rest;
  size_t elements = 0, position = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator();
       ++it) {
    const std::smatch &match = *it;
    // Anything but blanks between two tags is refused. That includes text content and markup the
    // pattern cannot match, so pictures with text elements would need a looser check.
    if (svg.find_first_not_of(" \n", position) < static_cast<size_t>(match.position()))
      return false;
    position = static_cast<size_t>(match.position() + match.length());
    const std::string name = match[2];
    // Skipped before the count, so that the prolog does not pass for the root element.
    if (name == "?xml") continue;
    if (match[1] == "/") {
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
    } else if (match[4] != "/") {
      // An opening tag with nothing open is accepted only as the first one; a later one would
      // start a second root.
      if (open.empty() && elements > 0) return false;
      open.push_back(name);
    }
    // Closing tags are counted too; only whether the count is above zero matters.
    ++elements;
  }
  return open.empty() && svg.find_first_not_of(" \n", position) == std::string::npos &&
         svg.find("<svg ") != std::string::npos;
}

// Gives the path fills in document order, which is painting order. A fill that is not six
// lower-case hex digits is left out, so callers check the size before indexing.
std::vector<RasterColour> pathFills(const std::string &svg) {
  std::vector<RasterColour> fills;
  // The backslash keeps the bracket and the quote apart, as together they would end the raw
  // string; the expression reads it as a plain quote.
  const std::regex fill(R"(<path [^>]*fill="#([0-9a-f]{6})\")");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), fill); it != std::sregex_iterator();
       ++it) {
    const unsigned long value = std::stoul((*it)[1].str(), nullptr, 16);
    // The casts keep the low byte of each shift: 4080c0 gives 64, 128 and 192.
    fills.push_back({uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
  }
  return fills;
}

TEST(ScenePictureTest, SvgPaintsFarthestFirstAndEndsWithOneLinePerPreviewLine) {
  const Scene scene = picture_fixture::smallScene();
  const std::vector<PreviewLine> lines = picture_fixture::crossingLines();
  const SceneView view{&scene, &scene.layers[0], &scene.layers[1], &lines};
  const Camera camera = fitCamera(ViewKind::top, sceneViewBounds(view), 120, 100);
  const std::string svg = renderSceneSvg(view, camera);

  EXPECT_TRUE(wellFormed(svg)) << svg;
  std::ptrdiff_t lineCount = 0;
  for (size_t at = svg.find("<line "); at != std::string::npos; at = svg.find("<line ", at + 1)) {
    ++lineCount;
  }
  EXPECT_EQ(lineCount, static_cast<std::ptrdiff_t>(lines.size()));
  // rfind gives npos, the largest value, when there is no line at all; the count above covers that
  // case.
  EXPECT_GT(svg.rfind("<line "), svg.rfind("<path "));

  const std::vector<RasterColour> fills = pathFills(svg);
  // Stops the test before the indexing below. The background quad is expected between the two
  // foreground ones, so the order must follow depth and not layer.
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_TRUE(isShadeOf(fills[0], picture_colours::kForeground));  // y = 0, farthest from above
  EXPECT_TRUE(isShadeOf(fills[1], picture_colours::kBackground));  // y = 0.3
  EXPECT_TRUE(isShadeOf(fills[2], picture_colours::kGrass));       // y = 0.5
}

TEST(ScenePictureTest, TheSameSceneGivesTheSamePicture) {
  const Scene scene = picture_fixture::smallScene();
  const std::vector<PreviewLine> lines = picture_fixture::crossingLines();
  const SceneView view{&scene, &scene.layers[0], &scene.layers[1], &lines};
  const Camera camera = fitCamera(ViewKind::perspective, sceneViewBounds(view), 80, 60);
  EXPECT_EQ(renderSceneRaster(view, camera).rgb, renderSceneRaster(view, camera).rgb);
  EXPECT_EQ(renderSceneSvg(view, camera), renderSceneSvg(view, camera));
}

}  // namespace
