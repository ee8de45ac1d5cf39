/*
 * Checks that a file is replaced as a whole or not at all, and that a buffered writer can patch
 * bytes it has already taken in. The atomic write hands an open file to a body function, whose
 * result decides whether the new content takes the target's place. The buffered writer is tested
 * inside such a body, so its failure state becomes the body's result.
 */
#include "formats/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "formats/buffered_writer.h"
#include "modeler/formats/format_test_support.h"

namespace {

std::string contentOf(const std::string &path) {
  const std::vector<uint8_t> bytes = fileBytes(path);
  return {bytes.begin(), bytes.end()};
}

TEST(AtomicFile, ReplacesTheFileOnlyWhenTheBodySucceeds) {
  ScratchDirectory directory;
  const std::string path = directory.file("out.lwo");
  writeText(path, "old");
  std::string error;
  const bool failed = writeFileAtomically(
      path,
      [](std::FILE *file, std::string &problem) {
        // Some output is written before the failure, so the test shows that partial content
        // neither reaches the target nor stays behind as an extra directory entry.
        std::fputs("half a file", file);
        problem = "the build was cancelled";
        return false;
      },
      error);
  EXPECT_FALSE(failed);
  EXPECT_EQ(error, path + ": the build was cancelled");
  EXPECT_EQ(contentOf(path), "old");
  EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.lwo"});

  ASSERT_TRUE(writeFileAtomically(
      path, [](std::FILE *file, std::string &) { return std::fputs("new", file) >= 0; }, error))
      << error;
  EXPECT_EQ(contentOf(path), "new");
  EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.lwo"});
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_NE(status.st_mode & S_IRGRP, 0u) << "the file keeps the usual permissions, not 0600";
}

TEST(AtomicFile, MissingDirectoryIsAnErrorNamingTheFile) {
  std::string error;
  EXPECT_FALSE(writeFileAtomically(
      "/nonexistent/dir/out.obj", [](std::FILE *, std::string &) { return true; }, error));
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(error.rfind("/nonexistent/dir/out.obj: cannot create a temporary file", 0), 0u)
      << error;
}

// Lengths are patched after their chunk is written, inside the buffer or,
// once it has reached the file, by seeking back.
TEST(BufferedWriter, OverwritesBytesInTheBufferAndInTheFile) {
  ScratchDirectory directory;
  const std::string path = directory.file("bytes");
  std::string error;
  ASSERT_TRUE(writeFileAtomically(
      path,
      [](std::FILE *file, std::string &) {
        BufferedWriter out(file, 8);
        // These 20 characters take offsets 0 to 19, so offset 17 is the h that becomes Z and 19
        // the j that becomes an exclamation mark. Later text must still continue at offset 20,
        // whatever was patched before.
        out.text("0123456789abcdefghij");
        out.overwrite(2, "XY", 2);   // already in the file
        out.overwrite(17, "Z", 1);   // still in the buffer
        out.text("klmnopqrstuvwxyz-more-than-the-buffer");
        out.overwrite(19, "!", 1);
        // Flushed before failed is asked, so that an error in writing the last buffered bytes
        // counts too.
        out.flush();
        return !out.failed();
      },
      error))
      << error;
  EXPECT_EQ(contentOf(path), "01XY456789abcdefgZi!klmnopqrstuvwxyz-more-than-the-buffer");
}

}  // namespace
