// Running the built `swardsmith` for end-to-end tests: in a scratch
// directory of the test's own, with the preset shelf kept inside it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/scene.h"

// In a namespace of their own so that the linker never takes them for the
// test helpers of other areas with the same names; the using-declarations
// below keep them short to call.
namespace swardsmith_e2e {

struct CommandResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory &) = delete;
  ScratchDirectory &operator=(const ScratchDirectory &) = delete;

  std::string path(const std::string &name) const { return (root_ / name).string(); }
  const std::filesystem::path &root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Runs swardsmith with the arguments in the directory; standard output and
// error are kept apart.
CommandResult runSwardsmith(const ScratchDirectory &directory,
                            const std::vector<std::string> &arguments, uint64_t memoryLimit = 0);

// Starts swardsmith without waiting; its output goes to out.txt and err.txt
// in the directory. A non-zero memoryLimit caps its address space (bytes).
pid_t startSwardsmith(const ScratchDirectory &directory, const std::vector<std::string> &arguments,
                      uint64_t memoryLimit = 0);
CommandResult waitForSwardsmith(const ScratchDirectory &directory, pid_t child);

// In a child process set up by the caller: becomes swardsmith with the
// arguments (exit status 127 when it cannot).
[[noreturn]] void execSwardsmith(const std::vector<std::string> &arguments);

// A run whose standard error is a terminal, so that its progress shows and
// a test can wait for a line of it before it signals.
class TerminalRun {
 public:
  TerminalRun(const ScratchDirectory &directory, const std::vector<std::string> &arguments);
  ~TerminalRun();
  TerminalRun(const TerminalRun &) = delete;
  TerminalRun &operator=(const TerminalRun &) = delete;

  // Reads the terminal until the text shows (true), the run ends or two minutes pass.
  bool waitForText(const std::string &text);
  void signal(int number);
  // Reads to the end, then the exit status (128 + the signal that ended it).
  int finish();
  const std::string &seen() const { return seen_; }

 private:
  bool readSome();

  int master_ = -1;
  pid_t child_ = -1;
  std::string seen_;
};

std::string readText(const std::string &path);
std::vector<uint8_t> readBytes(const std::string &path);
void writeText(const std::string &path, const std::string &text);

// n x n quads of 1 m in the plane y = 0, facing up, surface "Ground",
// starting at (x0, 0, 0); a weight map "Wet" of 1 on the first half of the
// points and 0 on the rest.
Layer groundLayer(Scene &scene, int n, double x0, const std::string &surface = "Ground");
// Writes the scene with our own writer; fails the test on error.
void writeScene(const std::string &path, const Scene &scene);
Scene readScene(const std::string &path);

}  // namespace swardsmith_e2e

using swardsmith_e2e::CommandResult;
using swardsmith_e2e::readBytes;
using swardsmith_e2e::readScene;
using swardsmith_e2e::readText;
using swardsmith_e2e::runSwardsmith;
using swardsmith_e2e::ScratchDirectory;
using swardsmith_e2e::startSwardsmith;
using swardsmith_e2e::TerminalRun;
using swardsmith_e2e::waitForSwardsmith;
using swardsmith_e2e::writeScene;
using swardsmith_e2e::writeText;
