// The grass does not depend on how many threads shape it: the same grow with
// one thread (the plain blade loop) and with several writes the same bytes,
// in every output format, with the count given by --threads or by the
// environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "swardsmith/module_environment.h"
#include "swardsmith_runner.h"

namespace {

struct ThreadCase {
  const char *output;
  std::vector<std::string> settings;
};

void PrintTo(const ThreadCase &c, std::ostream *out) { *out << c.output; }

class ThreadCountTest : public ::testing::TestWithParam<ThreadCase> {
 protected:
  // Each run writes the same name in a folder of its own, since an OBJ names
  // its material library after itself.
  std::vector<uint8_t> grow(const std::string &threads) {
    const std::string folder = scratch.path("threads-" + threads);
    std::filesystem::create_directories(folder);
    const std::string output = folder + "/" + GetParam().output;
    std::vector<std::string> arguments = {"grow", "-q", "-o", output, "--threads", threads};
    arguments.insert(arguments.end(), GetParam().settings.begin(), GetParam().settings.end());
    const CommandResult result = runSwardsmith(scratch, arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    return readBytes(output);
  }
  ScratchDirectory scratch;
};

TEST_P(ThreadCountTest, OneThreadAndSeveralWriteTheSameFile) {
  const std::vector<uint8_t> plain = grow("1");
  ASSERT_FALSE(plain.empty());
  for (const char *threads : {"2", "5", "16"}) {
    EXPECT_TRUE(grow(threads) == plain) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ThreadCountTest,
    ::testing::Values(
        ThreadCase{"grass.lwo", {"--grass-count", "3000", "--random-seed", "11"}},
        ThreadCase{"closed.obj",
                   {"--grass-count", "2000", "--random-seed", "4", "--closed", "on",
                    "--shape-type", "2", "--size-by-area", "on"}},
        ThreadCase{"still.glb",
                   {"--grass-count", "2000", "--random-seed", "9", "--crook", "0",
                    "--size-variation", "0", "--segment-count", "2"}}),
    [](const ::testing::TestParamInfo<ThreadCase> &testInfo) {
      std::string name = testInfo.param.output;
      for (char &c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

TEST(ThreadCount, TheEnvironmentVariableGivesTheSameFileAsTheOption) {
  ScratchDirectory scratch;
  const std::vector<std::string> grow = {"grow", "-q", "--grass-count", "1500",
                                         "--random-seed", "5"};
  std::vector<std::string> byOption = grow;
  byOption.insert(byOption.end(), {"-o", scratch.path("option.lwo"), "--threads", "1"});
  ASSERT_EQ(runSwardsmith(scratch, byOption).status, 0);
  setenv(SWARDSMITH_THREADS_VARIABLE, "3", 1);
  std::vector<std::string> byVariable = grow;
  byVariable.insert(byVariable.end(), {"-o", scratch.path("variable.lwo")});
  const CommandResult result = runSwardsmith(scratch, byVariable);
  unsetenv(SWARDSMITH_THREADS_VARIABLE);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(readBytes(scratch.path("variable.lwo")) == readBytes(scratch.path("option.lwo")));
}

}  // namespace
