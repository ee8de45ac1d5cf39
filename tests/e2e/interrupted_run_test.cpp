// Runs that are interrupted: Ctrl-C during a large build, a kill during the write.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "swardsmith_runner.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBlades = 300000;
const std::vector<std::string> kLargeBuild = {
    "grow", "-o", "big.lwo", "--grass-only", "--grass-count", std::to_string(kBlades),
    "--iterations", "1", "--random-seed", "4"};

// The writer's temporary file: a short hidden name in the output's folder.
bool temporaryBeside(const ScratchDirectory &dir) {
  for (const auto &entry : fs::directory_iterator(dir.root())) {
    if (entry.path().filename().string().rfind(".swardsmith-", 0) == 0) return true;
  }
  return false;
}

// The blade count is only known from the command's own report; a signal
// that lands before the first blade is tried again later.
TEST(InterruptedRun, CtrlCKeepsACompleteFileOfExactlyTheReportedBlades) {
  ScratchDirectory dir;
  const std::regex report("cancelled after ([0-9]+) of ([0-9]+) blades");
  for (int delayMs : {1500, 3000, 6000}) {
    SCOPED_TRACE(delayMs);
    fs::remove(dir.path("big.lwo"));
    const pid_t child = startSwardsmith(dir, kLargeBuild);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGINT);
    const CommandResult result = waitForSwardsmith(dir, child);
    if (result.status == 0) GTEST_SKIP() << "the build finished before the Ctrl-C";
    ASSERT_EQ(result.status, 130) << result.err;
    if (result.err.find("cancelled before the grass was made; nothing written") != std::string::npos) {
      EXPECT_FALSE(fs::exists(dir.path("big.lwo")));
      continue;
    }
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.err, match, report)) << result.err;
    const unsigned long made = std::stoul(match[1]);
    EXPECT_EQ(std::stoul(match[2]), unsigned(kBlades));
    const Scene out = readScene(dir.path("big.lwo"));
    ASSERT_EQ(out.layers.size(), 1u);
    EXPECT_EQ(out.layers[0].points.size(), made * 26);
    EXPECT_EQ(out.layers[0].polygons.size(), made * 20);
    EXPECT_FALSE(temporaryBeside(dir));
    if (made > 0) {
      EXPECT_LT(made, unsigned(kBlades));
      return;
    }
  }
  GTEST_SKIP() << "no Ctrl-C landed while blades were being made";
}

TEST(InterruptedRun, AKillDuringTheWriteLeavesTheOldFileIntact) {
  ScratchDirectory dir;
  ASSERT_EQ(runSwardsmith(dir, {"grow", "-o", "big.lwo", "--grass-count", "5"}).status, 0);
  const std::vector<uint8_t> before = readBytes(dir.path("big.lwo"));
  const pid_t child = startSwardsmith(dir, kLargeBuild);
  bool seen = false;
  for (int i = 0; i < 120000 && !seen; ++i) {
    seen = temporaryBeside(dir);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGKILL);
  const CommandResult result = waitForSwardsmith(dir, child);
  ASSERT_TRUE(seen) << "the write was never seen; status " << result.status << "\n" << result.err;
  EXPECT_EQ(result.status, 128 + SIGKILL);
  EXPECT_EQ(readBytes(dir.path("big.lwo")), before);
  EXPECT_EQ(readScene(dir.path("big.lwo")).layers.at(0).polygons.size(), 576u + 5u * 20u);
}

}  // namespace
