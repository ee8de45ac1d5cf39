/*
 * Checks a preview request, fits a camera to the chosen layers and lines, and hands the rendered
 * picture to the SVG or PNG writer. The extension, size and layer checks come before rendering, so
 * a refused request returns false with its message in error and touches no file. The extension
 * alone selects the format.
 */
#include "view/preview_picture.h"

#include <algorithm>
#include <cctype>

#include "formats/atomic_file.h"
#include "formats/png_writer.h"
#include "view/scene_picture.h"
#include "formats/file_extension.h"

namespace {

constexpr int kLargestSide = 16384;

// Returns the first layer with that number, or null. The pointer leads into scene.layers, so the
// scene must stay unchanged while it is used.
const Layer *layerByNumber(const Scene &scene, int number) {
  for (const Layer &layer : scene.layers) {
    if (layer.number == number) return &layer;
  }
  return nullptr;
}

bool writeSvgFile(const std::string &path, const std::string &document, std::string &error) {
  return writeFileAtomically(
      path,
      [&](std::FILE *file, std::string &) {
        std::fwrite(document.data(), 1, document.size(), file);
        return true;
      },
      error);
}

}  // namespace

bool renderPreviewPicture(const std::string &path, const Scene &scene, int fgLayer, int bgLayer,
                          const std::vector<std::array<float, 6>> &previewLines, ViewKind view,
                          int width, int height, std::string &error) {
  const std::string extension = lowerExtension(path);
  if (extension != ".png" && extension != ".svg") {
    error = path + ": the picture must be a .png or an .svg file";
    return false;
  }
  // Checked before the raster image is allocated: at the largest size its colours alone take 16384
  // × 16384 × 3 bytes, about 805 MB.
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
    error = path + ": picture size " + std::to_string(width) + "x" + std::to_string(height) +
            " is outside 1x1 to " + std::to_string(kLargestSide) + "x" +
            std::to_string(kLargestSide);
    return false;
  }
  SceneView content{&scene, layerByNumber(scene, fgLayer), nullptr, &previewLines};
  if (!content.foreground) {
    error = path + ": the scene has no layer " + std::to_string(fgLayer);
    return false;
  }
  // A negative number means no background, whereas a missing layer is an error.
  if (bgLayer >= 0) {
    content.background = layerByNumber(scene, bgLayer);
    if (!content.background) {
      error = path + ": the scene has no layer " + std::to_string(bgLayer);
      return false;
    }
  }
  const Camera camera = fitCamera(view, sceneViewBounds(content), width, height);
  if (extension == ".svg") return writeSvgFile(path, renderSceneSvg(content, camera), error);
  const RasterImage image = renderSceneRaster(content, camera);
  return writePngFile(path, image.width, image.height, image.rgb.data(), error);
}
