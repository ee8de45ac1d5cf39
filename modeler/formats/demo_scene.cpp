/*
 * Samples a height and two weights, all fixed functions of x and z, on a square grid, then joins
 * the samples into quads that refer to the points by the order in which they were added.
 */
#include "formats/demo_scene.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCells = 24;
constexpr double kHalfSize = 2.0;

double groundHeight(double x, double z) {
  return 0.35 * std::sin(1.6 * x) * std::cos(1.3 * z) + 0.15 * std::sin(3.1 * x + 2.2 * z) +
         0.08 * std::cos(4.3 * z - 1.1 * x);
}

// Reaches -0.5 at distance 2 from the centre and stays there in the corners, because reach is
// capped at 1; at distance 1 it is 1 - 0.75 = 0.25.
float densityWeight(double x, double z) {
  const double reach = std::min(1.0, std::hypot(x, z) / kHalfSize);
  return static_cast<float>(1.0 - 1.5 * reach);
}

// Falls linearly from 1 on the curve to 0 at 0.5 to either side, measured along z; 0.25 away gives
// 0.5.
float pathWeight(double x, double z) {
  const double offCentre = std::fabs(z - 0.8 * std::sin(1.2 * x));
  return static_cast<float>(std::max(0.0, 1.0 - offCentre / 0.5));
}

// Matches the order in which makeDemoScene adds points, row fastest, with 25 points per column:
// column 1, row 0 is point 25.
uint32_t gridPoint(int column, int row) {
  return static_cast<uint32_t>(column * (kCells + 1) + row);
}

}  // namespace

Scene makeDemoScene() {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  layer.number = 0;
  layer.name = "Ground";
  Surface &ground = scene.surface("Ground");
  ground.colour = {0.42f, 0.34f, 0.22f};
  const int32_t surfaceTag = scene.tagIndex("Ground");

  layer.vertexMap(LWVMAP_WGHT, "Density", 1);
  layer.vertexMap(LWVMAP_WGHT, "Path", 1);
  VertexMap &density = layer.vertexMaps[0];  // taken once both exist: adding a map moves them
  VertexMap &path = layer.vertexMaps[1];
  const double step = 2.0 * kHalfSize / kCells;
  // Inclusive, because 24 cells need 25 lines of points each way.
  for (int column = 0; column <= kCells; ++column) {
    for (int row = 0; row <= kCells; ++row) {
      const double x = -kHalfSize + column * step, z = -kHalfSize + row * step;
      const uint32_t point = layer.addPoint({x, groundHeight(x, z), z});
      const float densityValue = densityWeight(x, z), pathValue = pathWeight(x, z);
      density.set(point, &densityValue);
      path.set(point, &pathValue);
    }
  }
  // Corners (x, z), (x, z + step), (x + step, z + step), (x + step, z): the
  // first and last edges give (0, 0, step) x (step, 0, 0) = (0, step^2, 0), up.
  for (int column = 0; column < kCells; ++column) {
    for (int row = 0; row < kCells; ++row) {
      const uint32_t corners[4] = {gridPoint(column, row), gridPoint(column, row + 1),
                                   gridPoint(column + 1, row + 1), gridPoint(column + 1, row)};
      layer.addPolygon(LWPOLTYPE_FACE, corners, 4, surfaceTag);
    }
  }
  return scene;
}
