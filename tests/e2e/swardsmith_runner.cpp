/*
 * Runs the built program as a child process and collects its exit status and text, and builds,
 * writes and reads small scenes for the tests. On the plain path a forked child enters the scratch
 * directory, redirects its standard streams and execs, while the parent waits and then reads
 * out.txt and err.txt. On the terminal path the child's standard error is a pseudo-terminal whose
 * master end the parent polls, gathering the text in seen_. The output files have fixed names, so
 * a run must be waited for before another starts in the same directory.
 */
#include "swardsmith_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "formats/scene_io.h"

namespace fs = std::filesystem;

namespace swardsmith_e2e {

ScratchDirectory::ScratchDirectory() {
  const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ = fs::temp_directory_path() / ("swardsmith-e2e-" + std::to_string(getpid()) + "-" +
                                       (test ? std::string(test->name()) : "run"));
  // The process id and test name make up the path, so a reused id could meet old files. A second
  // ScratchDirectory in the same test gets the same path and empties it.
  fs::remove_all(root_);
  fs::create_directories(root_);
}

ScratchDirectory::~ScratchDirectory() {
  // The overload with an error code does not throw on a failed removal, which in a destructor
  // would end the whole test program.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void execSwardsmith(const std::vector<std::string> &arguments) {
  std::vector<char *> argv{const_cast<char *>(SWARDSMITH_EXE)};
  for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  execv(SWARDSMITH_EXE, argv.data());
  // execv returns only on failure. _exit skips the exit handlers and stdio buffers inherited from
  // the test process, which would otherwise run and flush twice.
  _exit(127);
}

pid_t startSwardsmith(const ScratchDirectory &directory, const std::vector<std::string> &arguments,
                      uint64_t memoryLimit) {
  const std::string out = directory.path("out.txt");
  const std::string err = directory.path("err.txt");
  const pid_t child = fork();
  if (child != 0) return child;
  // The child: its own shelf, its own directory, no terminal.
  if (chdir(directory.root().c_str()) != 0) _exit(127);
  if (memoryLimit) {
    // The hard limit equals the soft one, so an unprivileged program cannot raise it again; the
    // limit survives the exec.
    const rlimit limit{memoryLimit, memoryLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
  }
  setenv("XDG_DATA_HOME", directory.path("data").c_str(), 1);
  const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int nothing = open("/dev/null", O_RDONLY);
  dup2(nothing, STDIN_FILENO);
  dup2(outFile, STDOUT_FILENO);
  dup2(errFile, STDERR_FILENO);
  execSwardsmith(arguments);
}

CommandResult waitForSwardsmith(const ScratchDirectory &directory, pid_t child) {
  CommandResult result;
  int status = 0;
  if (waitpid(child, &status, 0) == child) {
    // A run ended by SIGKILL (9) gives 128 + 9 = 137. If waitpid fails, the status stays at -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = readText(directory.path("out.txt"));
  result.err = readText(directory.path("err.txt"));
  return result;
}

CommandResult runSwardsmith(const ScratchDirectory &directory,
                            const std::vector<std::string> &arguments, uint64_t memoryLimit) {
  return waitForSwardsmith(directory, startSwardsmith(directory, arguments, memoryLimit));
}

TerminalRun::TerminalRun(const ScratchDirectory &directory,
                         const std::vector<std::string> &arguments) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const std::string terminal = ptsname(master_);
  child_ = fork();
  if (child_ != 0) return;
  // A new session has no controlling terminal, so on Linux the slave opened next becomes that of
  // the child.
  setsid();
  const int slave = open(terminal.c_str(), O_RDWR);
  const int nothing = open("/dev/null", O_RDWR);
  if (slave < 0 || chdir(directory.root().c_str()) != 0) _exit(127);
  setenv("XDG_DATA_HOME", directory.path("data").c_str(), 1);
  dup2(nothing, STDIN_FILENO);
  dup2(nothing, STDOUT_FILENO);
  dup2(slave, STDERR_FILENO);
  execSwardsmith(arguments);
}

TerminalRun::~TerminalRun() {
  if (master_ >= 0) close(master_);
}

bool TerminalRun::waitForText(const std::string &text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline) {
    // Searches everything seen so far, so text that came before this call or was split over two
    // reads is still found.
    if (seen_.find(text) != std::string::npos) return true;
    if (!readSome()) return false;
  }
  return false;
}

void TerminalRun::signal(int number) { kill(child_, number); }

int TerminalRun::finish() {
  // Drains the terminal before waiting: a child blocked on a full terminal buffer would never
  // exit, and waitpid would hang.
  while (readSome()) {
  }
  int status = 0;
  waitpid(child_, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// False once the terminal has closed: the run has ended.
bool TerminalRun::readSome() {
  pollfd wanted{master_, POLLIN, 0};
  // A second without output counts as still running, which lets waitForText look at its deadline
  // again.
  if (poll(&wanted, 1, 1000) == 0) return true;
  char buffer[4096];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  // On Linux the master's read fails once the last slave end is closed, so an error means the end
  // just as zero bytes do.
  if (got <= 0) return false;
  seen_.append(buffer, size_t(got));
  return true;
}

std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

Layer groundLayer(Scene &scene, int n, double x0, const std::string &surface) {
  Layer layer;
  layer.number = int(scene.layers.size());
  // Points go in row by row along x. With n = 2 there are 9, and 9 / 2 = 4, so points 0 to 3 get
  // weight 1 and 4 to 8 get 0.
  const size_t points = size_t(n + 1) * size_t(n + 1);
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) {
      const uint32_t p = layer.addPoint({x0 + x, 0.0, double(z)});
      const float wet = p < points / 2 ? 1.0f : 0.0f;
      layer.vertexMap(LWVMAP_WGHT, "Wet", 1).set(p, &wet);
    }
  }
  const int32_t tag = scene.tagIndex(surface);
  scene.surface(surface);
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      const uint32_t a = uint32_t(z * (n + 1) + x);
      // The corner numbers rely on the order of the point loop above: with n = 2 the first quad is
      // 0, 3, 4, 1. Its first two edges run along +z and then +x, whose cross product is +y.
      const uint32_t quad[] = {a, a + uint32_t(n + 1), a + uint32_t(n + 2), a + 1};
      layer.addPolygon(LWPOLTYPE_FACE, quad, 4, tag);
    }
  }
  return layer;
}

void writeScene(const std::string &path, const Scene &scene) {
  std::string error;
  // ASSERT_TRUE leaves only this function, so the calling test goes on after a failed write.
  ASSERT_TRUE(writeSceneFile(path, scene, error)) << error;
}

Scene readScene(const std::string &path) {
  Scene scene;
  std::string error;
  EXPECT_TRUE(readSceneFile(path, scene, error)) << error;
  return scene;
}

}  // namespace swardsmith_e2e
