// What the command line tells the user about a run: the layout a seed of 0
// chose and how to grow it again, notes on disabled settings only where
// their rule holds, `info -q`, and the density map's help on keeping grass off.
#include <gtest/gtest.h>

#include <regex>

#include "swardsmith_runner.h"

namespace {

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// The seed named by "random seed 0 chose the new layout N; --random-seed N
// grows it again", or an empty text when the summary names none.
std::string chosenSeed(const std::string &err) {
  std::smatch match;
  const std::regex sentence(R"(random seed 0 chose the new layout (\d+); --random-seed (\d+) grows it again)");
  if (!std::regex_search(err, match, sentence) || match[1] != match[2]) return "";
  return match[1];
}

TEST(RunSummary, ASeedOfZeroNamesTheLayoutItChoseAndThatSeedGrowsItAgain) {
  ScratchDirectory dir;
  const std::vector<std::string> settings = {"--grass-count", "40", "--random-seed", "0"};
  std::vector<std::string> first = {"grow", "-o", "first.lwo"};
  first.insert(first.end(), settings.begin(), settings.end());
  std::vector<std::string> second = {"grow", "-o", "second.lwo"};
  second.insert(second.end(), settings.begin(), settings.end());
  const CommandResult a = runSwardsmith(dir, first);
  const CommandResult b = runSwardsmith(dir, second);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  const std::string seed = chosenSeed(a.err);
  ASSERT_FALSE(seed.empty()) << a.err;
  ASSERT_FALSE(chosenSeed(b.err).empty()) << b.err;
  // Runs in the same second no longer share their "new" layout.
  EXPECT_NE(seed, chosenSeed(b.err));
  EXPECT_NE(readBytes(dir.path("first.lwo")), readBytes(dir.path("second.lwo")));

  const CommandResult again = runSwardsmith(
      dir, {"grow", "-o", "again.lwo", "--grass-count", "40", "--random-seed", seed});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(readBytes(dir.path("again.lwo")), readBytes(dir.path("first.lwo")));
  EXPECT_TRUE(chosenSeed(again.err).empty()) << "a seed that was given is not chosen: " << again.err;

  // A preset that holds 0 asks for a new layout just as the flag does.
  ASSERT_EQ(runSwardsmith(dir, {"preset", "save", "loose", "--random-seed", "0"}).status, 0);
  const CommandResult fromPreset =
      runSwardsmith(dir, {"grow", "-o", "preset.lwo", "--grass-count", "5", "--preset", "loose"});
  ASSERT_EQ(fromPreset.status, 0) << fromPreset.err;
  EXPECT_FALSE(chosenSeed(fromPreset.err).empty()) << fromPreset.err;
  // Quiet runs say nothing, the chosen layout included.
  const CommandResult quiet = runSwardsmith(
      dir, {"grow", "-o", "quiet.lwo", "--grass-count", "5", "--random-seed", "0", "-q"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

// The thumbnail and preset save run without a template in the background:
// only the rule that needs one may be named.
TEST(RunSummary, ThumbnailAndPresetSaveNoteOnlyRulesThatHold) {
  ScratchDirectory dir;
  struct Case {
    std::vector<std::string> flag;
    const char *note;  // null: no note at all
  };
  const std::vector<Case> cases = {
      {{"--shape-type", "3"}, nullptr},
      {{"--blade-width", "0.02"}, nullptr},
      {{"--closed", "on"}, "--closed: the panel shows this setting disabled (Need a template in background layer.)"},
      {{"--dependence-power", "50%"}, "--dependence-power: the panel shows this setting disabled (Enable size depends on polygon area)"},
      {{"--size-by-area", "on", "--dependence-power", "50%"}, nullptr},
  };
  const std::vector<std::vector<std::string>> commands = {{"thumbnail", "-o", "t.png"},
                                                          {"preset", "save", "p", "--force"}};
  for (const auto &command : commands) {
    for (const Case &c : cases) {
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), c.flag.begin(), c.flag.end());
      SCOPED_TRACE(command.front() + " " + c.flag.front());
      const CommandResult result = runSwardsmith(dir, arguments);
      ASSERT_EQ(result.status, 0) << result.err;
      if (c.note) {
        EXPECT_TRUE(contains(result.err, c.note)) << result.err;
      } else {
        EXPECT_FALSE(contains(result.err, "disabled")) << result.err;
      }
      EXPECT_FALSE(contains(result.err, "There is a template")) << result.err;
    }
  }
}

TEST(RunSummary, InfoQuietPrintsOnlyErrors) {
  ScratchDirectory dir;
  ASSERT_EQ(runSwardsmith(dir, {"grow", "-o", "lawn.lwo", "--grass-count", "3", "-q"}).status, 0);
  writeText(dir.path("broken.obj"), "v 0 0 0\nf 1 2 3\n");
  for (const char *flag : {"-q", "--quiet"}) {
    const CommandResult good = runSwardsmith(dir, {"info", flag, "lawn.lwo"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "");
    EXPECT_EQ(good.err, "");
    const CommandResult bad = runSwardsmith(dir, {"info", "broken.obj", flag});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_TRUE(contains(bad.err, "broken.obj")) << bad.err;
  }
}

TEST(RunSummary, TheDensityMapHelpSaysHowToKeepGrassOff) {
  ScratchDirectory dir;
  const CommandResult help = runSwardsmith(dir, {"grow", "--help"});
  ASSERT_EQ(help.status, 0);
  const size_t flag = help.out.find("--density-map");
  ASSERT_NE(flag, std::string::npos) << help.out;
  const std::string text = help.out.substr(flag, help.out.find("\n  --", flag + 1) - flag);
  EXPECT_TRUE(contains(text, "does not clear")) << text;
  EXPECT_TRUE(contains(text, "--select-surface")) << text;
}

}  // namespace
