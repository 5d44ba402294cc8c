#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace tk6200::cli {
namespace {

using test::Outcome;
using test::Tk6200;

// The command names of the full help, in its order.
std::vector<std::string> CommandsOfTheHelp() {
  const Outcome help = Tk6200({"--help"});
  std::vector<std::string> names;
  std::istringstream in(help.out);
  bool inList = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "Subcommands:") {
      inList = true;
    } else if (inList && line.rfind("  ", 0) == 0) {
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
    } else if (inList) {
      break;
    }
  }
  return names;
}

// A command line that names its command builds only that command's group: every command
// of the full help must still be found that way, with the options it has in the whole
// program (the card commands' --no-pauses among them).
TEST(Program, EveryCommandOfTheHelpRunsWhenNamedFirst) {
  std::vector<std::string> names = CommandsOfTheHelp();
  // spectrogram is built only where FFTW3, libpng and FreeType are; its tests are in
  // tests/spectrogram.
  std::erase(names, "spectrogram");
  const std::vector<std::string> expected = {"info",     "list",     "rename",
                                             "clean",    "guano",    "profile",
                                             "playlist", "format",   "transfer-profile",
                                             "tidy",     "firmware", "transfer-list",
                                             "cards",    "mkimage",  "check"};
  ASSERT_EQ(names, expected);
  const std::vector<std::string> cardCommands = {"format", "transfer-profile", "tidy", "firmware",
                                                 "transfer-list"};
  for (const std::string& name : names) {
    const Outcome help = Tk6200({name, "--help"});
    EXPECT_EQ(help.code, 0) << name;
    EXPECT_NE(help.out.find("Usage: tk6200 " + name + " "), std::string::npos) << help.out;
    const bool isCard =
        std::find(cardCommands.begin(), cardCommands.end(), name) != cardCommands.end();
    EXPECT_EQ(help.out.find("--no-pauses") != std::string::npos, isCard) << name;
  }
}

TEST(Program, CommandLinesThatNameNoCommandGetTheWholeProgram) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* text;  // in standard output or standard error
  } cases[] = {
      {{"--help"}, 0, "transfer-list"},
      {{"-h"}, 0, "mkimage"},
      {{"bogus"}, 2, "A subcommand is required"},
      {{"Format"}, 2, "A subcommand is required"},  // names are matched exactly
      {{""}, 2, "A subcommand is required"},
      {{}, 2, "A subcommand is required"},
      {{"--no-pauses", "tidy"}, 2, "CARD is required"},  // the flag found in the whole tree
  };
  for (const auto& c : cases) {
    const Outcome run = Tk6200(c.args);
    EXPECT_EQ(run.code, c.code) << testing::PrintToString(c.args);
    EXPECT_NE((run.out + run.err).find(c.text), std::string::npos)
        << testing::PrintToString(c.args) << run.out << run.err;
  }
}

}  // namespace
}  // namespace tk6200::cli
