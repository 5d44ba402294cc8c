/*
 * Checks how play list files are read, decoded and written as runs of 16-byte entries. Entry and
 * Entries lay out the bytes by hand, so the writer is measured against bytes it did not produce
 * itself. Most tests put such bytes into a temporary folder, read or write there, and then compare
 * the names, the message and isNew, or the raw file. Reading and writing both report through a
 * text that is empty on success.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "playlist/PlayListFile.h"
#include "support/FileSizeLimit.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// One 16-byte entry: the text, then zero bytes.
std::vector<uint8_t> Entry(const std::string& text) {
  // The text may have at most 16 bytes, since the copy below does not check the length. "A.WAV"
  // gives 5 bytes of text and 11 zeros.
  std::vector<uint8_t> bytes(kPlayListEntrySize, 0);
  std::copy(text.begin(), text.end(), bytes.begin());
  return bytes;
}

// Name i starts at byte 16 * i, and an empty string becomes a whole entry of zeros.
std::vector<uint8_t> Entries(const std::vector<std::string>& texts) {
  std::vector<uint8_t> all;
  for (const std::string& text : texts) {
    const auto one = Entry(text);
    all.insert(all.end(), one.begin(), one.end());
  }
  return all;
}

class PlayListFileTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

// A file length in bytes and whether a file of that length counts as a play list.
struct LengthCase {
  std::size_t length;
  bool accepted;
};

class PlayListLengthTest : public PlayListFileTest,
                           public ::testing::WithParamInterface<LengthCase> {};

TEST_P(PlayListLengthTest, UpTo250WholeEntriesAreAccepted) {
  const LengthCase& c = GetParam();
  const std::string path = dir_.File("list.LST");
  std::vector<std::string> names;
  // The division rounds down: 4016 bytes give 251 names, 24 give one and 8 give none.
  for (std::size_t i = 0; i < c.length / kPlayListEntrySize; ++i)
    names.push_back("F" + std::to_string(i) + ".WAV");
  std::vector<uint8_t> bytes = Entries(names);
  // Adds the broken last entry: 24 bytes become one whole entry and eight 'x'. Lengths divisible
  // by 16 stay as they are, so 4016 is refused for its count alone.
  bytes.resize(c.length, 'x');
  WriteBytes(path, bytes);

  const PlayListData data = ReadPlayListFile(path);
  EXPECT_FALSE(data.isNew);
  EXPECT_EQ(data.fileName, path);
  if (c.accepted) {
    EXPECT_EQ(data.message, "");
    EXPECT_EQ(data.names, names);
  } else {
    // A refused file yields no names at all, not even the whole entry at the start of the 24-byte
    // case.
    EXPECT_EQ(data.message, "Unable to read file " + path + " - wrong format!");
    EXPECT_TRUE(data.names.empty());
  }
  // The same bytes in memory give the same answer.
  std::vector<std::string> decoded;
  EXPECT_EQ(DecodePlayList(bytes, decoded), c.accepted);
  EXPECT_EQ(decoded, c.accepted ? names : std::vector<std::string>{});
}

// 4000 bytes are exactly 250 entries and 4016 are one more; 24 and 8 are no multiples of 16.
// Length 0 is a valid list without names.
INSTANTIATE_TEST_SUITE_P(Lengths, PlayListLengthTest,
                         ::testing::Values(LengthCase{0, true}, LengthCase{48, true},
                                           LengthCase{4000, true}, LengthCase{4016, false},
                                           LengthCase{24, false}, LengthCase{8, false}));

TEST_F(PlayListFileTest, ZeroEntryIsSkippedAndTheOthersKeepTheirOrder) {
  const std::string path = dir_.File("list.LST");
  // The zero entry in second place must not end the list, as the names after it still count.
  WriteBytes(path, Entries({"A.WAV", "", "B.WAV", "C.WAV"}));
  const PlayListData data = ReadPlayListFile(path);
  EXPECT_EQ(data.names, (std::vector<std::string>{"A.WAV", "B.WAV", "C.WAV"}));
}

// A missing file is no error: isNew is set and the message stays empty. An empty path is treated
// as new too.
TEST_F(PlayListFileTest, MissingFileIsNewAndKeepsItsPathAsName) {
  const std::string path = dir_.File("new.LST");
  const PlayListData data = ReadPlayListFile(path);
  EXPECT_TRUE(data.isNew);
  EXPECT_EQ(data.fileName, path);
  EXPECT_EQ(data.message, "");
  EXPECT_TRUE(data.names.empty());
  EXPECT_TRUE(ReadPlayListFile("").isNew);
}

// A file that is there but cannot be read is no new play list: saving must ask first.
// A FIFO would block a plain open forever.
TEST_F(PlayListFileTest, ExistingFileThatCannotBeReadIsAnError) {
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  ASSERT_EQ(::mkfifo(dir_.File("pipe.LST").c_str(), 0600), 0);
  std::filesystem::create_directory(dir_.Path() / "folder.LST");
  for (const std::string& path : {dir_.File("pipe.LST"), dir_.File("folder.LST")}) {
    const PlayListData data = ReadPlayListFile(path);
    EXPECT_EQ(data.message, "Can not read file " + path + " !");
    // isNew is true here just as for a missing file, so the message is what tells the two apart.
    EXPECT_TRUE(data.isNew) << path;
    EXPECT_TRUE(data.names.empty()) << path;
  }
}

TEST_F(PlayListFileTest, FullDiskLeavesTheOldListByteForByte) {
  const std::string path = dir_.File("old.LST");
  const std::vector<uint8_t> old = Entries({"KEEP1.WAV", "KEEP2.WAV"});
  WriteBytes(path, old);
  const std::vector<std::string> names{"A.WAV", "B.WAV", "C.WAV", "D.WAV"};
  if (!test::FileSizeLimitAvailable()) GTEST_SKIP() << "no file size limit on this system";
  // Four names need 64 bytes, so a limit of 40 stops the write partway, while the old list of 32
  // bytes lies below it. The result is 1 when the lambda saw the expected message.
  const int result = test::RunWithFileSizeLimit(
      40, [&] { return WritePlayListFile(path, names) == "Can not write to file " + path + " !"; });
  if (result == 255) GTEST_SKIP() << "no file size limit here";
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadBytes(path), old);
  // One directory entry means that the old list is alone and the failed write left no temporary
  // file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

// A 16-byte name leaves no room for a zero byte, so the reader must stop at the entry's end
// instead of running on into "NEXT.WAV".
TEST_F(PlayListFileTest, FullEntryIsReadUpToItsEndAndWrittenBackUnchanged) {
  const std::string path = dir_.File("full.LST");
  std::vector<uint8_t> bytes = Entries({"ABCDEFGHIJKLMNOP", "NEXT.WAV"});
  bytes[15] = 'P';  // the first entry has no zero byte
  WriteBytes(path, bytes);
  const PlayListData data = ReadPlayListFile(path);
  EXPECT_EQ(data.names, (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "NEXT.WAV"}));
  ASSERT_EQ(WritePlayListFile(path, data.names), "");
  EXPECT_EQ(ReadBytes(path), bytes);
  const auto inMemory = PlayListFileBytes(data.names);
  ASSERT_TRUE(inMemory.has_value());
  EXPECT_EQ(std::vector<uint8_t>(inMemory->begin(), inMemory->end()), bytes);
}

TEST_F(PlayListFileTest, WritesOneZeroPaddedEntryPerName) {
  const std::string path = dir_.File("three.LST");
  // Lengths 5, 12 and 16: the last name fills its entry and gets no padding.
  const std::vector<std::string> names{"A.WAV", "REC_0001.WAV", "123456789012.WAV"};
  ASSERT_EQ(WritePlayListFile(path, names), "");
  EXPECT_EQ(ReadBytes(path), Entries(names));
  EXPECT_EQ(ReadPlayListFile(path).names, names);
}

TEST_F(PlayListFileTest, EmptyListWritesEmptyFile) {
  const std::string path = dir_.File("empty.LST");
  // Starts with 16 bytes on disk, so a save that skipped empty lists would be noticed.
  WriteBytes(path, Entries({"OLD.WAV"}));
  ASSERT_EQ(WritePlayListFile(path, {}), "");
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(PlayListFileTest, NameThatCannotFitIsRefusedBeforeWriting) {
  const std::string path = dir_.File("long.LST");
  // The second name has 17 characters. The valid first one must not reach the disk either, so all
  // names have to be checked before the file is created.
  const std::vector<std::string> names{"OK.WAV", "SEVENTEEN_CHARS.W"};
  EXPECT_EQ(WritePlayListFile(path, names),
            "File name 'SEVENTEEN_CHARS.W' is too long for a play list (at most 15 characters)!");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(PlayListFileBytes(names), std::nullopt);
}

TEST_F(PlayListFileTest, WriteFailuresAreReported) {
  const std::vector<std::string> names{"A.WAV"};
  const std::string missingFolder = dir_.File("gone/list.LST");
  EXPECT_EQ(WritePlayListFile(missingFolder, names),
            "Can not write to file " + missingFolder + " !");
  // The empty path leaves two spaces in the message.
  EXPECT_EQ(WritePlayListFile("", names), "Can not write to file  !");
  // On Linux /dev/full can be opened but fails writes for lack of space; other systems may not
  // have it.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(WritePlayListFile("/dev/full", names), "Can not write to file /dev/full !");
  }
}

}  // namespace
}  // namespace tk6200
