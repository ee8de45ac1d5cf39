/*
 * Lists a directory prepared on disk and checks which entries are kept and in what order, then
 * checks what a failed listing leaves behind.
 */
#include "gui/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(FileDialogTest, ListsDirectoriesThenSceneFiles) {
  const fs::path directory = fs::temp_directory_path() / "file_dialog_test";
  // A failed assertion skips the removal at the end, so leftovers of an earlier run are cleared
  // first.
  fs::remove_all(directory);
  fs::create_directories(directory / "models");
  fs::create_directories(directory / ".cache");
  // "notes.txt" is dropped for its extension, and ".hidden.obj" for its leading dot although its
  // extension fits.
  for (const char *name : {"b.obj", "A.LWO", "notes.txt", ".hidden.obj", "c.lwo"}) {
    std::ofstream(directory / name) << "x";
  }
  std::vector<DirectoryEntry> entries;
  std::string error;
  ASSERT_TRUE(listSceneDirectory(directory.string(), entries, error)) << error;
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "models");
  EXPECT_TRUE(entries[0].directory);
  EXPECT_EQ(entries[1].name, "A.LWO");
  EXPECT_EQ(entries[2].name, "b.obj");
  EXPECT_EQ(entries[3].name, "c.lwo");
  EXPECT_FALSE(entries[3].directory);
  fs::remove_all(directory);
}

TEST(FileDialogTest, AMissingDirectoryIsNamed) {
  // Starts with an old entry to show that a failure empties the list.
  std::vector<DirectoryEntry> entries{{"stale", false}};
  std::string error;
  EXPECT_FALSE(listSceneDirectory("/nonexistent/place", entries, error));
  EXPECT_TRUE(entries.empty());
  EXPECT_NE(error.find("/nonexistent/place"), std::string::npos);
}

}  // namespace
