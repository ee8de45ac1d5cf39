// A grown field whose layer is too big for one LWO2 layer: here the split is
// made at a small limit by our writer, and `swardsmith info` must list the
// continuations as layers with their parent.
#include <gtest/gtest.h>

#include "formats/lwo2_writer.h"
#include "swardsmith_runner.h"

namespace {

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

TEST(SplitLayer, InfoListsTheContinuationsWithTheirParent) {
  ScratchDirectory dir;
  const CommandResult grown = runSwardsmith(
      dir, {"grow", "-o", "field.lwo", "--grass-count", "40", "--random-seed", "5", "-q"});
  ASSERT_EQ(grown.status, 0) << grown.err;
  const Scene field = readScene(dir.path("field.lwo"));
  ASSERT_EQ(field.layers.size(), 1u);
  const size_t points = field.layers[0].points.size();
  ASSERT_GT(points, 1000u);

  std::string error;
  ASSERT_TRUE(writeLwo2FileWithLayerLimit(dir.path("split.lwo"), field, 500, error)) << error;
  const CommandResult info = runSwardsmith(dir, {"info", "split.lwo"});
  ASSERT_EQ(info.status, 0) << info.err;
  const Scene split = readScene(dir.path("split.lwo"));
  ASSERT_GT(split.layers.size(), 2u);
  EXPECT_TRUE(contains(info.out, "split.lwo: " + std::to_string(split.layers.size()) + " layers"))
      << info.out;
  EXPECT_TRUE(contains(info.out, "layer 1 [0] \"Ground\": ")) << info.out;
  for (size_t k = 1; k < split.layers.size(); ++k) {
    const Layer &part = split.layers[k];
    EXPECT_EQ(part.name, "Ground (" + std::to_string(k + 1) + ")");
    EXPECT_TRUE(contains(info.out, "layer " + std::to_string(k + 1) + " [" +
                                       std::to_string(k) + "] \"" + part.name + "\", parent [0]: " +
                                       std::to_string(part.points.size()) + " points"))
        << info.out;
  }
}

}  // namespace
