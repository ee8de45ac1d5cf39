// The factory presets beside the program: listed after the user's shelf,
// applied by name, shown with their own files, never deleted, and hidden by
// a user's preset of the same name.
#include <gtest/gtest.h>

#include "swardsmith_runner.h"

namespace {

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

TEST(FactoryPresets, StandBesideTheUsersShelfReadOnly) {
  ScratchDirectory dir;
  CommandResult result = runSwardsmith(dir, {"preset", "list"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "") << "the list on standard output is the user's shelf";
  EXPECT_TRUE(contains(result.err, "factory presets (read-only, by name with --preset): "
                                   "short-lawn, tall-grass, tufts, wild-meadow"))
      << result.err;

  result = runSwardsmith(dir, {"preset", "show", "tufts"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "tufts (factory preset, read-only)")) << result.out;
  EXPECT_TRUE(contains(result.out, "Grasses: 800\n")) << result.out;
  EXPECT_TRUE(contains(result.out, "share/swardsmith/presets/tufts.png")) << result.out;

  result = runSwardsmith(dir, {"grow", "-o", "tufts.lwo", "--preset", "tufts", "--grass-count", "7"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(contains(result.err, "grew 7 blades")) << result.err;

  result = runSwardsmith(dir, {"preset", "delete", "tufts"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(contains(result.err, "\"tufts\" is a factory preset, which cannot be deleted"))
      << result.err;

  // The user's own "tufts" takes the factory one's place, and deleting it
  // brings the factory one back.
  ASSERT_EQ(runSwardsmith(dir, {"preset", "save", "tufts", "--grass-count", "12"}).status, 0);
  result = runSwardsmith(dir, {"preset", "show", "tufts"});
  EXPECT_TRUE(contains(result.out, "Grasses: 12\n")) << result.out;
  EXPECT_FALSE(contains(result.out, "factory")) << result.out;
  ASSERT_EQ(runSwardsmith(dir, {"preset", "delete", "tufts"}).status, 0);
  result = runSwardsmith(dir, {"preset", "show", "tufts"});
  EXPECT_TRUE(contains(result.out, "Grasses: 800\n")) << result.out;
}

}  // namespace
