// The picture of the `preview` command: the scene and the tool's live
// preview lines from one view, saved as PNG or SVG by the file's extension.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "view/camera.h"

// Renders the foreground layer fgLayer, the background layer bgLayer (-1:
// none) and the preview lines, each (x0, y0, z0, x1, y1, z1) in scene
// coordinates, into a width × height picture at path (".png" or ".svg", any
// case). The camera is fitted to everything drawn. The file is written whole
// or not at all; false with a message naming the file on any failure (an
// unknown extension, a missing layer, a size out of range, a write error).
bool renderPreviewPicture(const std::string &path, const Scene &scene, int fgLayer, int bgLayer,
                          const std::vector<std::array<float, 6>> &previewLines, ViewKind view,
                          int width, int height, std::string &error);
