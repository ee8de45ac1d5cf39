// Saving presets on disk: eight processes saving one name at once, a save that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "swardsmith_runner.h"

namespace fs = std::filesystem;

namespace {

constexpr int kProcesses = 8;

// The settings of process i, each giving its own data and picture.
std::vector<std::string> settingsOf(int i) {
  return {"--blade-length", "0." + std::to_string(i + 1), "--segment-count", std::to_string(i + 3)};
}

// Standard error goes to err-TAG.txt, so that runs side by side keep theirs apart.
pid_t startWithOwnError(const ScratchDirectory &dir, const std::vector<std::string> &arguments,
                        const std::string &tag) {
  const std::string err = dir.path("err-" + tag + ".txt");
  const pid_t child = fork();
  if (child != 0) return child;
  const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int nothing = open("/dev/null", O_RDWR);
  if (errFile < 0 || chdir(dir.root().c_str()) != 0) _exit(127);
  dup2(nothing, STDIN_FILENO);
  dup2(nothing, STDOUT_FILENO);
  dup2(errFile, STDERR_FILENO);
  swardsmith_e2e::execSwardsmith(arguments);
}

std::vector<std::string> saveCommand(const std::string &shelf, const std::string &name, int i,
                                     bool force) {
  std::vector<std::string> arguments = {"preset", "save", name, "--shelf", shelf};
  if (force) arguments.push_back("--force");
  for (const std::string &s : settingsOf(i)) arguments.push_back(s);
  return arguments;
}

struct RaceCase {
  const char *name;
  bool force;
  int savedExpected;
};

// Each racer's settings are also saved alone, at the same moment, to a shelf
// of its own: the pictures are drawn with the module's clock-seeded random
// source, so a racer's picture is known only from a process started in the
// same second. A round where the shelf's picture matches no such reference
// (a second ended during the round) says nothing about the pair and is run
// again; one where it matches another racer's is the fault.
TEST(PresetSave, OneNameSavedByManyAtOnceKeepsOnePairTogether) {
  ScratchDirectory dir;
  int untold = 0;
  for (const RaceCase c : {RaceCase{"new name", false, 1}, RaceCase{"--force", true, kProcesses}}) {
    SCOPED_TRACE(c.name);
    bool paired = false;
    for (int round = 0; round < 5 && !paired; ++round) {
      const std::string tag = std::string(c.force ? "force-" : "new-") + std::to_string(round);
      const std::string shelf = dir.path("shelf-" + tag);
      const std::string reference = dir.path("reference-" + tag);
      std::vector<pid_t> racers;
      std::vector<pid_t> references;
      for (int i = 0; i < kProcesses; ++i) {
        const std::string n = std::to_string(i);
        racers.push_back(startWithOwnError(dir, saveCommand(shelf, "meadow", i, c.force), n));
        references.push_back(startWithOwnError(dir, saveCommand(reference, "solo-" + n, i, false),
                                               "reference-" + n));
      }
      int saved = 0;
      for (int i = 0; i < kProcesses; ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(racers[size_t(i)], &status, 0), racers[size_t(i)]);
        const std::string err = readText(dir.path("err-" + std::to_string(i) + ".txt"));
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
          ++saved;
          EXPECT_NE(err.find("saved preset \"meadow\""), std::string::npos) << err;
        } else {
          EXPECT_NE(err.find("a preset \"meadow\" already exists"), std::string::npos) << err;
        }
      }
      EXPECT_EQ(saved, c.savedExpected);
      std::vector<std::vector<uint8_t>> data;
      std::vector<std::vector<uint8_t>> pictures;
      for (int i = 0; i < kProcesses; ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(references[size_t(i)], &status, 0), references[size_t(i)]);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string solo = reference + "/solo-" + std::to_string(i);
        data.push_back(readBytes(solo + ".preset"));
        pictures.push_back(readBytes(solo + ".png"));
      }
      const auto owner = std::find(data.begin(), data.end(), readBytes(shelf + "/meadow.preset"));
      ASSERT_NE(owner, data.end()) << "the data are no process's whole save";
      const auto drawer =
          std::find(pictures.begin(), pictures.end(), readBytes(shelf + "/meadow.png"));
      if (drawer == pictures.end()) continue;
      EXPECT_EQ(drawer - pictures.begin(), owner - data.begin())
          << "the picture is another racer's";
      paired = true;
    }
    if (!paired) ++untold;
  }
  if (untold) GTEST_SKIP() << "no round ran within one second; the pair could not be told";
}

// A save whose data cannot be written leaves no picture of its own behind.
TEST(PresetSave, ASaveThatFailsLeavesNoPictureOfItsOwn) {
  ScratchDirectory dir;
  const std::string shelf = dir.path("shelf");
  fs::create_directories(shelf + "/meadow.preset");
  const CommandResult result = runSwardsmith(dir, saveCommand(shelf, "meadow", 0, true));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(shelf + "/meadow.preset: is a directory, not a file to write"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(shelf + "/meadow.png"));
}

}  // namespace
