// A build through the session makes room for all its blades once the first
// blade shows its size: the arrays end no bigger than they must be, as they
// would end at up to twice that by doubling.
#include <gtest/gtest.h>

#include "session/host_session.h"

#ifdef SWARDSMITH_MODULE_PATH

namespace {

constexpr uint32_t kGrasses = 0x8002;

// 3 x 3 unit quads facing up.
Scene groundScene() {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  for (int z = 0; z <= 3; ++z) {
    for (int x = 0; x <= 3; ++x) layer.addPoint({double(x), 0.0, double(z)});
  }
  for (uint32_t z = 0; z < 3; ++z) {
    for (uint32_t x = 0; x < 3; ++x) {
      const uint32_t a = z * 4 + x;
      const uint32_t quad[] = {a, a + 4, a + 5, a + 1};
      layer.addPolygon(LWPOLTYPE_FACE, quad, 4, scene.tagIndex("Ground"));
    }
  }
  return scene;
}

TEST(BuildRoom, TheArraysOfABuildAreMadeTheirSizeOnce) {
  std::string error;
  std::unique_ptr<HostSession> session = HostSession::open(SWARDSMITH_MODULE_PATH, error);
  ASSERT_NE(session, nullptr) << error;
  ASSERT_TRUE(session->setScene(groundScene(), 0, -1, error)) << error;
  ASSERT_TRUE(session->activate(error)) << error;
  session->settle();
  int result = 0;
  ASSERT_TRUE(setIntegerValue(*session->panel(), kGrasses, 700, result));
  ASSERT_TRUE(session->pressMakeGrass());
  ASSERT_EQ(session->counts().blades, 700u);

  // "Standard: M" with 5 segments: 26 points, 20 polygons, 76 corners a blade.
  const Layer &layer = session->foregroundLayer();
  ASSERT_EQ(layer.points.size(), 16u + 700u * 26u);
  EXPECT_LE(layer.points.capacity(), layer.points.size() + 26u);
  EXPECT_LE(layer.polygons.capacity(), layer.polygons.size() + 20u);
  EXPECT_LE(layer.corners.capacity(), layer.corners.size() + 76u);
  const VertexMap &thickness = *layer.findVertexMap(LWVMAP_WGHT, "SW_thick");
  EXPECT_LE(thickness.entryValues.capacity(), thickness.entryValues.size() + 26u);
  const VertexMap &uv = *layer.findVertexMap(LWVMAP_TXUV, "grass");
  EXPECT_LE(uv.entryValues.capacity(), uv.entryValues.size() + 52u);
}

}  // namespace

#endif
