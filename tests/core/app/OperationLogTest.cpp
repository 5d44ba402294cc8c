/*
 * Checks the operation log, which writes to a file in the temporary folder and to a text pane at
 * once, together with the text and number helpers beside it. The fixture points the temporary
 * folder variables at a fresh folder, so the log tests neither meet an existing log nor leave one
 * behind. File and pane are compared separately because their line feeds differ. Further tests put
 * a link or a folder at the log's name, or make the file impossible to open.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/OperationLog.h"
#include "app/TextFormat.h"
#include "platform/FileSystemCalls.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

// Every test logs into a temporary folder of its own.
class OperationLogTest : public ::testing::Test {
 protected:
  // TMPDIR names the temporary folder on Linux, TMP on Windows.
  void SetUp() override {
    // TearDown restores by index, so both lists must name the variables in the same order.
    for (const char* name : {"TMPDIR", "TMP"}) {
      const char* old = std::getenv(name);
      oldTmp_.push_back(old != nullptr ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name, dir_.Path().string().c_str(), 1);
    }
  }
  void TearDown() override {
    const char* names[] = {"TMPDIR", "TMP"};
    for (size_t i = 0; i < oldTmp_.size(); ++i) {
      // An empty optional means the variable was not set at all, which differs from set but empty;
      // such a variable is removed again.
      if (oldTmp_[i])
        ::setenv(names[i], oldTmp_[i]->c_str(), 1);
      else
        ::unsetenv(names[i]);
    }
  }
  std::string LogText() { return test::ReadText(dir_.File("TK6200_util.txt")); }

  test::TempDir dir_;
  std::vector<std::optional<std::string>> oldTmp_;
  StringPane pane_;
};

TEST_F(OperationLogTest, LogFileLivesInTmpdir) {
  EXPECT_EQ(LogFilePath(), dir_.File("TK6200_util.txt"));
  if (PathSeparator() != '/') GTEST_SKIP() << "Windows has no fixed fallback folder";
  ::setenv("TMPDIR", "", 1);
  // An empty TMPDIR counts as not set and gives the fixed folder, not a path relative to the
  // current one.
  EXPECT_EQ(LogFilePath(), "/tmp/TK6200_util.txt");
}

TEST_F(OperationLogTest, FormOnLoggerPutsBlankLineInFileAndNewLineInPane) {
  {
    // The inner block destroys the logger before the file is read, so the result does not depend
    // on when the text is flushed.
    OperationLog log(&pane_);
    LogFormatted(log, "abc");
  }
  EXPECT_EQ(LogText(), "\n\nabc\n");
  EXPECT_EQ(pane_.Text(), "\nabc");
}

TEST_F(OperationLogTest, FormOnLoggerKeepsLeadingLineFeed) {
  {
    OperationLog log(&pane_);
    LogFormatted(log, "\n%s", "abc");
  }
  // Compared with the test above, the line feed in the format takes the place of the one otherwise
  // put in front: the file starts with one instead of two, while the pane text is the same.
  EXPECT_EQ(LogText(), "\nabc\n");
  EXPECT_EQ(pane_.Text(), "\nabc");
}

TEST_F(OperationLogTest, WriteLineStringFormPutsOneLineFeedInFront) {
  {
    OperationLog log(&pane_);
    log.WriteLineOnNewLine(std::string("12:00:00 Format started!"));
    log.WriteLineOnNewLine(std::string());
    log.WriteLine("plain text form");
  }
  // The pieces are "\n12:00:00 Format started!\n", then "\n\n" for the empty string, then "plain
  // text form\n" without a line feed in front. The pane shows a single line feed between the two
  // texts.
  EXPECT_EQ(LogText(), "\n12:00:00 Format started!\n\n\nplain text form\n");
  EXPECT_EQ(pane_.Text(), "\n12:00:00 Format started!\nplain text form");
}

TEST_F(OperationLogTest, SecondLoggerEmptiesTheFile) {
  { OperationLog(&pane_).WriteLineOnNewLine(std::string("first")); }
  { OperationLog(&pane_).WriteLineOnNewLine(std::string("second")); }
  // Each logger starts the file anew, but the pane belongs to the caller and keeps the lines of
  // both.
  EXPECT_EQ(LogText(), "\nsecond\n");
  EXPECT_EQ(pane_.Text(), "\nfirst\nsecond");
}

TEST_F(OperationLogTest, LogThatCannotBeOpenedStillFeedsThePane) {
  ::setenv("TMPDIR", dir_.File("missing/folder").c_str(), 1);
  ::setenv("TMP", dir_.File("missing/folder").c_str(), 1);
  OperationLog log(&pane_);
  EXPECT_FALSE(log.HasFile());
  LogFormatted(log, "still %d", 1);
  EXPECT_EQ(pane_.Text(), "\nstill 1");
}

TEST_F(OperationLogTest, SymbolicLinkIsNotFollowed) {
  std::string target = dir_.File("victim");
  test::WriteText(target, "keep me");
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  std::filesystem::create_symlink(target, dir_.File("TK6200_util.txt"));
  {
    OperationLog log(&pane_);
    EXPECT_FALSE(log.HasFile());
    log.WriteLineOnNewLine(std::string("line"));
  }
  // The link is refused as a whole: the logger has no file, the target keeps its bytes and the
  // line reaches the pane alone.
  EXPECT_EQ(test::ReadText(target), "keep me");
  EXPECT_EQ(pane_.Text(), "\nline");
}

// A hard link planted at the log's name: the linked file keeps its bytes, the log goes to a
// new file of that name.
TEST_F(OperationLogTest, HardLinkIsNotWrittenThrough) {
  std::string target = dir_.File("victim");
  test::WriteText(target, "keep me");
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  std::filesystem::create_hard_link(target, dir_.File("TK6200_util.txt"));
  {
    OperationLog log(&pane_);
    EXPECT_TRUE(log.HasFile());
    log.WriteLineOnNewLine(std::string("line"));
  }
  EXPECT_EQ(test::ReadText(target), "keep me");
  EXPECT_EQ(LogText(), "\nline\n");
  EXPECT_EQ(std::filesystem::hard_link_count(dir_.File("TK6200_util.txt")), 1u);
  // The two entries are the victim and the new log, so replacing the linked name leaves no helper
  // file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 2);
}

TEST_F(OperationLogTest, NonRegularFileIsNotUsed) {
  std::filesystem::create_directory(dir_.File("TK6200_util.txt"));
  OperationLog log(&pane_);
  EXPECT_FALSE(log.HasFile());
}

TEST(TextFormatTest, LengthsAroundTheBufferSizes) {
  // The lengths lie on both sides of 128 and 512, and 8191 is the longest text that comes back
  // whole. Anything longer is cut to 8191 characters, as the 9000 below shows.
  for (size_t length : {0u, 127u, 128u, 511u, 512u, 8191u}) {
    std::string text(length, 'x');
    EXPECT_EQ(FormatText("%s", text.c_str()), text) << length;
  }
  std::string tooLong(9000, 'y');
  EXPECT_EQ(FormatText("%s", tooLong.c_str()), std::string(8191, 'y'));
}

TEST(TextFormatTest, PrintfConversions) {
  EXPECT_EQ(FormatText("%08x|%lu|%c|%0X", 0xABu, 42ul, 'E', 0x1Fu), "000000ab|42|E|1F");
}

// Leading blanks, a plus sign and text after the digits are accepted, so " 250ms" gives 250. Zero,
// negative numbers, text without digits and a number too large for the integer types all give the
// default.
TEST(EnvIntOrDefaultTest, AcceptsOnlyOneTo89999) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {"89999", 89999}, {"90000", 4000}, {"0", 4000}, {"-5", 4000}, {"abc", 4000},
      {"", 4000},       {" 250ms", 250}, {"+7", 7},   {"1", 1},     {"99999999999999999999", 4000},
  };
  for (const auto& c : cases) {
    ::setenv("TK6200_TEST_PAUSE", c.value, 1);
    EXPECT_EQ(EnvIntOrDefault("TK6200_TEST_PAUSE", 4000), c.expected) << '"' << c.value << '"';
  }
  ::setenv("TK6200_TEST_PAUSE", (std::string(119, ' ') + "5").c_str(), 1);
  // The number 5 is in range, but 119 blanks in front make the value 120 characters long, and a
  // value of that length is not used.
  EXPECT_EQ(EnvIntOrDefault("TK6200_TEST_PAUSE", 4000), 4000);
  ::unsetenv("TK6200_TEST_PAUSE");
  EXPECT_EQ(EnvIntOrDefault("TK6200_TEST_PAUSE", 400), 400);
}

TEST(TextHelpersTest, TimeAndIntegers) {
  std::string time = TimeOfDayText();
  // The size must be asserted first, since the next lines index into the text.
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  EXPECT_EQ(IntText(-42), "-42");
  EXPECT_EQ(IntText(4000), "4000");
}

}  // namespace
}  // namespace tk6200
