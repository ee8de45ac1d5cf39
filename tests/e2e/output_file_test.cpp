// What grow's output and the pictures of preview and thumbnail may be:
// refused at once when it cannot be written, written through a link, keeping
// a replaced file's mode, any name the system allows.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "swardsmith_runner.h"

namespace fs = std::filesystem;

namespace {

struct RefusedOutput {
  std::string output;
  std::string problem;
};

// Refused before any grass is grown: the only line is the reason.
TEST(OutputFile, AnOutputThatCannotBeWrittenIsRefusedBeforeGrowing) {
  ScratchDirectory dir;
  ASSERT_EQ(mkdir(dir.path("folder.lwo").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.path("pipe.lwo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", dir.path("null.lwo").c_str()), 0);
  const std::vector<RefusedOutput> cases = {
      {"no/such/folder/out.lwo",
       "cannot create a file in no/such/folder: " + std::string(std::strerror(ENOENT))},
      {"folder.lwo", "is a directory, not a file to write"},
      {"pipe.lwo", "is a FIFO, not a file to write"},
      {"null.lwo", "is a device, not a file to write"},
  };
  for (const RefusedOutput &c : cases) {
    SCOPED_TRACE(c.output);
    const CommandResult result =
        runSwardsmith(dir, {"grow", "-o", c.output, "--grass-count", "2000000"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "swardsmith: " + c.output + ": " + c.problem + "\n");
  }
}

// The pictures are checked before the scene, the preset or the tool is
// touched: an input and a preset that do not exist are not what is reported.
TEST(OutputFile, APictureThatCannotBeWrittenIsRefusedFirst) {
  ScratchDirectory dir;
  ASSERT_EQ(mkdir(dir.path("folder.png").c_str(), 0755), 0);
  const std::vector<std::vector<std::string>> commands = {
      {"preview", "missing.lwo", "--preset", "no-such-preset"},
      {"thumbnail", "--preset", "no-such-preset"},
  };
  const std::vector<RefusedOutput> cases = {
      {"no/such/folder/out.png",
       "cannot create a file in no/such/folder: " + std::string(std::strerror(ENOENT))},
      {"folder.png", "is a directory, not a file to write"},
  };
  for (const std::vector<std::string> &command : commands) {
    for (const RefusedOutput &c : cases) {
      SCOPED_TRACE(command.front() + " -o " + c.output);
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), {"-o", c.output});
      const CommandResult result = runSwardsmith(dir, arguments);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "swardsmith: " + c.output + ": " + c.problem + "\n");
    }
  }
  EXPECT_FALSE(fs::exists(dir.path("no")));
}

TEST(OutputFile, TheOutputIsWrittenThroughALinkKeepingTheReplacedFilesMode) {
  ScratchDirectory dir;
  ASSERT_EQ(runSwardsmith(dir, {"grow", "-o", "real.lwo", "--grass-count", "5"}).status, 0);
  ASSERT_EQ(chmod(dir.path("real.lwo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("real.lwo", dir.path("link.lwo").c_str()), 0);
  const CommandResult result = runSwardsmith(dir, {"grow", "-o", "link.lwo", "--grass-count", "7"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(dir.path("link.lwo")));
  EXPECT_EQ(fs::status(dir.path("real.lwo")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readScene(dir.path("real.lwo")).layers.at(0).polygons.size(), 576u + 7u * 20u);
}

TEST(OutputFile, NamesUpToTheSystemLimitAreWritten) {
  ScratchDirectory dir;
  for (const size_t length : {size_t{245}, size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'g') + ".obj";
    const CommandResult result = runSwardsmith(dir, {"grow", "-o", name, "--grass-count", "3"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(dir.path(name)));
  }
}

// A write the system stops part way (here at the file size limit) fails
// with a message naming the output and leaves no temporary file.
TEST(OutputFile, AWriteStoppedBySizeLimitIsAnErrorNamingTheOutput) {
  ScratchDirectory dir;
  for (const char *output : {"big.obj", "big.lwo", "big.gltf", "big.glb"}) {
    SCOPED_TRACE(output);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit small{rlim_t{1} << 16, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);  // inherited by the run
    const CommandResult result =
        runSwardsmith(dir, {"grow", "-o", output, "--grass-count", "2000"});
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(std::string("swardsmith: ") + output + ": "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(std::strerror(EFBIG)), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir.path(output)));
    for (const auto &entry : fs::directory_iterator(dir.root())) {
      EXPECT_NE(entry.path().filename().string().rfind(".swardsmith-", 0), 0u) << entry.path();
    }
  }
}

}  // namespace
