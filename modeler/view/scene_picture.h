// A scene drawn from a camera: the foreground layer's polygons shaded by
// their facing, the background layer in a second colour, the grass in green
// and the tool's preview lines over everything. The command line's pictures
// and the window's viewport both draw through here, as pixels or as SVG.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scene/named_colours.h"
#include "scene/scene.h"
#include "view/camera.h"
#include "view/raster.h"

// A line from (x0, y0, z0) to (x1, y1, z1) in scene coordinates, as the
// tool's draw callback hands them over.
using PreviewLine = std::array<float, 6>;

struct SceneView {
  const Scene *scene = nullptr;
  const Layer *foreground = nullptr;                       // may be null
  const Layer *background = nullptr;                       // may be null
  const std::vector<PreviewLine> *previewLines = nullptr;  // may be null
};

namespace picture_colours {
inline constexpr RasterColour kBackdrop{38, 41, 46};
inline constexpr RasterColour kForeground{176, 142, 96};   // ground, lit full on
inline constexpr RasterColour kBackground{112, 128, 168};  // the template layer
inline constexpr RasterColour kGrass = kGrassGreen;
inline constexpr RasterColour kPreviewLine{255, 232, 48};
}  // namespace picture_colours

// The tool marks every polygon of a blade with this colour tag; those
// polygons are drawn as grass.
inline constexpr const char *kGrassColourTag = "Green";

// The box around every point of both layers and every preview line.
BoundingBox sceneViewBounds(const SceneView &view);

// The scene as pixels, depth-tested, with the preview lines on top.
RasterImage renderSceneRaster(const SceneView &view, const Camera &camera);

// The same picture as an SVG document: filled polygon paths in painter's
// order (farthest first), then one <line> per preview line.
std::string renderSceneSvg(const SceneView &view, const Camera &camera);
