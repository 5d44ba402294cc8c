/*
 * Checks the batch clean through the folder it leaves behind as well as through the outcome it
 * returns. The tests make recordings, clean them into an empty or partly filled folder, and
 * compare the names and bytes found there with what the outcome lists. They cover a full batch,
 * one stopped by its progress callback, and one whose targets are partly taken.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/BatchClean.h"
#include "datafiles/CleanFile.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::BlockFields;
using test::MakeRecording;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// Takes in whatever the folder holds, so comparing the result with the expected names also reveals
// a leftover temporary file.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Recordings R000.WAV ... of different lengths in `folder`; their paths.
std::vector<std::string> MakeRecordings(TempDir& dir, const std::string& folder, size_t count) {
  fs::create_directories(dir.File(folder));
  std::vector<std::string> paths;
  for (size_t i = 0; i < count; ++i) {
    char name[32];
    // Three padded digits give R000, R001 and so on, the same in every folder, which lets a test
    // make recordings that clash by name. The size argument grows from 100 by 37 each time, so
    // copies swapped between sources would not compare equal.
    std::snprintf(name, sizeof name, "R%03zu.WAV", i);
    paths.push_back(dir.File(folder + "/" + name));
    WriteBytes(paths.back(), MakeRecording(BlockFields{}, 244, 100 + 37 * i));
  }
  return paths;
}

// Copies are renamed in groups: every copy of a batch larger than a group, of a stopped
// batch and of a batch with refusals must stand whole under its name, each the same
// bytes a clean of that one recording gives, with no temporary file left beside them.
TEST(CleanIntoFolder, EveryCopyOfAGroupedBatchIsWholeAndNothingElseIsLeft) {
  TempDir dir;
  const auto sources = MakeRecordings(dir, "card", 150);
  fs::create_directories(dir.File("out"));
  fs::create_directories(dir.File("one"));
  BatchCleanOutcome outcome = CleanIntoFolder(sources, dir.File("out"), CleanMetadata::kGuano);
  EXPECT_EQ(outcome.cleaned, sources.size());
  ASSERT_EQ(outcome.items.size(), sources.size());
  std::set<std::string> expected;
  for (const auto& item : outcome.items) {
    ASSERT_TRUE(item.result.ok) << item.result.message;
    expected.insert(fs::path(item.target).filename().string());
    // The single clean goes to a folder of its own, so that it neither meets the batch's copy nor
    // adds a name to the listing of out.
    const std::string alone = dir.File("one/" + fs::path(item.target).filename().string());
    ASSERT_TRUE(CleanDataFile(item.source, alone, false, CleanMetadata::kGuano).ok);
    EXPECT_EQ(ReadBytes(item.target), ReadBytes(alone)) << item.target;
  }
  EXPECT_EQ(NamesIn(dir.File("out")), expected);
}

TEST(CleanIntoFolder, StopKeepsEveryCopyWrittenBeforeIt) {
  TempDir dir;
  const auto sources = MakeRecordings(dir, "card", 100);
  fs::create_directories(dir.File("out"));
  BatchCleanOutcome outcome =
      CleanIntoFolder(sources, dir.File("out"), CleanMetadata::kNone,
                      [](size_t done, size_t, const std::string&) { return done < 70; });
  // The callback returns false once done reaches 70, so the 70th copy is kept and the 30
  // recordings after it get no item at all.
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.cleaned, 70u);
  ASSERT_EQ(outcome.items.size(), 70u);
  std::set<std::string> expected;
  for (const auto& item : outcome.items) {
    EXPECT_TRUE(item.result.ok) << item.result.message;
    expected.insert(fs::path(item.target).filename().string());
  }
  EXPECT_EQ(NamesIn(dir.File("out")), expected);
}

TEST(CleanIntoFolder, ExistingTargetsAndRecordingsOfOneNameAreNeverOverwritten) {
  TempDir dir;
  auto first = MakeRecordings(dir, "day1", 3);
  auto second = MakeRecordings(dir, "day2", 2);  // R000 and R001 again, other bytes
  // Both folders' R000 would otherwise be built with the same size, 100, and an overwrite of the
  // first copy by the second could not be seen in the bytes.
  WriteBytes(second[0], MakeRecording(BlockFields{}, 244, 999));
  fs::create_directories(dir.File("out"));
  WriteBytes(dir.File("out/R002_c.WAV"), {'k', 'e', 'e', 'p'});
  std::vector<std::string> sources = first;
  sources.insert(sources.end(), second.begin(), second.end());

  // Sources are taken in order: R000 and R001 of day1 get their names, R002 meets the file put
  // there beforehand, and both recordings of day2 meet names that this same batch has already
  // given out. That makes two copies and three refusals, each with an item at its source's index.
  BatchCleanOutcome outcome = CleanIntoFolder(sources, dir.File("out"), CleanMetadata::kNone);
  EXPECT_EQ(outcome.cleaned, 2u);
  ASSERT_EQ(outcome.items.size(), 5u);
  EXPECT_EQ(outcome.items[2].result.message,
            "File '" + dir.File("out/R002_c.WAV") + "' already exists!");
  EXPECT_EQ(outcome.items[3].result.message,
            "File '" + dir.File("out/R000_c.WAV") + "' already exists!");
  EXPECT_EQ(outcome.items[4].result.message,
            "File '" + dir.File("out/R001_c.WAV") + "' already exists!");
  EXPECT_EQ(ReadBytes(dir.File("out/R002_c.WAV")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  ASSERT_TRUE(CleanDataFile(first[0], dir.File("alone.WAV"), false).ok);
  // Equal bytes show that the copy comes from day1 and not from the longer R000 of day2.
  EXPECT_EQ(ReadBytes(dir.File("out/R000_c.WAV")), ReadBytes(dir.File("alone.WAV")));
  EXPECT_EQ(NamesIn(dir.File("out")),
            (std::set<std::string>{"R000_c.WAV", "R001_c.WAV", "R002_c.WAV"}));
}

}  // namespace
}  // namespace tk6200
