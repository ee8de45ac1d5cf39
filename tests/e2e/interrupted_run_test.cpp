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

// Enough blades that making them outlasts the half second before the progress
// line shows, also with the blades shaped on every core.
constexpr int kBlades = 600000;
// The output name is relative, and the tests look for it in the scratch directory, so the command
// has to run there.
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

// The build shows its progress once it has run half a second, well before
// it ends, so a Ctrl-C sent when the line shows lands between blades; a run
// that still finished first is tried again.
TEST(InterruptedRun, CtrlCKeepsACompleteFileOfExactlyTheReportedBlades) {
  ScratchDirectory dir;
  const std::regex report("cancelled after ([0-9]+) of ([0-9]+) blades");
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    fs::remove(dir.path("big.lwo"));
    TerminalRun run(dir, kLargeBuild);
    ASSERT_TRUE(run.waitForText("Creating grasses")) << run.seen();
    run.signal(SIGINT);
    const int status = run.finish();
    if (status == 0) continue;
    ASSERT_EQ(status, 130) << run.seen();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.seen(), match, report)) << run.seen();
    const unsigned long made = std::stoul(match[1]);
    EXPECT_EQ(std::stoul(match[2]), unsigned(kBlades));
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, unsigned(kBlades));
    const Scene out = readScene(dir.path("big.lwo"));
    ASSERT_EQ(out.layers.size(), 1u);
    EXPECT_EQ(out.layers[0].points.size(), made * 26);
    EXPECT_EQ(out.layers[0].polygons.size(), made * 20);
    EXPECT_FALSE(temporaryBeside(dir));
    return;
  }
  FAIL() << "every build finished before the Ctrl-C landed";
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
