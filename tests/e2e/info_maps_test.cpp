// `info` names every vertex map of each layer: weight and UV maps on lines of
// their own, every other type (the blade roots of --blade-attributes, a
// morph, a colour map) on one more line with its type and size.
#include <gtest/gtest.h>

#include "swardsmith_runner.h"

namespace {

using swardsmith_e2e::groundLayer;

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

TEST(InfoMaps, GrassWithBladeAttributesShowsEachOfItsMaps) {
  ScratchDirectory dir;
  // Three blades are enough, as the checks concern the names, types and sizes of the maps and not
  // how many values they hold.
  const CommandResult grow = runSwardsmith(
      dir, {"grow", "-o", "grass.lwo", "--grass-count", "3", "--blade-attributes", "-q"});
  ASSERT_EQ(grow.status, 0) << grow.err;
  const CommandResult result = runSwardsmith(dir, {"info", "grass.lwo"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The newline in the expected text pins these two names to the end of their line, so blade_root
  // cannot have slipped in among the weight maps.
  EXPECT_TRUE(contains(result.out, "\"blade_id\", \"blade_random\"\n")) << result.out;
  EXPECT_TRUE(contains(result.out, "    other maps: \"blade_root\" (ROOT, 3 values)\n"))
      << result.out;
}

TEST(InfoMaps, MapsOfEveryTypeAndThoseHeldPerPolygonOnly) {
  ScratchDirectory dir;
  Scene scene;
  Layer ground = groundLayer(scene, 2, 0.0);
  const float uv[2] = {0.5f, 0.25f}, offset[3] = {0, 0.1f, 0}, paint[4] = {1, 0, 0, 1};
  // "uv" is set on a point, while "seam" below is set only for a corner of one polygon. That
  // difference is what earns "seam" and "paint" the "per polygon only" note.
  ground.vertexMap(LWVMAP_TXUV, "uv", 2).set(0, uv);
  ground.vertexMap(LWID_('M', 'O', 'R', 'F'), "bulge", 3).set(1, offset);
  ground.discontinuousMap(LWVMAP_TXUV, "seam", 2).set(0, 0, uv);
  ground.discontinuousMap(LWID_('R', 'G', 'B', 'A'), "paint", 4).set(0, 0, paint);
  scene.layers.push_back(std::move(ground));
  scene.layers.push_back(groundLayer(scene, 1, 5.0));
  writeScene(dir.path("ground.lwo"), scene);

  const CommandResult result = runSwardsmith(dir, {"info", "ground.lwo"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Splits the report at the second layer's heading so that each check sees one layer. If the
  // heading is missing, first takes the whole text and second is empty, and the check for "UV
  // maps: none" fails.
  const std::string first = result.out.substr(0, result.out.find("  layer 2 "));
  const std::string second = result.out.substr(first.size());
  EXPECT_TRUE(contains(first, "    weight maps: \"Wet\"\n")) << first;
  EXPECT_TRUE(contains(first, "    UV maps: \"uv\", \"seam\" (per polygon only)\n")) << first;
  EXPECT_TRUE(contains(first, "    other maps: \"bulge\" (MORF, 3 values), \"paint\" (RGBA, 4 "
                              "values, per polygon only)\n"))
      << first;
  // A layer without UV maps still gets its line, saying "none", whereas the line for other maps is
  // left out altogether when there are none.
  EXPECT_TRUE(contains(second, "    UV maps: none\n")) << second;
  EXPECT_FALSE(contains(second, "other maps")) << second;
}

}  // namespace
