/*
 * Checks how the host's selected polygons are captured into a store of records, and the areas
 * worked out from those records. The area tests fill records by hand through fillStore; the
 * capture tests put polygons into the recording host, call captureScene and then use rescan to run
 * the scan again over the store it sized. Between them they cover a host that delivers more or
 * fewer polygons than it counted, a polygon edited between two passes, and the release of the
 * store.
 */
#include "geometry/source_polygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/distribution_scene.h"
#include "support/recording_host.h"

namespace {

class SourcePolygonStore : public ::testing::Test {
 protected:
  // A store of one record per polygon, each filled directly with its corners.
  void fillStore(const std::vector<std::vector<Vector3D>> &polygons) {
    // A false return means success here, hence ASSERT_FALSE.
    ASSERT_FALSE(allocateSourcePolygons(store, static_cast<int32_t>(polygons.size())));
    store.count = static_cast<int32_t>(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
      SourcePolygon &record = store.polygons[i];
      record.vertexCount = static_cast<int32_t>(polygons[i].size());
      record.vertices.reset(new Vector3D[polygons[i].size()]);
      for (size_t k = 0; k < polygons[i].size(); ++k) record.vertices[k] = polygons[i][k];
    }
  }

  // The capture scan over the host's foreground into the store; returns the
  // records it filled.
  int32_t rescan() {
    MeshEditOp *op = host.editOp();
    // The scan starts with zero records filled, so it writes over the store from its first record
    // and allocates no new array of records. The store must have been sized before, by
    // captureScene in these tests.
    CaptureScan scan{op, &store, 0};
    op->polyScan(op->state, captureFacePolygon, &scan, OPLYR_FG);
    return scan.filled;
  }

  RecordingHost host;
  CaptureStore store;
};

// Each pair is (x, z); y is 0, so the polygon lies in the ground plane.
std::vector<Vector3D> flatCorners(const std::vector<std::pair<double, double>> &xz) {
  std::vector<Vector3D> corners;
  for (const auto &[x, z] : xz) corners.push_back({x, 0.0, z});
  return corners;
}

TEST_F(SourcePolygonStore, FanAreas) {
  struct Case {
    const char *name;
    std::vector<Vector3D> corners;
    double area;
  };
  // The two L cases are the same outline of area 3 with a different first corner. The fan from
  // (1,1) gives 0.5 + 1 + 1 + 0.5 = 3. From (2,1) the triangles overlap outside the notch, and as
  // their areas are added without sign the sum is 0.5 + 0.5 + 2 + 1 = 4. The expected values pin
  // this dependence on the first corner.
  const std::vector<Case> cases = {
      {"unit square", flatCorners({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1.0},
      {"3-4-5 triangle", {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, 6.0},
      {"L hexagon from (1,1)", flatCorners({{1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}}), 3.0},
      {"L hexagon from (2,1)", flatCorners({{2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}}), 4.0},
      {"two vertices", flatCorners({{0, 0}, {1, 0}}), 0.0},
      {"no vertices", {}, 0.0},
      // Rounding can push Heron's product below zero on a line.
      {"collinear", {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}}, 0.0},
  };
  std::vector<std::vector<Vector3D>> polygons;
  for (const Case &c : cases) polygons.push_back(c.corners);
  fillStore(polygons);
  for (size_t i = 0; i < cases.size(); ++i) {
    const double area = sourcePolygonArea(store.polygons[i]);
    // The root of a product just below zero would be NaN; this check tells that apart from a
    // merely wrong area.
    EXPECT_FALSE(std::isnan(area)) << cases[i].name;
    EXPECT_NEAR(area, cases[i].area, 1e-9) << cases[i].name;
  }
}

TEST_F(SourcePolygonStore, SumOfTwoUnitSquares) {
  fillStore({flatCorners({{0, 0}, {1, 0}, {1, 1}, {0, 1}}),
             flatCorners({{5, 5}, {6, 5}, {6, 6}, {5, 6}})});
  EXPECT_DOUBLE_EQ(sumSourceAreas(store), 2.0);
}

TEST_F(SourcePolygonStore, CaptureTakesSelectedFacesWithTheirNormalsAndHandles) {
  const int face = addScenePolygon(host, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
  host.setSceneNormal(face, 0, 1, 0);
  const int curvePoint = host.addScenePoint(3, 0, 0);
  // The host's count includes this curve, but it must take up no record, or the triangle would not
  // land in record 1.
  host.addScenePolygon({curvePoint, curvePoint}, LWPOLTYPE_CURV);
  const int a = host.addScenePoint(0, 0, 0), b = host.addScenePoint(1, 0, 0),
            c = host.addScenePoint(0, 1, 0);
  host.addScenePolygon({a, b, c}, LWPOLTYPE_FACE, 0);  // not selected
  const int triangle = addScenePolygon(host, {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}});
  host.setSceneNormal(triangle, 0, -1, 0);

  store = captureScene(host);
  // The host counts the two selected polygons and the selected curve; the
  // curve lowers the count again.
  ASSERT_EQ(store.count, 2);
  EXPECT_EQ(rescan(), 2);
  EXPECT_EQ(store.polygons[0].polygonId, scenePolygonId(face));
  EXPECT_EQ(store.polygons[0].vertexCount, 4);
  EXPECT_DOUBLE_EQ(store.polygons[0].normal.y, 1.0);
  EXPECT_EQ(store.polygons[1].polygonId, scenePolygonId(triangle));
  EXPECT_DOUBLE_EQ(store.polygons[1].normal.y, -1.0);
  EXPECT_DOUBLE_EQ(store.polygons[1].vertices[1].x, 2.0);
  // The unit square adds 1 and the triangle with legs of 2 adds 2; the unselected triangle adds
  // nothing.
  EXPECT_DOUBLE_EQ(store.totalArea, 3.0);
}

TEST_F(SourcePolygonStore, CaptureNeverWritesPastTheCount) {
  for (int i = 0; i < 3; ++i) {
    addScenePolygon(host, {{double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 0, 1}});
  }
  // The host now reports one polygon while its scan still delivers three, so the callback itself
  // has to stop at the store's size.
  host.overrideSelectedCount(1);
  store = captureScene(host);
  EXPECT_EQ(store.count, 1);
  EXPECT_EQ(rescan(), 1);
  EXPECT_EQ(store.polygons[0].polygonId, scenePolygonId(0));
}

TEST_F(SourcePolygonStore, RecordsBeyondWhatTheHostDeliveredStayEmpty) {
  addScenePolygon(host, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  // The host promises three polygons and delivers one. The count stays 3, so code that loops up to
  // it meets empty records, which must have no vertices and an area of 0.
  host.overrideSelectedCount(3);
  store = captureScene(host);
  ASSERT_EQ(store.count, 3);
  EXPECT_EQ(rescan(), 1);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(store.polygons[static_cast<size_t>(i)].vertexCount, 0);
    EXPECT_FALSE(store.polygons[static_cast<size_t>(i)].vertices);
    EXPECT_EQ(sourcePolygonArea(store.polygons[static_cast<size_t>(i)]), 0.0);
  }
}

TEST_F(SourcePolygonStore, RefillReplacesVerticesAndKeepsCountAndTotal) {
  addScenePolygon(host, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
  store = captureScene(host);
  const double total = store.totalArea;

  // The user edits the polygon into a larger triangle between passes.
  RecordingHost::ScenePolygonRecord &polygon = host.scenePolygons[0];
  // Dropping the fourth corner and moving the second to x = 4 leaves (0,0,0), (4,0,0), (1,0,1),
  // with area 4 * 1 / 2 = 2.
  polygon.points.pop_back();
  host.scenePoints[1].position[0] = 4.0;
  EXPECT_EQ(rescan(), 1);

  EXPECT_EQ(store.count, 1);
  EXPECT_EQ(store.polygons[0].vertexCount, 3);
  EXPECT_DOUBLE_EQ(store.polygons[0].vertices[1].x, 4.0);
  EXPECT_NEAR(sourcePolygonArea(store.polygons[0]), 2.0, 1e-12);
  // The total is still that of the first capture, the square's 1, although the polygon now
  // measures 2: a rescan refreshes the records alone.
  EXPECT_EQ(store.totalArea, total);
}

TEST_F(SourcePolygonStore, ReleaseEmptiesTheStore) {
  addScenePolygon(host, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  store = captureScene(host);
  releaseCapture(store);
  EXPECT_FALSE(store.polygons);
  EXPECT_EQ(store.count, 0);
  // Asking for zero records succeeds and leaves the array null.
  EXPECT_FALSE(allocateSourcePolygons(store, 0));
  EXPECT_FALSE(store.polygons);
}

}  // namespace
