// A small scene for the picture tests: a ground square, a grass quad above it,
// a template quad in the background layer, and preview lines over them.
#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

#include "scene/scene.h"
#include "view/camera.h"
#include "view/raster.h"
#include "view/scene_picture.h"

namespace picture_fixture {

inline void addSquare(Scene &scene, Layer &layer, double low, double high, double y,
                      int32_t colourTag) {
  const uint32_t first = layer.addPoint({low, y, low});
  layer.addPoint({low, y, high});
  layer.addPoint({high, y, high});
  layer.addPoint({high, y, low});
  const uint32_t corners[] = {first, first + 1, first + 2, first + 3};  // facing up
  const uint32_t polygon = layer.addPolygon(LWPOLTYPE_FACE, corners, 4, scene.tagIndex("Default"));
  layer.polygons[polygon].colourTag = colourTag;
}

// Layer 1: the ground, x and z from -1 to 1 at y = 0, and a grass quad from
// 0.2 to 0.6 at y = 0.5. Layer 2: a template quad from -0.8 to -0.4 at y = 0.3.
inline Scene smallScene() {
  Scene scene;
  Layer &foreground = scene.layers.emplace_back();
  foreground.number = 1;
  Layer &background = scene.layers.emplace_back();
  background.number = 2;
  Layer &front = scene.layers[0];
  addSquare(scene, front, -1, 1, 0, kNoTag);
  addSquare(scene, front, 0.2, 0.6, 0.5, scene.tagIndex(kGrassColourTag));
  addSquare(scene, scene.layers[1], -0.8, -0.4, 0.3, kNoTag);
  return scene;
}

// Three lines at y = 1, above everything, crossing at z = 0.4.
inline std::vector<PreviewLine> crossingLines() {
  return {
      {-1, 1, 0.4f, 1, 1, 0.4f}, {0.4f, 1, -1, 0.4f, 1, 1}, {-0.9f, 1, -0.9f, -0.9f, 1.2f, -0.9f}};
}

// True when colour is base scaled by one brightness (within rounding).
inline bool isShadeOf(RasterColour colour, RasterColour base) {
  const double brightness = static_cast<double>(colour[0]) / base[0];
  if (brightness <= 0.2 || brightness > 1.01) return false;
  for (size_t channel = 0; channel < colour.size(); ++channel) {
    if (std::abs(colour[channel] - base[channel] * brightness) > 1.5) return false;
  }
  return true;
}

inline RasterColour pixelAt(const RasterImage &image, const Camera &camera, ViewVector point) {
  const ScreenPoint screen = *projectToScreen(camera, point);
  return image.pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
}

}  // namespace picture_fixture
