// The manual page (docs/swardsmith.1) covers the command line: every command
// that `--help` lists and every flag in any command's `--help` appear in it,
// so a flag added without its entry fails here.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "swardsmith_runner.h"

namespace {

const std::string kManualPage = std::string(SWARDSMITH_TEST_DATA) + "/../../docs/swardsmith.1";

// A text as roff writes it: every '-' escaped.
std::string inRoff(const std::string &text) {
  std::string escaped;
  for (char c : text) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  return escaped;
}

struct Help {
  std::set<std::string> flags;
  std::vector<std::string> commands;
};

// Options are the lines "  -o,--output FILE  ..." of any group; commands
// are the lines of the "Subcommands:" group.
Help readHelp(const std::string &text) {
  Help help;
  std::istringstream lines(text);
  std::string line;
  bool inCommands = false;
  const std::regex option(R"(^  (-[-A-Za-z0-9]+(,-[-A-Za-z0-9]+)*))");
  const std::regex command(R"(^  ([a-z]+) )");
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] != ' ') inCommands = line == "Subcommands:";
    std::smatch match;
    if (inCommands && std::regex_search(line, match, command)) {
      help.commands.push_back(match[1]);
    } else if (std::regex_search(line, match, option)) {
      std::istringstream names(match[1].str());
      for (std::string name; std::getline(names, name, ',');) help.flags.insert(name);
    }
  }
  return help;
}

TEST(ManualPage, CoversEveryCommandAndFlagOfTheHelp) {
  ScratchDirectory dir;
  const std::string page = readText(kManualPage);
  ASSERT_FALSE(page.empty()) << kManualPage;
  std::vector<std::vector<std::string>> pending = {{}};
  size_t commandsSeen = 0;
  while (!pending.empty()) {
    const std::vector<std::string> command = pending.back();
    pending.pop_back();
    std::vector<std::string> arguments = command;
    arguments.push_back("--help");
    const CommandResult result = runSwardsmith(dir, arguments);
    std::string shown = "swardsmith";
    for (const std::string &word : command) shown += " " + word;
    ASSERT_EQ(result.status, 0) << shown << ": " << result.err;
    const Help help = readHelp(result.out);
    for (const std::string &flag : help.flags) {
      EXPECT_NE(page.find(inRoff(flag)), std::string::npos)
          << "the manual page does not mention " << flag << " of " << shown;
    }
    for (const std::string &sub : help.commands) {
      std::vector<std::string> deeper = command;
      deeper.push_back(sub);
      std::string name;
      for (const std::string &word : deeper) name += (name.empty() ? "" : " ") + word;
      EXPECT_NE(page.find(".B " + name), std::string::npos)
          << "the manual page has no entry for " << name;
      pending.push_back(deeper);
    }
    ++commandsSeen;
  }
  EXPECT_GE(commandsSeen, 11u) << "the help listed fewer commands than the program has";
}

}  // namespace
