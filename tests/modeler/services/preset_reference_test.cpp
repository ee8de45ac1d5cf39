#include "services/preset_reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Run in a folder of its own that holds one preset file, "here.preset".
class PresetReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / "preset_reference_test";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ofstream(folder_ / "here.preset") << "0000";
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  fs::path folder_;
  fs::path previous_;
};

TEST_F(PresetReferenceTest, NamesAndFilesFollowOneRule) {
  struct Case {
    const char *given;
    bool isFile;
    const char *nameOrPath;
  };
  const Case cases[] = {
      {"meadow", false, "meadow"},
      {"meadow.preset", false, "meadow"},  // a bare name, with or without the suffix
      {"x.preset.preset", false, "x.preset"},
      {"meadow.png", false, "meadow.png"},
      {"here", false, "here"},  // only a NAME.preset that exists here is a file
      {"here.preset", true, "here.preset"},
      {"./here.preset", true, "./here.preset"},
      {"./missing.preset", true, "./missing.preset"},  // a '/' makes a path, found or not
      {"shelf/meadow", true, "shelf/meadow"},
      {"/tmp/elsewhere.preset", true, "/tmp/elsewhere.preset"},
      {"../escape", true, "../escape"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given);
    const PresetReference reference = presetReference(c.given);
    EXPECT_EQ(reference.isFile, c.isFile);
    EXPECT_EQ(c.isFile ? reference.path : reference.name, c.nameOrPath);
    EXPECT_EQ(c.isFile ? reference.name : reference.path, "");
  }
  EXPECT_EQ(shelfPresetName("here.preset"), "here");  // a name wherever only names will do
  EXPECT_EQ(shelfPresetName(".preset"), "");
}

}  // namespace
