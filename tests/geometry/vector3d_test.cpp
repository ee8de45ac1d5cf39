/*
 * Checks the vector arithmetic, the rotations about the axes and the float range test, then the
 * frame that turns an edge and a normal into yaw, pitch and roll. The frame tests set both
 * directions and call computeAngles before they map points. Known frames pin the angles and the
 * mapped axes, and a round trip checks that the two mappings undo each other.
 */
#include "geometry/vector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/alignment_frame.h"

namespace {
constexpr double kHalfPi = 3.14159265358979323846 / 2;

void expectNear(const Vector3D &actual, const Vector3D &expected, double tolerance = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}  // namespace

TEST(Vector3D, BasicOperations) {
  expectNear(Vector3D{3, 0, 4}.normalized(), {0.6, 0, 0.8});
  // A zero vector stays zero instead of turning into NaN through a division by its length.
  expectNear(Vector3D{}.normalized(), {0, 0, 0});
  expectNear(Vector3D{0, 1, 0}.cross({0, 0, 1}), {1, 0, 0});
  expectNear(Vector3D{1, 0, 0}.cross({0, 1, 0}), {0, 0, 1});
  EXPECT_DOUBLE_EQ((Vector3D{1, 2, 2}).length(), 3.0);
  EXPECT_DOUBLE_EQ((Vector3D{1, 1, 1}).distanceTo({2, 3, 3}), 3.0);
  Vector3D v{1, 2, 3};
  v.addInPlace({1, 1, 1});
  expectNear(v, {2, 3, 4});
}

TEST(Vector3D, RotationsTurnByTheNegatedAngle) {
  expectNear(Vector3D{0, 1, 0}.rotateZ(kHalfPi), {1, 0, 0});
  expectNear(Vector3D{0, 1, 0}.rotateX(kHalfPi), {0, 0, -1});
  expectNear(Vector3D{1, 0, 0}.rotateY(kHalfPi), {0, 0, 1});
  // The offset from the pivot is (1, 0, 5). Half a turn makes it (-1, 0, 5), and adding the pivot
  // back gives (0, 0, 5).
  expectNear(
      Vector3D{2, 0, 5}.rotateZAboutBy({1, 0, 0}, std::cos(2 * kHalfPi), std::sin(2 * kHalfPi)),
      {0, 0, 5});
  const double a = 0.3;
  // The usual counterclockwise turn would give (-sin a, cos a); the positive x fixes the opposite
  // sense.
  expectNear(Vector3D{0, 1, 0}.rotateZ(a), {std::sin(a), std::cos(a), 0});
}

TEST(Vector3D, FitsInFloatHoldsEveryComponentToTheFloatRange) {
  const double most = std::numeric_limits<float>::max();
  EXPECT_TRUE(fitsInFloat({most, -most, 0}));
  // The next double above the float maximum is the closest value that must be refused.
  EXPECT_FALSE(fitsInFloat({0, std::nextafter(most, 1e300), 0}));
  EXPECT_FALSE(fitsInFloat({0, 0, -1e39}));
  EXPECT_FALSE(fitsInFloat({std::numeric_limits<double>::quiet_NaN(), 0, 0}));
}

TEST(AlignmentFrame, KnownFrames) {
  AlignmentFrame alongZ;
  alongZ.edge = {0, 0, 1};
  alongZ.normal = {0, 1, 0};
  alongZ.computeAngles();
  EXPECT_NEAR(alongZ.yaw, kHalfPi, 1e-15);
  EXPECT_EQ(alongZ.pitch, 0.0);
  EXPECT_NEAR(alongZ.roll, 0.0, 1e-15);
  Vector3D points[] = {{0, 0, 1}, {1, 0, 0}};
  // The edge direction lands on +x; in the upright frame below, the normal lands on +y.
  alongZ.mapToFrame(points, 2, {});
  expectNear(points[0], {1, 0, 0});
  expectNear(points[1], {0, 0, -1});

  AlignmentFrame upright;
  upright.edge = {1, 0, 0};
  upright.normal = {0, 0, 1};
  upright.computeAngles();
  EXPECT_EQ(upright.yaw, 0.0);
  EXPECT_EQ(upright.pitch, 0.0);
  EXPECT_NEAR(upright.roll, -kHalfPi, 1e-15);
  Vector3D more[] = {{0, 0, 1}, {0, 1, 0}};
  upright.mapToFrame(more, 2, {});
  expectNear(more[0], {0, 1, 0});
  expectNear(more[1], {0, 0, -1});

  // An edge of no length has no direction, so yaw and pitch must come out as exactly 0.
  AlignmentFrame zeroEdge;
  zeroEdge.normal = {0, 0, 1};
  zeroEdge.computeAngles();
  EXPECT_EQ(zeroEdge.yaw, 0.0);
  EXPECT_EQ(zeroEdge.pitch, 0.0);
}

TEST(AlignmentFrame, MapFromFrameInvertsMapToFrame) {
  AlignmentFrame frame;
  frame.edge = {0.3, -0.7, 0.2};
  // This normal is not perpendicular to the edge: before scaling, their dot product is 0.15 - 0.42
  // - 0.02 = -0.29. The round trip must hold all the same.
  frame.normal = Vector3D{0.5, 0.6, -0.1}.normalized();
  frame.computeAngles();
  const Vector3D origin{1.5, -2, 0.25};
  Vector3D points[] = {{1, 2, 3}, {-4, 0.5, 6}, {0, 0, 0}};
  Vector3D original[3] = {points[0], points[1], points[2]};
  frame.mapToFrame(points, 3, origin);
  frame.mapFromFrame(points, 3, origin);
  for (int i = 0; i < 3; ++i) expectNear(points[i], original[i], 1e-12);
}
