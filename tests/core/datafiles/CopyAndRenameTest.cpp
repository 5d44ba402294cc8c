/*
 * Tests the copying of recordings under new names, from the pieces of a name up to the whole job
 * with its message boxes. A typed prefix, a date read from the recording, the old name and a
 * suffix form the target path in the destination folder. The job checks the request, copies file
 * by file without overwriting, asks after a failure whether to go on, and ends with a summary.
 * ScriptedInteraction plays the user: it supplies prepared answers and folders and records the
 * boxes shown. The last browsed folder is shared by the whole test program, so tests that set it
 * also reset it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/CopyAndRename.h"
#include "ui/CopyAndRenameJob.h"
#include "datafiles/PathText.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedInteraction.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::BlockFields;
using test::MakeRecording;
using test::ReadBytes;
using test::ScriptedInteraction;
using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

TEST(DatePrefix, FromRawDateTexts) {
  // A colon marks the second form of the text. Without one, 12 or more characters give date and
  // time, 6 to 11 the date alone, so 1003151234 loses its 1234, and fewer than 6 stay as they are.
  // Each result ends in an underscore, even for an empty text.
  struct Case {
    const char* raw;
    const char* prefix;
  } cases[] = {
      {"100315123456", "2010-03-15_12_34_56_"},
      {"10031512345678", "2010-03-15_12_34_56_"},
      {"100315 12:34:56", "2010-03-15_12_34_56_"},
      {"100315T12:34", "2010-03-15_12_34_"},
      {"100315 :", "2010-03-15___"},
      {"100315:", "2010-03-15__"},
      // Colon forms too short to hold a time keep the date, or stay as they are.
      {"10031:", "2010-03-1__"},
      {"1003:", "1003__"},
      {":", "__"},
      {"1003151234", "2010-03-15_"},
      {"100315", "2010-03-15_"},
      {"10031", "10031_"},
      {"", "_"},
      // Whatever the file holds, the name stays in the chosen folder.
      {"10/03/15 12:34:56", "2010-_0-3__5 12_34_56_"},
      {"../../etc", "20..-_.-.__"},
      {"100315\t12\n34", "2010-03-15__1_2__34_"},
      {"10031512\\456", "2010-03-15_12__4_56_"},
  };
  // The text is cut by position, not at its slashes: 10/03/15 12:34:56 starts with the pairs 10,
  // /0 and 3/, which become 2010-_0-3_. The seventh character is dropped as the separator before
  // the time, and the colons turn into underscores.
  for (const auto& c : cases) EXPECT_EQ(DatePrefixFromRaw(c.raw), c.prefix) << c.raw;
  for (const auto& c : cases) {
    // Checks the rule itself apart from the expected texts, so a new row with a wrong expectation
    // cannot let a separator through.
    const std::string prefix = DatePrefixFromRaw(c.raw);
    EXPECT_EQ(prefix.find_first_of("/\\\t\n"), std::string::npos) << c.raw;
  }
}

TEST(DatePrefix, CopyWithADateHoldingSlashesStaysInTheFolder) {
  TempDir dir;
  fs::create_directory(dir.Path() / "to");
  BlockFields f;
  // If the slashes were kept, they would name subfolders and the parent of the target would no
  // longer be the destination.
  f.date = "15/03/10 12:34";
  WriteBytes(dir.File("R.WAV"), MakeRecording(f));
  const std::string target = MakeTargetName(dir.File("to"), dir.File("R.WAV"), "", "", true);
  EXPECT_EQ(fs::path(target).parent_path(), dir.Path() / "to");
}

TEST(DatePrefix, ReadFromTheRecording) {
  TempDir dir;
  BlockFields f;
  WriteBytes(dir.File("long.WAV"), MakeRecording(f));
  f.length = 176;  // no date in a short block
  f.firmware = "";
  WriteBytes(dir.File("short.WAV"), MakeRecording(f));
  test::WriteText(dir.File("notes.txt"), "notes");
  EXPECT_EQ(MakeDatePrefix(dir.File("long.WAV")), "2010-03-15_12_34_56_");
  // A date that cannot be had is no error: a short block, a text file and a missing file all give
  // the bare underscore, and the copy can go on.
  EXPECT_EQ(MakeDatePrefix(dir.File("short.WAV")), "_");
  EXPECT_EQ(MakeDatePrefix(dir.File("notes.txt")), "_");
  EXPECT_EQ(MakeDatePrefix(dir.File("missing.WAV")), "_");
}

// Names the home folder on this system. InitialFolderRemembersTheLastBrowse points it at a
// temporary folder, so that no folder is made in the real home.
constexpr const char* kHomeVariable = test::kWindows ? "USERPROFILE" : "HOME";

TEST(MakeTargetName, PatternOfTheNewName) {
  TempDir dir;
  WriteBytes(dir.File("REC001.WAV"), MakeRecording(BlockFields{}));
  BlockFields dateOnly;
  dateOnly.date = "100315";
  WriteBytes(dir.File("REC002.WAV"), MakeRecording(dateOnly));
  BlockFields noDate;
  noDate.date = "";
  WriteBytes(dir.File("REC003.WAV"), MakeRecording(noDate));
  // The system's separator joins folder and name (a backslash on Windows).
  const std::string s(1, test::kPathSeparator);
  struct Case {
    std::string destination, source, prefix, suffix;
    // With false the source is not read, so the /src paths below serve as plain names and need not
    // exist.
    bool withDate;
    std::string target;
  } cases[] = {
      {"/d", dir.File("REC001.WAV"), "A-", "-x", true,
       "/d" + s + "A-2010-03-15_12_34_56_REC001-x.WAV"},
      {"/d", dir.File("REC002.WAV"), "A-", "-x", true, "/d" + s + "A-2010-03-15_REC002-x.WAV"},
      {"/d", dir.File("REC003.WAV"), "A-", "-x", true, "/d" + s + "A-_REC003-x.WAV"},
      {"/d", dir.File("REC001.WAV"), "", "", false, "/d" + s + "REC001.WAV"},
      {"/d", "/src/A.B.WAV", "", "_s", false, "/d" + s + "A.B_s.WAV"},
      {"/d", "/src/NOEXT", "p", "s", false, "/d" + s + "pNOEXTs"},
      {"/d", "/src.x/NOEXT", "", "", false, "/d" + s + "NOEXT"},
      {"/d/", "/src/R.WAV", "", "", false, "/d/" + s + "R.WAV"},  // the separator is always added
      {"/", "R.WAV", "", "", false, "/" + s + "R.WAV"},
  };
  // The order is prefix, date, old name, suffix, extension. Without an extension the suffix comes
  // last, as in pNOEXTs, and a dot in the folder name does not count as one.
  for (const auto& c : cases)
    EXPECT_EQ(MakeTargetName(c.destination, c.source, c.prefix, c.suffix, c.withDate), c.target)
        << c.source;
}

TEST(MakeTargetName, NamesThatWouldLeaveTheFolderGiveNoTarget) {
  const std::string sep(1, test::kPathSeparator);
  struct Case {
    std::string prefix, suffix;
  } cases[] = {{"../", ""}, {"../../other/", ""}, {"", "/../x"}, {"a" + sep, ""}, {"", sep}};
  for (const auto& c : cases) {
    // No target is returned when the prefix or suffix holds a separator. This goes by the
    // separator alone: a prefix of "a" plus a separator would stay below /d and is refused too.
    EXPECT_EQ(MakeTargetName("/d", "/src/R.WAV", c.prefix, c.suffix, false), "") << c.prefix;
    EXPECT_NE(CheckPrefixAndSuffix(c.prefix, c.suffix), "") << c.prefix << c.suffix;
  }
  EXPECT_EQ(CheckPrefixAndSuffix("..", ".."), "");  // dots alone stay in the folder
  EXPECT_EQ(MakeTargetName("/d", "/src/R.WAV", "..", "", false), "/d" + sep + "..R.WAV");
}

TEST(CopyAndRenameFiles, PrefixOrSuffixWithASeparatorCopiesNothing) {
  TempDir dir;
  // The destination lies two folders deep, so that copies made with ../ or ../../ would still land
  // inside the temporary folder, where the count at the end finds them.
  fs::create_directories(dir.Path() / "a" / "dest");
  fs::create_directory(dir.Path() / "src");
  WriteBytes(dir.File("src/R.WAV"), MakeRecording(BlockFields{}));
  for (const char* prefix : {"../", "../../", "sub/"}) {
    CopyRequest request;
    request.sources = {dir.File("src/R.WAV")};
    request.sourceFolder = dir.File("src");
    request.destination = dir.File("a/dest");
    request.prefix = prefix;
    ScriptedInteraction ui;
    CopyOutcome outcome = ui::CopyAndRenameFiles(request, ui);
    // The request is turned down before any copying: one box with the reason, and no summary after
    // it.
    EXPECT_FALSE(outcome.ran) << prefix;
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Prefix '" + std::string(prefix) +
                                    "' holds a path separator: the copies must stay in the "
                                    "destination folder. Remove it, or choose the folder as "
                                    "destination.");
  }
  CopyRequest request;
  request.sources = {dir.File("src/R.WAV")};
  request.sourceFolder = dir.File("src");
  request.destination = dir.File("a/dest");
  request.suffix = "/../../x";
  ScriptedInteraction ui;
  EXPECT_FALSE(ui::CopyAndRenameFiles(request, ui).ran);
  size_t files = 0;
  // Walks the whole tree and not just the destination, because a stray copy would lie outside it.
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);  // only the source
}

TEST(CopyDestination, ChecksAndStartingFolder) {
  TempDir dir;
  fs::create_directory(dir.Path() / "dest");
  const std::string dest = dir.File("dest");
  test::WriteText(dir.File("file"), "x");
  EXPECT_EQ(CheckCopyDestination(dest, dir.Path().string()), "");
  // The two folders are compared as texts. Equal texts are refused, but the same folder with and
  // without a final slash passes, as the next check shows.
  EXPECT_EQ(CheckCopyDestination(dest + "/", dest + "/"), "Destination and source the same!");
  EXPECT_EQ(CheckCopyDestination(dest, dest + "/"), "");  // the texts differ
  EXPECT_EQ(CheckCopyDestination(dir.File("none"), dest),
            "Directory '" + dir.File("none") + "'not found!");
  EXPECT_EQ(CheckCopyDestination(dir.File("file"), dest),
            "Directory '" + dir.File("file") + "'not found!");
  EXPECT_EQ(CheckCopyDestination("", dest), "Directory ''not found!");

  EXPECT_EQ(BrowsedPathToFolder(dest), dest);
  // A picked file stands for the folder it lies in.
  EXPECT_EQ(BrowsedPathToFolder(dir.File("file")), dir.Path().string());
  EXPECT_EQ(FolderOfPath("/a/b/c.WAV"), "/a/b");
  EXPECT_EQ(FolderOfPath("c.WAV"), ".");
  EXPECT_EQ(FolderOfPath("/c.WAV"), "/");
}

// Sets an environment variable for as long as the object lives and puts the former state back at
// its end, also when a failed ASSERT leaves the test early.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid afterwards.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was not set is removed again, not left behind as an empty one; the optional
    // keeps the two states apart.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // The pointer is kept, not the text, so the name has to outlive the object. The names passed
  // here are string constants.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CopyDestination, InitialFolderRemembersTheLastBrowse) {
  TempDir home;
  // Declared after the temporary folder and so destroyed before it: the variable is restored while
  // the folder still exists.
  ScopedEnv homeEnv(kHomeVariable, home.Path().string());
  ScopedEnv noXdg("XDG_DOCUMENTS_DIR", "");
  SetLastDestinationFolder("");
  EXPECT_EQ(InitialCopyDestination("/some/source"), "/some/source");
  // A root or an empty source folder is replaced by the documents folder, made if missing.
  const std::string documents = home.File("Documents");
  EXPECT_EQ(InitialCopyDestination("/"), documents);
  EXPECT_TRUE(fs::is_directory(documents));
  EXPECT_EQ(InitialCopyDestination(""), documents);
  SetLastDestinationFolder("/browsed/folder");
  EXPECT_EQ(LastDestinationFolder(), "/browsed/folder");
  EXPECT_EQ(InitialCopyDestination("/some/source"), "/browsed/folder");
  // A remembered root is replaced by the documents folder, just like a source folder that is a
  // root.
  SetLastDestinationFolder("/");
  EXPECT_EQ(InitialCopyDestination("/some/source"), documents);
  SetLastDestinationFolder("");
}

TEST(CopyDestination, BrowseRemembersTheChoice) {
  TempDir dir;
  test::WriteText(dir.File("picked.WAV"), "x");
  ScriptedInteraction ui;
  // The answers to three browse calls in turn: a cancel, a file and a folder.
  ui.folders = {std::nullopt, dir.File("picked.WAV"), dir.Path().string()};
  EXPECT_EQ(ui::BrowseCopyDestination("/typed", ui), std::nullopt);
  EXPECT_EQ(LastDestinationFolder(), "/typed");                         // kept even when cancelled
  EXPECT_EQ(ui::BrowseCopyDestination("/typed", ui), dir.Path().string());  // a file: its folder
  EXPECT_EQ(LastDestinationFolder(), dir.Path().string());
  EXPECT_EQ(InitialCopyDestination("/elsewhere"), dir.Path().string());
  // The typed path does not exist, and the folder chosen in the dialog is returned all the same.
  EXPECT_EQ(ui::BrowseCopyDestination(dir.File("x"), ui), dir.Path().string());
  SetLastDestinationFolder("");
}

// A source folder with three recordings and an empty destination.
struct CopyFixture {
  // Must stay the first member: source and dest are built from it, and members are initialised in
  // the order of their declaration.
  TempDir dir;
  std::string source = dir.File("src");
  std::string dest = dir.File("dest");
  CopyRequest request;
  CopyFixture() {
    fs::create_directory(source);
    fs::create_directory(dest);
    for (int i = 1; i <= 3; ++i) {
      BlockFields f;
      // The last digit of the seconds differs, so each recording has its own date prefix:
      // 2010-03-15_12_34_51_ for the first. Their lengths differ too, with 100, 200 and 300 sample
      // bytes, so mixed-up copies would not compare equal.
      f.date = "10031512345" + std::to_string(i);
      std::string path = source + "/REC00" + std::to_string(i) + ".WAV";
      WriteBytes(path, MakeRecording(f, 244, 100u * static_cast<size_t>(i)));
      request.sources.push_back(path);
    }
    request.sourceFolder = source;
    request.destination = dest;
  }
};

TEST(CopyAndRenameFiles, CopiesUnderNewNamesAndSummarises) {
  CopyFixture fx;
  fx.request.prefix = "Bank-";
  fx.request.withDate = true;
  ScriptedInteraction ui;
  CopyOutcome outcome = ui::CopyAndRenameFiles(fx.request, ui);
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.copied, 3);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "3 files copied to " + fx.dest);
  EXPECT_EQ(ui.shown[0].icon, MsgIcon::kInformation);
  EXPECT_EQ(ui.shown[0].buttons, MsgButtons::kOk);
  for (int i = 1; i <= 3; ++i) {
    // The second copy, for example, is named Bank-2010-03-15_12_34_52_REC002.WAV.
    std::string copy = fx.dest + "/Bank-2010-03-15_12_34_5" + std::to_string(i) + "_REC00" +
                       std::to_string(i) + ".WAV";
    EXPECT_EQ(ReadBytes(copy), ReadBytes(fx.request.sources[static_cast<size_t>(i - 1)]));
  }
}

TEST(CopyAndRenameFiles, SecondCopyIntoTheSameFolderCopiesNothing) {
  CopyFixture fx;
  ScriptedInteraction first;
  ASSERT_EQ(ui::CopyAndRenameFiles(fx.request, first).copied, 3);
  // A target that exists stays as it is.
  WriteBytes(fx.dest + "/REC002.WAV", {1, 2, 3});
  ScriptedInteraction ui;
  CopyOutcome outcome = ui::CopyAndRenameFiles(fx.request, ui);
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.copied, 0);
  // One question for each of the three files that exist already, then the summary. With no answers
  // scripted the job goes on after each question, and it counts as run although nothing was
  // copied.
  ASSERT_EQ(ui.shown.size(), 4u);
  const char* bases[] = {"REC001", "REC002", "REC003"};
  for (size_t i = 0; i < 3; ++i) {
    // The reason follows the original words: the target that is kept.
    EXPECT_EQ(ui.shown[i].text, std::string("Copy of file ") + bases[i] + " FAILED!\r\n" + fx.dest +
                                    kPathSeparator + bases[i] +
                                    ".WAV exists already and was left as it is.\r\n"
                                    "Continue copying?");
    EXPECT_EQ(ui.shown[i].buttons, MsgButtons::kOkCancel);
    EXPECT_EQ(ui.shown[i].icon, MsgIcon::kError);
  }
  EXPECT_EQ(ui.shown[3].text, "0 files copied to " + fx.dest);
  EXPECT_EQ(ReadBytes(fx.dest + "/REC002.WAV"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(CopyAndRenameFiles, CancelAtTheFirstFailureStopsButSummarises) {
  CopyFixture fx;
  WriteBytes(fx.dest + "/REC002.WAV", {9});
  ScriptedInteraction ui;
  // REC001 is copied, REC002 exists and brings up the question, and this answer ends the loop
  // before REC003 is tried. The summary still follows, so two boxes are shown.
  ui.answers = {MsgResult::kCancel};
  CopyOutcome outcome = ui::CopyAndRenameFiles(fx.request, ui);
  EXPECT_EQ(outcome.copied, 1);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].text, "Copy of file REC002 FAILED!\r\n" + fx.dest + kPathSeparator +
                                  "REC002.WAV exists already and was left as it is.\r\n"
                                  "Continue copying?");
  EXPECT_EQ(ui.shown[1].text, "1 files copied to " + fx.dest);
  EXPECT_FALSE(fs::exists(fx.dest + "/REC003.WAV"));
  EXPECT_TRUE(fs::exists(fx.dest + "/REC001.WAV"));
}

TEST(CopyAndRenameFiles, StopBetweenFilesKeepsWholeCopiesAndSummarises) {
  CopyFixture fx;
  ScriptedInteraction ui;
  std::vector<size_t> asked;
  // The user presses Cancel while the second file is copied: the loop stops before the third.
  CopyOutcome outcome = ui::CopyAndRenameFiles(fx.request, ui, [&](size_t handled, size_t total) {
    EXPECT_EQ(total, 3u);
    asked.push_back(handled);
    // The callback is asked before each file with the number already handled. It agrees at 0 and 1
    // and declines at 2, so exactly two copies exist and the third is never begun.
    return handled < 2;
  });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.copied, 2);
  EXPECT_EQ(asked, (std::vector<size_t>{0, 1, 2}));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "2 files copied to " + fx.dest);
  EXPECT_EQ(ReadBytes(fx.dest + "/REC002.WAV"), ReadBytes(fx.request.sources[1]));
  EXPECT_FALSE(fs::exists(fx.dest + "/REC003.WAV"));
  // Nothing half-written is left beside the copies.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(fx.dest)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);
}

TEST(CopyAndRenameFiles, MissingSourceFailsAndLeavesNoTarget) {
  CopyFixture fx;
  // Placed second of four, so that the three good copies show the job going on both before and
  // after the failure.
  fx.request.sources.insert(fx.request.sources.begin() + 1, fx.source + "/GONE.WAV");
  ScriptedInteraction ui;
  CopyOutcome outcome = ui::CopyAndRenameFiles(fx.request, ui);
  EXPECT_EQ(outcome.copied, 3);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].text, "Copy of file GONE FAILED!\r\nreading " + fx.source +
                                  "/GONE.WAV: No such file or directory; check the path.\r\n"
                                  "Continue copying?");
  EXPECT_FALSE(fs::exists(fx.dest + "/GONE.WAV"));
}

TEST(CopyAndRenameFiles, FailedChecksCopyNothing) {
  CopyFixture fx;
  struct Case {
    std::string destination;
    std::string message;
  } cases[] = {
      {fx.source, "Destination and source the same!"},
      {fx.dir.File("none"), "Directory '" + fx.dir.File("none") + "'not found!"},
  };
  for (const auto& c : cases) {
    fx.request.destination = c.destination;
    ScriptedInteraction ui;
    CopyOutcome outcome = ui::CopyAndRenameFiles(fx.request, ui);
    EXPECT_FALSE(outcome.ran);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, c.message);
    // A failed check shows its box with the default icon, while a failed copy is shown as an
    // error.
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::kDefault);
  }
  EXPECT_TRUE(fs::is_empty(fx.dest));
}

TEST(CopyFileNoOverwrite, KeepsBytesAndModificationTime) {
  TempDir dir;
  auto bytes = test::MakeSamples((3 << 20) / 2);  // more than one copy chunk
  WriteBytes(dir.File("a"), bytes);
  // Two days back, so that the target's own creation time cannot match the source's by chance.
  fs::last_write_time(dir.File("a"), fs::file_time_type::clock::now() - std::chrono::hours(48));
  ASSERT_TRUE(CopyFileNoOverwrite(dir.File("a"), dir.File("b")));
  EXPECT_EQ(ReadBytes(dir.File("b")), bytes);
  EXPECT_EQ(fs::last_write_time(dir.File("b")), fs::last_write_time(dir.File("a")));
  EXPECT_FALSE(CopyFileNoOverwrite(dir.File("a"), dir.File("b")));
  // Copying a file onto itself is refused like any other existing target, and the check below
  // shows that it kept its bytes.
  EXPECT_FALSE(CopyFileNoOverwrite(dir.File("a"), dir.File("a")));
  EXPECT_EQ(ReadBytes(dir.File("a")), bytes);
}

// A copy that cannot be finished never shows under its name, and a FIFO never blocks.
TEST(CopyFileNoOverwrite, FailuresLeaveNoTarget) {
  TempDir dir;
  WriteBytes(dir.File("a"), test::MakeSamples(64 << 10));
  if (!test::FileSizeLimitAvailable()) GTEST_SKIP() << "no file size limit on this system";
  // The source has 65536 bytes and the limit is 16384, so the copy has to fail, which the lambda
  // reports as 1. A result of 255 means the limit could not be used.
  const int result = test::RunWithFileSizeLimit(
      16 << 10, [&] { return CopyFileNoOverwrite(dir.File("a"), dir.File("b")) ? 0 : 1; });
  // Without a working limit just these checks are left out, as the FIFO part below does not depend
  // on it.
  if (result != 255) {
    EXPECT_EQ(result, 1);
    // The source is the one entry left: no target, and no partly written file under another name.
    // The FIFO is created after this count because it would add an entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
  }
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and none exists here, so a plain open
  // would hang the test.
  EXPECT_FALSE(CopyFileNoOverwrite(dir.File("pipe"), dir.File("c")));
  EXPECT_FALSE(fs::exists(dir.File("c")));
}

}  // namespace
}  // namespace tk6200
