/*
 * Checks atomic writing on real files in a scratch directory. A body writes to a temporary file,
 * which takes the target's place only when the body succeeds, so after each run the tests look at
 * the target's content, the error text and the names left in the directory. Paths that cannot be
 * written must be refused by checkOutputWritable as well as by the write. The last tests abandon a
 * write from inside its body and make the scene writers run into a file size limit.
 */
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
#include "formats/scene_io.h"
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
  // The body leaves partial text behind and gives its own reason; the writer puts the path in
  // front of it and must keep the partial text away from the target.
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
  // This holds where the process's umask leaves group read on, as the common 022 does.
  EXPECT_NE(status.st_mode & S_IRGRP, 0u) << "the file keeps the usual permissions, not 0600";
}

TEST(AtomicFile, MissingDirectoryIsAnErrorNamingTheFile) {
  std::string error;
  // The body would succeed, so the failure can come only from creating the file.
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

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. A failed
// stat gives 0, which none of the tested modes equals.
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
    // Set with chmod because the mode of a newly created file is cut by the umask. All three modes
    // let the owner write, so the next pass can refill the file.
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
  // A relative link is resolved from the directory that holds it, not from the process's working
  // directory, so the writer has to do the same.
  ASSERT_EQ(symlink("real/existing.obj", directory.file("relative.obj").c_str()), 0);
  ASSERT_EQ(symlink(directory.file("relative.obj").c_str(), directory.file("chain.obj").c_str()),
            0);
  // The directory real exists but new.obj does not, so this write has to create the target through
  // the link.
  ASSERT_EQ(symlink("real/new.obj", directory.file("dangling.obj").c_str()), 0);
  struct Case {
    const char *link;
    const char *target;
  };
  for (const Case c :
       {Case{"relative.obj", "real/existing.obj"}, Case{"chain.obj", "real/existing.obj"},
        Case{"dangling.obj", "real/new.obj"}}) {
    SCOPED_TRACE(c.link);
    std::string error;
    // The link's own name is the content, so the chain's write can be told from the earlier one to
    // the same target.
    ASSERT_TRUE(writeAtomically(directory.file(c.link), c.link, error)) << error;
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and hide that it had been replaced by a
    // regular file.
    ASSERT_EQ(lstat(directory.file(c.link).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(contentOf(directory.file(c.target)), c.link);
  }
  EXPECT_EQ(directory.entries().size(), 4u) << "no temporary file is left";
}

TEST(AtomicFile, AnOutputThatIsNotARegularFileIsRefused) {
  ScratchDirectory directory;
  ASSERT_EQ(mkdir(directory.file("folder.obj").c_str(), 0755), 0);
  // Opening a FIFO for writing normally blocks until a reader comes, so the kind has to be checked
  // before any open, or the test would hang.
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
    // The error names the path as it was given, so for null.obj it is the link and not /dev/null.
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
    // The length counts the extension: 251 letters and ".obj" make 255 bytes, the longest name
    // common file systems take. A temporary name made by adding to the target's would be too long.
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
  // The exception must not leave the call; it becomes an ordinary failure with a message. The body
  // needs its written return type because, with no return statement, it would be deduced as void.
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
  // Two decoys with names much like a temporary file's: a cleanup that went by a name pattern
  // could delete them.
  writeText(directory.file("out.lwo.tmp-notes.txt"), "a user's file");
  writeText(directory.file(".swardsmith-other"), "another run's file");
  EXPECT_EQ(abandonWriteInProgress(), AbandonedWrite::none);
  std::string error;
  AbandonedWrite outcome = AbandonedWrite::none;
  size_t entriesDuringTheWrite = 0;
  EXPECT_FALSE(writeFileAtomically(
      path,
      [&](std::FILE *, std::string &) {
        // Three entries are the two decoys and the temporary file, as out.lwo itself does not
        // exist yet.
        entriesDuringTheWrite = directory.entries().size();
        outcome = abandonWriteInProgress();
        // The body reports success, but its temporary file is gone and nothing can take the
        // target's place, so the write as a whole must fail.
        return true;
      },
      error));
  EXPECT_EQ(entriesDuringTheWrite, 3u);
  EXPECT_EQ(outcome, AbandonedWrite::removed);
  std::vector<std::string> left = directory.entries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".swardsmith-other", "out.lwo.tmp-notes.txt"}));
  EXPECT_EQ(abandonWriteInProgress(), AbandonedWrite::none);

  // Just after a write has replaced its target, that is what a signal learns.
  ASSERT_TRUE(writeAtomically(path, "new", error)) << error;
  EXPECT_EQ(abandonWriteInProgress(), AbandonedWrite::replaced);
  EXPECT_EQ(contentOf(path), "new");
  // There is no such folder, so this write fails, and the earlier success must no longer be
  // reported.
  EXPECT_FALSE(writeAtomically(directory.file("folder/none"), "x", error));
  EXPECT_EQ(abandonWriteInProgress(), AbandonedWrite::none);
}

// Lowers the largest file this process may write for the guard's lifetime;
// a write past it fails with EFBIG, as one on a full disk fails with ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    // SIGXFSZ ends the process by default. It has to be ignored before the limit drops, so that
    // the write returns an error instead.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, because an unprivileged process could
    // not raise it again in the destructor.
    const rlimit small{bytes, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal's old handling, so a low limit never meets the default
    // action.
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit before_{};
  void (*previous_)(int) = SIG_DFL;
};

Scene sceneOfPoints(uint32_t count) {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  for (uint32_t i = 0; i < count; ++i) layer.addPoint({double(i), 0.0, double(i % 7)});
  // Each three points in a row make a triangle, and one or two left over stay unused: 7 points
  // give two triangles. Writing i + 2 < count instead of i < count - 2 avoids unsigned wraparound
  // for counts below 2.
  for (uint32_t i = 0; i + 2 < count; i += 3) {
    const uint32_t corners[] = {i, i + 1, i + 2};
    layer.addPolygon(LWPOLTYPE_FACE, corners, 3, kNoTag);
  }
  return scene;
}

// A write the system refuses part way gives the system's reason, in each of our writers.
TEST(AtomicFile, AFailedWriteGivesTheSystemsReason) {
  ScratchDirectory directory;
  // Even at 12 bytes a point, 60000 points take 720000 bytes, far past the limit of 65536 set
  // below, so the write is stopped part way.
  const Scene scene = sceneOfPoints(60000);
  for (const char *extension : {".obj", ".lwo", ".glb", ".gltf"}) {
    SCOPED_TRACE(extension);
    const std::string path = directory.file(std::string("big") + extension);
    std::string error;
    bool written = false;
    {
      // The limit applies to the whole process, so the block ends it before the checks, whose own
      // output may go to a file.
      const FileSizeLimit limit(uint64_t{1} << 16);
      written = writeSceneFile(path, scene, error);
    }
    EXPECT_FALSE(written);
    // Finding the prefix at position 0 means the error starts with the path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_TRUE(directory.entries().empty());
  }
}

}  // namespace
