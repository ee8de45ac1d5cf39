// Signals that reach a run: each test waits for a real event (the write's
// temporary file, a line on the terminal) before it signals, and retries a
// case whose work finished before the signal could land.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "swardsmith_runner.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(120);

const std::vector<std::string> kLargeWrite = {"grow", "-o", "big.lwo", "--grass-only",
                                              "--grass-count", "300000", "--iterations", "1",
                                              "--random-seed", "4"};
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
          waitFor([&] { return readText(dir.path("err.txt")).find("finishing the write") != std::string::npos; });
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

// A run whose standard error is a terminal, so that its progress shows.
class TerminalRun {
 public:
  TerminalRun(const ScratchDirectory &dir, const std::vector<std::string> &arguments) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string terminal = ptsname(master_);
    child_ = fork();
    if (child_ != 0) return;
    setsid();
    const int slave = open(terminal.c_str(), O_RDWR);
    const int nothing = open("/dev/null", O_RDWR);
    if (slave < 0 || chdir(dir.root().c_str()) != 0) _exit(127);
    setenv("XDG_DATA_HOME", dir.path("data").c_str(), 1);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    std::vector<char *> argv{const_cast<char *>(SWARDSMITH_EXE)};
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    execv(SWARDSMITH_EXE, argv.data());
    _exit(127);
  }
  ~TerminalRun() {
    if (master_ >= 0) close(master_);
  }

  // Reads the terminal until the text shows or the run ends.
  bool waitForText(const std::string &text) {
    for (const auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
      if (seen_.find(text) != std::string::npos) return true;
      if (!readSome()) return false;
    }
    return false;
  }
  void signal(int number) { kill(child_, number); }
  // Reads to the end, then the exit status.
  int finish() {
    while (readSome()) {
    }
    int status = 0;
    waitpid(child_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string &seen() const { return seen_; }

 private:
  bool readSome() {
    pollfd wanted{master_, POLLIN, 0};
    if (poll(&wanted, 1, 1000) == 0) return true;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen_.append(buffer, size_t(got));
    return true;
  }

  int master_ = -1;
  pid_t child_ = -1;
  std::string seen_;
};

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

}  // namespace
