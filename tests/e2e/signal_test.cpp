// Signals that reach a run: each test waits for a real event (the write's
// temporary file, a line on the terminal) before it signals, and retries a
// case whose work finished before the signal could land.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "swardsmith_runner.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(120);

const std::vector<std::string> kLargeWrite = {
    "grow",   "-o",           "big.lwo", "--grass-only",  "--grass-count",
    "300000", "--iterations", "1",       "--random-seed", "4"};
// Enough blades that making them outlasts the half second before the progress
// line shows, also with the blades shaped on every core.
const std::vector<std::string> kLongBuild = {
    "grow",   "-o",           "big.lwo", "--grass-only",  "--grass-count",
    "600000", "--iterations", "1",       "--random-seed", "4"};
const char kDecoy[] = ".swardsmith-another-run";
const char kUsersFile[] = "big.lwo.tmp-notes.txt";

// The temporary file of the running write (not the decoy another run left).
bool writeInProgress(const ScratchDirectory &dir) {
  for (const auto &entry : fs::directory_iterator(dir.root())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".swardsmith-", 0) == 0 && name != kDecoy) return true;
  }
  return false;
}

template <typename Condition>
bool waitFor(const Condition &condition) {
  for (const auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct WriteSignalCase {
  const char *name;
  std::vector<int> signals;  // sent in turn, each after the notice of the one before
  int status;
  const char *cause;
};

// Only this run's temporary file goes; a user's file that looks like one and
// another run's stay, and so does the old output.
TEST(Signals, ASignalDuringTheWriteRemovesOnlyThisRunsTemporaryFile) {
  const std::vector<WriteSignalCase> cases = {
      {"a second Ctrl-C", {SIGINT, SIGINT}, 130, "interrupted"},
      {"SIGTERM", {SIGTERM}, 128 + SIGTERM, "terminated"},
      {"SIGHUP", {SIGHUP}, 128 + SIGHUP, "hung up"},
  };
  ScratchDirectory dir;
  for (const WriteSignalCase &c : cases) {
    SCOPED_TRACE(c.name);
    bool landed = false;
    for (int attempt = 0; attempt < 3 && !landed; ++attempt) {
      writeText(dir.path("big.lwo"), "the old output");
      writeText(dir.path(kUsersFile), "notes");
      writeText(dir.path(kDecoy), "another run's");
      const pid_t child = startSwardsmith(dir, kLargeWrite);
      const bool writing = waitFor([&] { return writeInProgress(dir); });
      for (size_t i = 0; writing && i < c.signals.size(); ++i) {
        if (i > 0) {
          waitFor([&] {
            return readText(dir.path("err.txt")).find("finishing the write") != std::string::npos;
          });
        }
        kill(child, c.signals[i]);
      }
      const CommandResult result = waitForSwardsmith(dir, child);
      ASSERT_TRUE(writing) << "the write was never seen: " << result.err;
      if (result.status == 0) continue;  // the write won the race; try again
      landed = true;
      EXPECT_EQ(result.status, c.status) << result.err;
      EXPECT_NE(result.err.find(std::string(c.cause) + "; nothing written, big.lwo is as it was"),
                std::string::npos)
          << result.err;
      EXPECT_EQ(readText(dir.path("big.lwo")), "the old output");
      EXPECT_EQ(readText(dir.path(kUsersFile)), "notes");
      EXPECT_EQ(readText(dir.path(kDecoy)), "another run's");
      EXPECT_FALSE(writeInProgress(dir));
    }
    if (!landed) ADD_FAILURE() << "every write finished before the signal landed";
  }
}

TEST(Signals, ACtrlCDuringTheWriteSaysTheWriteIsFinished) {
  ScratchDirectory dir;
  const pid_t child = startSwardsmith(dir, kLargeWrite);
  const bool writing = waitFor([&] { return writeInProgress(dir); });
  kill(child, SIGINT);
  const CommandResult result = waitForSwardsmith(dir, child);
  ASSERT_TRUE(writing) << result.err;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("stopping after the current blade"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("finishing the write of big.lwo"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("grew 300000 blades"), std::string::npos) << result.err;
  EXPECT_EQ(readScene(dir.path("big.lwo")).layers.at(0).points.size(), 300000u * 26u);
}

// Placing two million roots takes seconds, so a Ctrl-C sent once placement
// shows its progress lands before the first blade.
TEST(Signals, ACtrlCBeforeTheFirstBladeKeepsTheOldOutput) {
  ScratchDirectory dir;
  writeText(dir.path("big.lwo"), "the old output");
  TerminalRun run(dir, {"grow", "-o", "big.lwo", "--grass-count", "2000000", "--iterations", "50",
                        "--random-seed", "4"});
  ASSERT_TRUE(run.waitForText("Randomising positions")) << run.seen();
  run.signal(SIGINT);
  EXPECT_EQ(run.finish(), 130) << run.seen();
  EXPECT_NE(run.seen().find("cancelled before the first blade was made; big.lwo is as it was"),
            std::string::npos)
      << run.seen();
  EXPECT_EQ(readText(dir.path("big.lwo")), "the old output");
  EXPECT_FALSE(writeInProgress(dir));
}

// SIGTERM and SIGHUP while the grass is made end the run at once, with a
// last line that says so.
TEST(Signals, ASignalDuringTheBuildEndsTheRunWritingNothing) {
  ScratchDirectory dir;
  for (const auto &[signal, cause] :
       {std::pair{SIGTERM, "terminated"}, std::pair{SIGHUP, "hung up"}}) {
    SCOPED_TRACE(cause);
    writeText(dir.path("big.lwo"), "the old output");
    TerminalRun run(dir, kLongBuild);
    ASSERT_TRUE(run.waitForText("Creating grasses")) << run.seen();
    run.signal(signal);
    const int status = run.finish();
    if (status == 0) continue;  // the build won the race
    EXPECT_EQ(status, 128 + signal) << run.seen();
    EXPECT_NE(run.seen().find(std::string(cause) + "; nothing written"), std::string::npos)
        << run.seen();
    EXPECT_EQ(readText(dir.path("big.lwo")), "the old output");
    EXPECT_FALSE(writeInProgress(dir));
  }
}

}  // namespace
