// The cameras of the pictures and the window's viewport.
//
// The scene is a left-handed frame with Y up: seen from the front, X grows to
// the right, Y upwards and Z away from the viewer. So the front view looks
// along +Z (the side of the scene a modeller faces, on which the host's
// clockwise polygons show their visible face), the top view looks down −Y
// with +X to the right and +Z up the screen, and the right view looks along
// −X with +Z to the right. The perspective view orbits a target point; with
// no yaw and no pitch it sees what the front view sees.
//
// Screen coordinates are pixels from the top left corner, x to the right, y
// downwards; a pixel's centre is at (x + 0.5, y + 0.5).
#pragma once

#include <optional>
#include <string>

struct ViewVector {
  double x = 0, y = 0, z = 0;
};

inline ViewVector operator+(ViewVector a, ViewVector b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline ViewVector operator-(ViewVector a, ViewVector b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline ViewVector operator*(ViewVector a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(ViewVector a, ViewVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline ViewVector cross(ViewVector a, ViewVector b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

enum class ViewKind { perspective, top, front, right };

// "perspective", "top", "front", "right".
const char *viewKindName(ViewKind kind);
std::optional<ViewKind> parseViewKind(const std::string &name);

struct BoundingBox {
  ViewVector low{1, 1, 1};
  ViewVector high{-1, -1, -1};  // low above high: empty

  bool empty() const { return low.x > high.x; }
  void include(ViewVector point);
  ViewVector centre() const { return (low + high) * 0.5; }
};

struct Camera {
  ViewKind kind = ViewKind::perspective;
  int width = 640;  // the picture in pixels
  int height = 480;
  ViewVector target;  // the point at the centre of the picture
  // Perspective only: the orbit around the target. Yaw turns the eye about
  // the vertical axis, pitch lifts it (positive looks down); radians.
  double yaw = 0;
  double pitch = 0;
  double distance = 10;              // eye to target, model units
  double verticalFieldOfView = 0.8;  // radians
  // Orthographic views only: half the world height the picture shows.
  double halfHeight = 5;
};

// The camera's frame: unit vectors to the screen's right, up and into it.
struct CameraFrame {
  ViewVector right, up, forward;
};
CameraFrame cameraFrame(const Camera &camera);
ViewVector cameraEye(const Camera &camera);

// Objects nearer the eye than this are not drawn by a perspective camera.
double nearPlaneDistance(const Camera &camera);

// A point in the camera's frame: x to the right, y up, z the distance in front
// of the eye along the view direction (orthographic views put the eye far
// enough back that the whole box they were fitted to has z > 0).
ViewVector toViewSpace(const Camera &camera, ViewVector world);

// A projected point. depth is the distance in front of the eye along the view
// direction (always positive for what the camera draws).
struct ScreenPoint {
  double x = 0, y = 0, depth = 0;
};
// Projects a point of the camera's frame; a perspective camera needs
// view.z >= nearPlaneDistance (clip before projecting).
ScreenPoint viewToScreen(const Camera &camera, ViewVector view);
// Projects a scene point; none when a perspective camera has it behind the
// near plane.
std::optional<ScreenPoint> projectToScreen(const Camera &camera, ViewVector world);

// A camera of that kind that shows the whole box with a small margin. An
// empty box gives a view of the unit cube around the origin.
Camera fitCamera(ViewKind kind, const BoundingBox &box, int width, int height);

// Window interaction. Orbiting turns a perspective view (angles in radians,
// pitch held short of straight up or down); panning moves the target by a
// distance in pixels on the screen; zooming by a factor above 1 comes closer.
void orbitCamera(Camera &camera, double yawChange, double pitchChange);
void panCamera(Camera &camera, double pixelsRight, double pixelsDown);
void zoomCamera(Camera &camera, double factor);
