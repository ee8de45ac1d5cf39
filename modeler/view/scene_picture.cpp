/*
 * Turns a scene into a picture, either as pixels or as SVG text. Both renderers use the same two
 * visitors, which move points into the camera's frame, cut them at the near plane for a
 * perspective camera, project them and hand the result to a callback. The pixel renderer settles
 * overlapping polygons by its depth buffer, while the SVG renderer collects the shapes and sorts
 * them from far to near, so there overlap is decided for whole shapes. Preview lines come last in
 * both and lie over the scene.
 */
#include "view/scene_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Light from above, a little from the left and the front, fixed in the scene
// so that turning the camera does not change a polygon's shade. Both faces
// of a polygon are lit alike: a ground modelled upside down still reads.
const ViewVector kTowardsLight{-0.36, 0.84, -0.41};
// The share of its colour a polygon keeps when edge-on to the light; the other 0.65 grows as it
// turns to face it.
constexpr double kAmbient = 0.35;

ViewVector toVector(const Position &position) { return {position[0], position[1], position[2]}; }

// The host's polygon normal: (v1 − v0) × (vlast − v0), zero when degenerate.
ViewVector polygonNormal(const Layer &layer, const ScenePolygon &polygon) {
  if (polygon.cornerCount < 3) return {};
  const uint32_t *corners = layer.cornersOf(polygon);
  const ViewVector first = toVector(layer.points[corners[0]]);
  const ViewVector normal = cross(toVector(layer.points[corners[1]]) - first,
                                  toVector(layer.points[corners[polygon.cornerCount - 1]]) - first);
  const double length = std::sqrt(dot(normal, normal));
  // The zero vector later makes the light's dot product 0, so degenerate polygons and two-point
  // lines get the ambient share alone, with no division by zero.
  return length > 0 ? normal * (1 / length) : ViewVector{};
}

// Clamps before narrowing to a byte, since a value above 255 would otherwise wrap round to a dark
// one.
RasterColour shaded(RasterColour base, double brightness) {
  RasterColour result;
  for (size_t channel = 0; channel < result.size(); ++channel) {
    result[channel] =
        static_cast<uint8_t>(std::lround(std::clamp(base[channel] * brightness, 0.0, 255.0)));
  }
  return result;
}

RasterColour polygonColour(const SceneView &view, const Layer &layer, const ScenePolygon &polygon,
                           RasterColour layerColour) {
  // The tag is checked against both ends of the tag list before its name is looked up; a polygon
  // without a valid tag takes the layer's colour.
  const bool grass = polygon.colourTag >= 0 &&
                     static_cast<size_t>(polygon.colourTag) < view.scene->tags.size() &&
                     view.scene->tagName(polygon.colourTag) == kGrassColourTag;
  const RasterColour base = grass ? picture_colours::kGrass : layerColour;
  // A level polygon has a vertical normal, so facing is 0.84 and brightness 0.35 + 0.65 · 0.84 =
  // 0.896; a channel of 200 becomes 179.
  const double facing = std::abs(dot(polygonNormal(layer, polygon), kTowardsLight));
  return shaded(base, kAmbient + (1 - kAmbient) * facing);
}

// Curves and polygons of fewer than three corners are drawn as open lines.
bool isFilled(const ScenePolygon &polygon) {
  return polygon.type != LWPOLTYPE_CURV && polygon.cornerCount >= 3;
}

// Sutherland–Hodgman against the near plane: keeps the part of a polygon
// (closed) or polyline (open) in front of it.
void clipToNearPlane(const std::vector<ViewVector> &input, bool closed, double nearZ,
                     std::vector<ViewVector> &output) {
  output.clear();
  const size_t count = input.size();
  // A closed shape has an edge back to its first corner, an open one does not. The test for 0
  // keeps the unsigned count − 1 from wrapping to a huge number.
  const size_t edges = closed ? count : (count == 0 ? 0 : count - 1);
  if (count == 1 && input[0].z >= nearZ) output.push_back(input[0]);
  for (size_t i = 0; i < edges; ++i) {
    const ViewVector &from = input[i];
    const ViewVector &to = input[(i + 1) % count];
    const bool fromInside = from.z >= nearZ, toInside = to.z >= nearZ;
    // The loop appends the end of an edge, and the start of an open line is the end of none, so it
    // is added here. In a closed shape the last edge brings in corner 0.
    if (!closed && i == 0 && fromInside) output.push_back(from);
    // The crossing goes in before the edge's end, which keeps the corners in order. With the plane
    // at 2, an edge from z = 1 to z = 5 is cut at t = 0.25. A triangle with one corner behind the
    // plane comes out with four corners. The two ends lie on different sides, so the divisor is
    // not zero.
    if (fromInside != toInside) {
      const double t = (nearZ - from.z) / (to.z - from.z);
      output.push_back(from + (to - from) * t);
    }
    if (toInside) output.push_back(to);
  }
}

// What a visit hands over: the projected corners, the colour, and whether the
// shape is a filled polygon or an open line.
using ShapeVisitor =
    std::function<void(const std::vector<ScreenPoint> &, RasterColour, bool filled)>;

// Projects every polygon of both layers, reusing scratch arrays so that a
// scene of millions of blades costs no allocation per polygon.
void visitLayerShapes(const SceneView &view, const Camera &camera, const ShapeVisitor &visit) {
  std::vector<ViewVector> corners, clipped;
  std::vector<ScreenPoint> screen;
  const bool perspective = camera.kind == ViewKind::perspective;
  const double nearZ = nearPlaneDistance(camera);
  const std::pair<const Layer *, RasterColour> layers[2] = {
      {view.foreground, picture_colours::kForeground},
      {view.background, picture_colours::kBackground}};
  for (const auto &[layer, layerColour] : layers) {
    if (!layer) continue;
    for (const ScenePolygon &polygon : layer->polygons) {
      const uint32_t *indices = layer->cornersOf(polygon);
      corners.clear();
      for (uint32_t i = 0; i < polygon.cornerCount; ++i) {
        corners.push_back(toViewSpace(camera, toVector(layer->points[indices[i]])));
      }
      const bool filled = isFilled(polygon);
      if (perspective) {
        // Clipping must come before projection, because viewToScreen needs points at or beyond the
        // near plane in a perspective view.
        clipToNearPlane(corners, filled, nearZ, clipped);
        // Swapping hands the old storage to clipped, which is cleared and filled again for the
        // next polygon, so both arrays keep their capacity.
        corners.swap(clipped);
      }
      // Clipping can leave nothing of a shape, and a line needs two points where a filled polygon
      // needs three.
      if (corners.size() < (filled ? 3u : 2u)) continue;
      screen.clear();
      for (const ViewVector &corner : corners) screen.push_back(viewToScreen(camera, corner));
      // The colour comes from the polygon's scene points, not the clipped ones, so cutting it at
      // the near plane does not change its shade.
      visit(screen, polygonColour(view, *layer, polygon, layerColour), filled);
    }
  }
}

// Projects every preview line, cut at the near plane; none when it lies behind.
void visitPreviewLines(const SceneView &view, const Camera &camera,
                       const std::function<void(const ScreenPoint &, const ScreenPoint &)> &visit) {
  if (!view.previewLines) return;
  std::vector<ViewVector> ends, clipped;
  for (const PreviewLine &line : *view.previewLines) {
    ends = {toViewSpace(camera, {line[0], line[1], line[2]}),
            toViewSpace(camera, {line[3], line[4], line[5]})};
    if (camera.kind == ViewKind::perspective) {
      clipToNearPlane(ends, false, nearPlaneDistance(camera), clipped);
      ends.swap(clipped);
    }
    // A line wholly behind the near plane comes back empty, so there are no two ends to project.
    if (ends.size() < 2) continue;
    visit(viewToScreen(camera, ends[0]), viewToScreen(camera, ends[1]));
  }
}

std::string hexColour(RasterColour colour) {
  // Room for the #, six hex digits and the closing null.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour[0], colour[1], colour[2]);
  return text;
}

void appendNumber(std::string &out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  out += text;
}

void appendPoint(std::string &out, const ScreenPoint &point) {
  appendNumber(out, point.x);
  out += ' ';
  appendNumber(out, point.y);
}

// Owns a copy of its corners, because the visitor reuses its screen array for the next polygon
// while the shapes wait to be sorted.
struct SvgShape {
  std::vector<ScreenPoint> corners;
  RasterColour colour;
  bool filled;
  double meanDepth;
};

// Writes one path element: a triangle becomes M, a point, L, a point, L, a point, Z. An open line
// leaves out the Z and the fill.
void appendShape(std::string &out, const SvgShape &shape) {
  const std::string colour = hexColour(shape.colour);
  out += "<path d=\"M ";
  for (size_t i = 0; i < shape.corners.size(); ++i) {
    if (i > 0) out += " L ";
    appendPoint(out, shape.corners[i]);
  }
  if (shape.filled) {
    // A thin outline in the fill colour closes the hairline seams between
    // neighbouring polygons that renderers leave.
    out += " Z\" fill=\"" + colour + "\" stroke=\"" + colour + "\" stroke-width=\"0.5\"";
  } else {
    out += "\" fill=\"none\" stroke=\"" + colour + "\"";
  }
  out += " stroke-linejoin=\"round\"/>\n";
}

}  // namespace

// Takes in all points of both layers, including those no polygon uses, and both ends of the
// preview lines. With nothing to show the box stays empty.
BoundingBox sceneViewBounds(const SceneView &view) {
  BoundingBox box;
  for (const Layer *layer : {view.foreground, view.background}) {
    if (!layer) continue;
    for (const Position &point : layer->points) box.include(toVector(point));
  }
  if (view.previewLines) {
    for (const PreviewLine &line : *view.previewLines) {
      box.include({line[0], line[1], line[2]});
      box.include({line[3], line[4], line[5]});
    }
  }
  return box;
}

RasterImage renderSceneRaster(const SceneView &view, const Camera &camera) {
  // The image must be told of a perspective camera, or depth between corners would be interpolated
  // linearly and overlaps could come out wrong.
  RasterImage image(camera.width, camera.height, picture_colours::kBackdrop,
                    camera.kind == ViewKind::perspective);
  visitLayerShapes(view, camera,
                   [&](const std::vector<ScreenPoint> &corners, RasterColour colour, bool filled) {
                     if (filled) {
                       fillPolygon(image, corners, colour);
                       return;
                     }
                     // An open line of n points is drawn as n − 1 segments, without one back to
                     // the start.
                     for (size_t i = 1; i < corners.size(); ++i) {
                       drawLine(image, corners[i - 1], corners[i], colour, true);
                     }
                   });
  // These go in after the layers: lines store no depth, so a polygon filled later would paint over
  // them.
  visitPreviewLines(view, camera, [&](const ScreenPoint &from, const ScreenPoint &to) {
    drawLine(image, from, to, picture_colours::kPreviewLine, false);
  });
  return image;
}

std::string renderSceneSvg(const SceneView &view, const Camera &camera) {
  std::vector<SvgShape> shapes;
  visitLayerShapes(view, camera,
                   [&](const std::vector<ScreenPoint> &corners, RasterColour colour, bool filled) {
                     double depthSum = 0;
                     for (const ScreenPoint &corner : corners) depthSum += corner.depth;
                     // The visitor drops shapes of fewer than two points, so the divisor is at
                     // least 2.
                     shapes.push_back({corners, colour, filled, depthSum / corners.size()});
                   });
  // SVG paints in document order, so the farthest shape goes first: mean depth 8 is written before
  // 3 and covered by it. The stable sort keeps visiting order at equal depth, so the same scene
  // gives the same text.
  std::stable_sort(shapes.begin(), shapes.end(),
                   [](const SvgShape &a, const SvgShape &b) { return a.meanDepth > b.meanDepth; });

  const std::string width = std::to_string(camera.width), height = std::to_string(camera.height);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
  out += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" +
         hexColour(picture_colours::kBackdrop) + "\"/>\n";
  for (const SvgShape &shape : shapes) appendShape(out, shape);
  const std::string lineColour = hexColour(picture_colours::kPreviewLine);
  // Written after the shapes, and therefore painted on top of them.
  visitPreviewLines(view, camera, [&](const ScreenPoint &from, const ScreenPoint &to) {
    out += "<line x1=\"";
    appendNumber(out, from.x);
    out += "\" y1=\"";
    appendNumber(out, from.y);
    out += "\" x2=\"";
    appendNumber(out, to.x);
    out += "\" y2=\"";
    appendNumber(out, to.y);
    out += "\" stroke=\"" + lineColour + "\"/>\n";
  });
  out += "</svg>\n";
  return out;
}
