#include "formats/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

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
  EXPECT_EQ(error, "/nonexistent/dir/out.obj: cannot create a file in /nonexistent/dir: " +
                       std::string(std::strerror(ENOENT)));
  EXPECT_FALSE(checkOutputWritable("/nonexistent/dir/out.obj", error));
}

bool writeAtomically(const std::string &path, const char *text, std::string &error) {
  return writeFileAtomically(
      path, [text](std::FILE *file, std::string &) { return std::fputs(text, file) >= 0; }, error);
}

mode_t modeOf(const std::string &path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(AtomicFile, AReplacedFileKeepsItsMode) {
  ScratchDirectory directory;
  const std::string path = directory.file("out.lwo");
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
    SCOPED_TRACE(mode);
    writeText(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    std::string error;
    ASSERT_TRUE(writeAtomically(path, "new", error)) << error;
    EXPECT_EQ(modeOf(path), mode);
    EXPECT_EQ(contentOf(path), "new");
  }
}

// The link stays a link and its target gets the content, whether the target
// exists yet or not, through a chain of links and a relative one.
TEST(AtomicFile, ASymbolicLinkIsWrittenThrough) {
  ScratchDirectory directory;
  ASSERT_EQ(mkdir(directory.file("real").c_str(), 0755), 0);
  writeText(directory.file("real/existing.obj"), "old");
  ASSERT_EQ(symlink("real/existing.obj", directory.file("relative.obj").c_str()), 0);
  ASSERT_EQ(symlink(directory.file("relative.obj").c_str(), directory.file("chain.obj").c_str()), 0);
  ASSERT_EQ(symlink("real/new.obj", directory.file("dangling.obj").c_str()), 0);
  struct Case {
    const char *link;
    const char *target;
  };
  for (const Case c : {Case{"relative.obj", "real/existing.obj"}, Case{"chain.obj", "real/existing.obj"},
                       Case{"dangling.obj", "real/new.obj"}}) {
    SCOPED_TRACE(c.link);
    std::string error;
    ASSERT_TRUE(writeAtomically(directory.file(c.link), c.link, error)) << error;
    struct stat status {};
    ASSERT_EQ(lstat(directory.file(c.link).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(contentOf(directory.file(c.target)), c.link);
  }
  EXPECT_EQ(directory.entries().size(), 4u) << "no temporary file is left";
}

TEST(AtomicFile, AnOutputThatIsNotARegularFileIsRefused) {
  ScratchDirectory directory;
  ASSERT_EQ(mkdir(directory.file("folder.obj").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(directory.file("pipe.obj").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", directory.file("null.obj").c_str()), 0);
  struct Case {
    std::string path;
    const char *problem;
  };
  const std::vector<Case> cases = {
      {directory.file("folder.obj"), "is a directory, not a file to write"},
      {directory.file("pipe.obj"), "is a FIFO, not a file to write"},
      {directory.file("null.obj"), "is a device, not a file to write"},
      {"/dev/null", "is a device, not a file to write"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(writeAtomically(c.path, "text", error));
    EXPECT_EQ(error, c.path + ": " + c.problem);
    error.clear();
    EXPECT_FALSE(checkOutputWritable(c.path, error));
    EXPECT_EQ(error, c.path + ": " + c.problem);
  }
  EXPECT_EQ(directory.entries().size(), 3u) << "no temporary file is left";
}

// The temporary name is short, so a name at the system's limit still works.
TEST(AtomicFile, NamesUpToTheSystemLimitCanBeWritten) {
  ScratchDirectory directory;
  for (const size_t length : {size_t{245}, size_t{250}, size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string path = directory.file(std::string(length - 4, 'g') + ".obj");
    std::string error;
    EXPECT_TRUE(checkOutputWritable(path, error)) << error;
    ASSERT_TRUE(writeAtomically(path, "grass", error)) << error;
    EXPECT_EQ(contentOf(path), "grass");
  }
}

TEST(AtomicFile, ABodyOutOfMemoryIsAnErrorAndTheOldFileStays) {
  ScratchDirectory directory;
  const std::string path = directory.file("out.gltf");
  writeText(path, "old");
  std::string error;
  EXPECT_FALSE(writeFileAtomically(
      path,
      [](std::FILE *file, std::string &) -> bool {
        std::fputs("half", file);
        throw std::bad_alloc();
      },
      error));
  EXPECT_EQ(error, path + ": not enough memory to write the file");
  EXPECT_EQ(contentOf(path), "old");
  EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.gltf"});
}

// What a signal handler finds: this write's own temporary file and no other.
TEST(AtomicFile, AnAbandonedWriteRemovesOnlyItsOwnTemporaryFile) {
  ScratchDirectory directory;
  const std::string path = directory.file("out.lwo");
  writeText(directory.file("out.lwo.tmp-notes.txt"), "a user's file");
  writeText(directory.file(".swardsmith-other"), "another run's file");
  EXPECT_EQ(abandonWriteInProgress(), AbandonedWrite::none);
  std::string error;
  AbandonedWrite outcome = AbandonedWrite::none;
  size_t entriesDuringTheWrite = 0;
  EXPECT_FALSE(writeFileAtomically(
      path,
      [&](std::FILE *, std::string &) {
        entriesDuringTheWrite = directory.entries().size();
        outcome = abandonWriteInProgress();
        return true;
      },
      error));
  EXPECT_EQ(entriesDuringTheWrite, 3u);
  EXPECT_EQ(outcome, AbandonedWrite::removed);
  std::vector<std::string> left = directory.entries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".swardsmith-other", "out.lwo.tmp-notes.txt"}));
  EXPECT_EQ(abandonWriteInProgress(), AbandonedWrite::none);
}

// A write the system refuses part way gives the system's reason.
TEST(AtomicFile, AFailedWriteGivesTheSystemsReason) {
  ScratchDirectory directory;
  const std::string path = directory.file("big.obj");
  rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const rlimit small{uint64_t{1} << 16, before.rlim_max};
  void (*const previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool written = writeFileAtomically(
      path,
      [](std::FILE *file, std::string &problem) {
        BufferedWriter out(file, 4096);
        for (int i = 0; i < 100000; ++i) out.text("v 0 0 0\n");
        out.flush();
        problem = out.failure();
        return !out.failed();
      },
      error);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, path + ": cannot write the file: " + std::strerror(EFBIG));
  EXPECT_TRUE(directory.entries().empty());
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
        out.text("0123456789abcdefghij");
        out.overwrite(2, "XY", 2);   // already in the file
        out.overwrite(17, "Z", 1);   // still in the buffer
        out.text("klmnopqrstuvwxyz-more-than-the-buffer");
        out.overwrite(19, "!", 1);
        out.flush();
        return !out.failed();
      },
      error))
      << error;
  EXPECT_EQ(contentOf(path), "01XY456789abcdefgZi!klmnopqrstuvwxyz-more-than-the-buffer");
}

}  // namespace
