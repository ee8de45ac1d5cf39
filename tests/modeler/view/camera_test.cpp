/*
 * Checks how a camera turns scene points into pixels and how it is moved. The cases build a Camera
 * by hand or through fitCamera, some turn, pan or zoom it, and the result is read back through
 * projectToScreen or cameraFrame. Expected pixels are worked out by hand: x grows to the right, y
 * grows downwards, and depth is measured from the eye along the view.
 */
#include "view/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ProjectionCase {
  ViewKind kind;
  ViewVector toRight;  // a scene step that shows 25 px to the right
  ViewVector toUp;     // one that shows 25 px up
  ViewVector toward;   // one along the view: the same pixel, farther away
};

// The 100 px height spans 4 units, hence the 25 px per unit. With the target off the origin, a
// projection that ignored it would miss the expected centre. The pan and zoom tests also pass
// ViewKind::perspective, to get the same image size, target and distance.
Camera orthographic(ViewKind kind) {
  Camera camera;
  camera.kind = kind;
  camera.width = 200;
  camera.height = 100;
  camera.target = {0.5, -1, 2};
  camera.halfHeight = 2;  // 25 px per unit
  camera.distance = 10;
  return camera;
}

TEST(CameraTest, OrthographicViewsShowTheAxesTheirWay) {
  const ProjectionCase cases[] = {
      {ViewKind::front, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {ViewKind::top, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {ViewKind::right, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const ProjectionCase &c : cases) {
    SCOPED_TRACE(viewKindName(c.kind));
    const Camera camera = orthographic(c.kind);
    const ScreenPoint centre = *projectToScreen(camera, camera.target);
    EXPECT_DOUBLE_EQ(centre.x, 100);
    EXPECT_DOUBLE_EQ(centre.y, 50);
    EXPECT_DOUBLE_EQ(centre.depth, 10);

    // One unit right moves x from 100 to 125. One unit up moves y from 50 to 25, because rows
    // count down the image.
    const ScreenPoint right = *projectToScreen(camera, camera.target + c.toRight);
    EXPECT_DOUBLE_EQ(right.x, 125);
    EXPECT_DOUBLE_EQ(right.y, 50);
    const ScreenPoint up = *projectToScreen(camera, camera.target + c.toUp);
    EXPECT_DOUBLE_EQ(up.x, 100);
    EXPECT_DOUBLE_EQ(up.y, 25);
    const ScreenPoint along = *projectToScreen(camera, camera.target + c.toward);
    EXPECT_DOUBLE_EQ(along.x, 100);
    EXPECT_DOUBLE_EQ(along.y, 50);
    EXPECT_DOUBLE_EQ(along.depth, 11);
  }
}

TEST(CameraTest, PerspectiveDividesByDistanceAndHidesWhatIsBehindTheEye) {
  Camera camera;
  camera.width = 200;
  camera.height = 100;
  camera.distance = 10;
  camera.verticalFieldOfView = 2 * std::atan(0.5);  // focal length 100 px
  // At depth 10 one unit covers 100 / 10 = 10 px, which gives (110, 40). At depth 20 it covers 5
  // px, which gives (105, 45).
  const ScreenPoint atTarget = *projectToScreen(camera, {1, 1, 0});
  EXPECT_DOUBLE_EQ(atTarget.x, 110);
  EXPECT_DOUBLE_EQ(atTarget.y, 40);
  EXPECT_DOUBLE_EQ(atTarget.depth, 10);
  const ScreenPoint farther = *projectToScreen(camera, {1, 1, 10});
  EXPECT_DOUBLE_EQ(farther.x, 105);
  EXPECT_DOUBLE_EQ(farther.y, 45);
  // The eye is at z = -10, so this point has depth 0 and the next one lies behind the eye. Neither
  // has a pixel, and the result is an empty optional.
  EXPECT_FALSE(projectToScreen(camera, {0, 0, -10}).has_value());
  EXPECT_FALSE(projectToScreen(camera, {0, 0, -11}).has_value());
}

TEST(CameraTest, YawTurnsTheViewToTheRight) {
  Camera camera;
  // A quarter turn swings forward from +z to +x and right from +x to -z.
  camera.yaw = std::acos(-1.0) / 2;
  const CameraFrame frame = cameraFrame(camera);
  EXPECT_NEAR(frame.forward.x, 1, 1e-12);
  EXPECT_NEAR(frame.right.z, -1, 1e-12);
  EXPECT_NEAR(frame.up.y, 1, 1e-12);
}

TEST(CameraTest, PitchLooksDownAndStopsShortOfStraightDown) {
  Camera camera;
  orbitCamera(camera, 0, 0.3);
  EXPECT_LT(cameraFrame(camera).forward.y, 0);
  // Ten radians is far past straight down, so the pitch must be held below a quarter turn.
  orbitCamera(camera, 0, 10);
  const CameraFrame frame = cameraFrame(camera);
  EXPECT_LT(camera.pitch, std::acos(-1.0) / 2);
  // A level right vector of length 1 has |x| + |z| of at least 1. A collapsed frame would give a
  // value near 0.
  EXPECT_GT(std::abs(frame.right.x) + std::abs(frame.right.z), 0.99);  // still a frame
}

TEST(CameraTest, FittedCamerasShowEveryCornerOfTheBox) {
  BoundingBox box;
  box.include({-2, -0.3, -1.5});
  box.include({3, 0.7, 2});
  for (ViewKind kind : {ViewKind::perspective, ViewKind::top, ViewKind::front, ViewKind::right}) {
    for (auto [width, height] : {std::pair{640, 480}, std::pair{200, 600}}) {
      SCOPED_TRACE(std::string(viewKindName(kind)) + " " + std::to_string(width));
      const Camera camera = fitCamera(kind, box, width, height);
      // The three bits of corner pick low or high on x, y and z: corner 5 is high x, low y, high
      // z.
      for (int corner = 0; corner < 8; ++corner) {
        const ViewVector point{(corner & 1) ? box.high.x : box.low.x,
                               (corner & 2) ? box.high.y : box.low.y,
                               (corner & 4) ? box.high.z : box.low.z};
        const auto screen = projectToScreen(camera, point);
        ASSERT_TRUE(screen.has_value());
        EXPECT_GE(screen->x, 0);
        EXPECT_LE(screen->x, width);
        EXPECT_GE(screen->y, 0);
        EXPECT_LE(screen->y, height);
        EXPECT_GT(screen->depth, 0);
      }
    }
  }
}

TEST(CameraTest, AnEmptyBoxStillGivesAUsableCamera) {
  // No point was ever included, so the box has no size to fit. The camera must still centre on the
  // origin with a finite scale.
  const Camera camera = fitCamera(ViewKind::front, BoundingBox{}, 100, 100);
  const ScreenPoint origin = *projectToScreen(camera, {0, 0, 0});
  EXPECT_DOUBLE_EQ(origin.x, 50);
  EXPECT_DOUBLE_EQ(origin.y, 50);
}

TEST(CameraTest, PanningMovesTheSceneWithThePointer) {
  for (ViewKind kind : {ViewKind::perspective, ViewKind::front}) {
    SCOPED_TRACE(viewKindName(kind));
    Camera camera = orthographic(kind);
    const ViewVector oldTarget = camera.target;
    // The old target follows the pointer from (100, 50) to (110, 46). In perspective this holds
    // for points at the target's depth; nearer ones move farther.
    panCamera(camera, 10, -4);
    const ScreenPoint moved = *projectToScreen(camera, oldTarget);
    EXPECT_NEAR(moved.x, 110, 1e-9);
    EXPECT_NEAR(moved.y, 46, 1e-9);
  }
}

TEST(CameraTest, ZoomingInEnlargesThePicture) {
  for (ViewKind kind : {ViewKind::perspective, ViewKind::top}) {
    SCOPED_TRACE(viewKindName(kind));
    Camera camera = orthographic(kind);
    // The point shares the target's depth, so its offset from the centre column doubles exactly in
    // perspective too.
    const ViewVector point = camera.target + cameraFrame(camera).right * 0.5;
    const double before = projectToScreen(camera, point)->x - 100;
    zoomCamera(camera, 2);
    EXPECT_NEAR(projectToScreen(camera, point)->x - 100, 2 * before, 1e-9);
    // Factors of zero and below must leave the camera as it was, so the offset stays at twice the
    // first one.
    zoomCamera(camera, 0);
    zoomCamera(camera, -1);
    EXPECT_NEAR(projectToScreen(camera, point)->x - 100, 2 * before, 1e-9);
  }
}

TEST(CameraTest, ViewNamesRoundTrip) {
  for (ViewKind kind : {ViewKind::perspective, ViewKind::top, ViewKind::front, ViewKind::right}) {
    EXPECT_EQ(parseViewKind(viewKindName(kind)), kind);
  }
  EXPECT_FALSE(parseViewKind("left").has_value());
}

}  // namespace
