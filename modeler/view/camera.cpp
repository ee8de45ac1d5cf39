/*
 * Turns scene points into pixels for one perspective and three fixed orthographic views, and
 * builds and moves the cameras that do so. A point passes through toViewSpace, which measures it
 * along the axes from cameraFrame, then through viewToScreen, which scales it and flips y.
 * Fitting, projection and panning share cameraFrame, so a change to its axes moves them together.
 * The state sits in the caller's Camera: distance and verticalFieldOfView size a perspective view,
 * halfHeight an orthographic one.
 */
#include "view/camera.h"

#include <algorithm>
#include <cmath>

namespace {

// The perspective view a fitted camera starts with: from the front right,
// somewhat above, so that a ground and the blades on it both read.
constexpr double kFittedYaw = -0.6;
constexpr double kFittedPitch = 0.5;
constexpr double kFitMargin = 1.1;
constexpr double kPitchLimit = 1.5607963;  // short of a right angle, so the frame stays defined

// A zero vector comes back unchanged instead of being divided by its zero length.
ViewVector normalised(ViewVector v) {
  const double length = std::sqrt(dot(v, v));
  return length > 0 ? v * (1 / length) : v;
}

// In a perspective view the scale holds only at the target's depth, where half the picture height
// spans distance × tan(half the field of view).
double pixelsPerWorldUnitAtTarget(const Camera &camera) {
  const double halfHeightInWorld = camera.kind == ViewKind::perspective
                                       ? camera.distance * std::tan(camera.verticalFieldOfView / 2)
                                       : camera.halfHeight;
  return (camera.height / 2.0) / halfHeightInWorld;
}

// Half the diagonal, with a floor so that a box holding a single point still gives a usable size.
double boxRadius(const BoundingBox &box) {
  const ViewVector diagonal = box.high - box.low;
  return std::max(std::sqrt(dot(diagonal, diagonal)) / 2, 1e-3);
}

// Bits 0, 1 and 2 of corner pick the high side in x, y and z: corner 5 (binary 101) is high x, low
// y, high z.
ViewVector boxCorner(const BoundingBox &box, int corner) {
  return {(corner & 1) ? box.high.x : box.low.x, (corner & 2) ? box.high.y : box.low.y,
          (corner & 4) ? box.high.z : box.low.z};
}

// Half the world height an orthographic camera needs to show every corner.
double orthographicHalfHeight(const Camera &camera, const BoundingBox &box) {
  const CameraFrame frame = cameraFrame(camera);
  const double aspect = static_cast<double>(camera.width) / camera.height;
  double needed = 1e-3;
  for (int corner = 0; corner < 8; ++corner) {
    const ViewVector offset = boxCorner(box, corner) - camera.target;
    needed = std::max(needed, std::abs(dot(offset, frame.up)));
    // Half the width shown is halfHeight × aspect, so sideways offsets are divided by the aspect:
    // at 640x480 a corner 8 units to the right needs a half height of 6, or 6.6 with the margin.
    needed = std::max(needed, std::abs(dot(offset, frame.right)) / aspect);
  }
  return needed * kFitMargin;
}

// The eye distance at which a perspective camera sees every corner: a corner
// at offset (x, y, z) in the camera's frame shows while |x| / (d + z) and
// |y| / (d + z) stay within the tangents of the half fields of view.
double perspectiveDistance(const Camera &camera, const BoundingBox &box) {
  const CameraFrame frame = cameraFrame(camera);
  const double aspect = static_cast<double>(camera.width) / camera.height;
  const double tanVertical = std::tan(camera.verticalFieldOfView / 2);
  const double tanHorizontal = tanVertical * aspect;
  const double clearance = 0.05 * boxRadius(box);  // keeps the eye out of the box
  double needed = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const ViewVector offset = boxCorner(box, corner) - camera.target;
    const double along = dot(offset, frame.forward);
    needed = std::max(needed, clearance - along);
    // Solves the limit above for d. With the corner 2 to the right and 1 beyond the target and a
    // tangent of 0.5, d = 2 × 1.1 / 0.5 − 1 = 3.4.
    needed =
        std::max(needed, std::abs(dot(offset, frame.right)) * kFitMargin / tanHorizontal - along);
    needed = std::max(needed, std::abs(dot(offset, frame.up)) * kFitMargin / tanVertical - along);
  }
  return needed;
}

}  // namespace

const char *viewKindName(ViewKind kind) {
  switch (kind) {
    case ViewKind::perspective:
      return "perspective";
    case ViewKind::top:
      return "top";
    case ViewKind::front:
      return "front";
    case ViewKind::right:
      return "right";
  }
  return "perspective";
}

std::optional<ViewKind> parseViewKind(const std::string &name) {
  // Matches against viewKindName, so both directions share one spelling and case matters. A new
  // kind must also join this list to be parsed.
  for (ViewKind kind : {ViewKind::perspective, ViewKind::top, ViewKind::front, ViewKind::right}) {
    if (name == viewKindName(kind)) return kind;
  }
  return std::nullopt;
}

void BoundingBox::include(ViewVector point) {
  // The first point replaces both corners; merging it with the inverted defaults would leave 1 and
  // −1 in the bounds.
  if (empty()) {
    low = high = point;
    return;
  }
  low = {std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z)};
  high = {std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z)};
}

CameraFrame cameraFrame(const Camera &camera) {
  switch (camera.kind) {
    case ViewKind::top:
      return {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    case ViewKind::front:
      return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    case ViewKind::right:
      return {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    case ViewKind::perspective:
      break;
  }
  const ViewVector forward{std::cos(camera.pitch) * std::sin(camera.yaw), -std::sin(camera.pitch),
                           std::cos(camera.pitch) * std::cos(camera.yaw)};
  // Left-handed: right = up × forward, up = forward × right.
  const ViewVector right = normalised(cross({0, 1, 0}, forward));
  return {right, cross(forward, right), forward};
}

ViewVector cameraEye(const Camera &camera) {
  return camera.target - cameraFrame(camera).forward * camera.distance;
}

double nearPlaneDistance(const Camera &camera) { return std::max(camera.distance * 1e-3, 1e-6); }

ViewVector toViewSpace(const Camera &camera, ViewVector world) {
  const CameraFrame frame = cameraFrame(camera);
  const ViewVector offset = world - cameraEye(camera);
  return {dot(offset, frame.right), dot(offset, frame.up), dot(offset, frame.forward)};
}

ScreenPoint viewToScreen(const Camera &camera, ViewVector view) {
  const double centreX = camera.width / 2.0;
  const double centreY = camera.height / 2.0;
  if (camera.kind != ViewKind::perspective) {
    // With a height of 480 and a halfHeight of 5 a unit is 48 pixels, so a point 2 units up lands
    // at y = 240 − 96 = 144.
    const double scale = centreY / camera.halfHeight;
    return {centreX + view.x * scale, centreY - view.y * scale, view.z};
  }
  const double focal = centreY / std::tan(camera.verticalFieldOfView / 2);
  return {centreX + view.x / view.z * focal, centreY - view.y / view.z * focal, view.z};
}

std::optional<ScreenPoint> projectToScreen(const Camera &camera, ViewVector world) {
  const ViewVector view = toViewSpace(camera, world);
  if (camera.kind == ViewKind::perspective && view.z < nearPlaneDistance(camera)) {
    return std::nullopt;
  }
  return viewToScreen(camera, view);
}

Camera fitCamera(ViewKind kind, const BoundingBox &box, int width, int height) {
  BoundingBox shown = box;
  if (shown.empty()) {
    shown.include({-0.5, -0.5, -0.5});
    shown.include({0.5, 0.5, 0.5});
  }
  Camera camera;
  camera.kind = kind;
  // Sizes are raised to 1 before the fitting helpers divide by the height. Those helpers also read
  // the target, yaw and pitch, so these must be set first.
  camera.width = std::max(width, 1);
  camera.height = std::max(height, 1);
  camera.target = shown.centre();
  if (kind == ViewKind::perspective) {
    camera.yaw = kFittedYaw;
    camera.pitch = kFittedPitch;
    camera.distance = perspectiveDistance(camera, shown);
  } else {
    // No corner is farther than the radius from the centre, so each ends up at least radius + 1 in
    // front of the eye.
    camera.distance = 2 * boxRadius(shown) + 1;
    camera.halfHeight = orthographicHalfHeight(camera, shown);
  }
  return camera;
}

void orbitCamera(Camera &camera, double yawChange, double pitchChange) {
  camera.yaw += yawChange;
  camera.pitch = std::clamp(camera.pitch + pitchChange, -kPitchLimit, kPitchLimit);
}

void panCamera(Camera &camera, double pixelsRight, double pixelsDown) {
  // The scene follows the pointer, so the target moves the other way.
  const CameraFrame frame = cameraFrame(camera);
  // Using the scale at the target's depth keeps points at that depth under the pointer; in a
  // perspective view nearer ones move faster.
  const double worldPerPixel = 1 / pixelsPerWorldUnitAtTarget(camera);
  camera.target = camera.target - frame.right * (pixelsRight * worldPerPixel) +
                  frame.up * (pixelsDown * worldPerPixel);
}

void zoomCamera(Camera &camera, double factor) {
  // Written as a negation so that NaN is rejected along with zero and negative factors.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  if (camera.kind == ViewKind::perspective) {
    camera.distance /= factor;
  } else {
    camera.halfHeight /= factor;
  }
}
