/*
 * Runs the cards command on a labelled FAT32 image and a zero-filled one, and looks for their rows
 * in its output. Rows are searched for, not counted, because the machine's own cards may add more.
 * A second test checks two words of the help text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "support/TempDir.h"

namespace tk6200::cli {
namespace {

using test::Outcome;
using test::Tk6200;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CardListCommandTest, ListsTheNamedImagesAmongTheCardsInOrder) {
  if (test::RunCommand("command -v mkfs.fat >/dev/null") != 0) GTEST_SKIP() << "no mkfs.fat";
  test::TempDir dir;
  std::string card = dir.File("b-card.img");
  std::string blank = dir.File("a-blank.img");
  test::WriteBytes(card, {});
  // Grows the empty file to 40 << 20 = 41943040 bytes, since mkfs.fat formats a file at the size
  // it already has.
  ASSERT_EQ(::truncate(card.c_str(), 40 << 20), 0);
  ASSERT_EQ(test::RunCommand("mkfs.fat -F 32 -n KORVANEL " + test::ShellQuote(card)), 0);
  test::WriteBytes(blank, std::vector<uint8_t>(4096, 0));

  Outcome run = Tk6200({"cards", card, blank});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  auto lines = Lines(run.out);
  // The machine's own removable cards may be listed too; the images must be there, and
  // the whole list in the order of its texts.
  auto cardLine = std::find(lines.begin(), lines.end(), card + " KORVANEL FAT32");
  // No label and no file system: both texts are empty, so the two separating spaces end the row.
  auto blankLine = std::find(lines.begin(), lines.end(), blank + "  ");
  EXPECT_NE(cardLine, lines.end()) << run.out;
  EXPECT_NE(blankLine, lines.end()) << run.out;
  // The card was named first on the command line, so this order can come from sorting but not from
  // the arguments.
  EXPECT_LT(blankLine, cardLine);
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << run.out;
}

TEST(CardListCommandTest, HelpDescribesTheCommand) {
  Outcome run = Tk6200({"cards", "--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("removable"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("IMAGE"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tk6200::cli
