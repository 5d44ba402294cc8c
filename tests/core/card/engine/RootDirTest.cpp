/*
 * Checks how the root directory is read from 32-byte slots and written back to the card. The
 * ParseEntryTest cases build slots in memory with ShortSlot and LongSlot and pass them straight to
 * the static Fat32DirCls functions, so they need no image. The RootDirTest cases make a FAT image
 * first, then mount it through NewDisk and compare the slots, the recorded write offsets and the
 * pane text with what the image holds. An image has to be filled before fat_mount, because the
 * mount is what loads the root slots under test.
 */
#include <cerrno>
#include <cstring>

#include "EngineTestBase.h"
#include "card/engine/Fat32Dir.h"
#include "card/engine/Fat32Table.h"

namespace tk6200::test {
namespace {

// Splits the cluster number as FAT32 stores it: high half in bytes 20 and 21, low half in 26 and
// 27, each little-endian. For 0x00012345 that is 01 00 and 45 23. `raw11` must hold at least 11
// characters, since the copy takes 11 whatever its length.
Fat32Slot ShortSlot(const std::string& raw11, uint8_t attribute, uint32_t cluster = 0) {
  Fat32Slot slot{};
  std::memcpy(slot.data(), raw11.data(), 11);
  slot[11] = attribute;
  slot[20] = static_cast<uint8_t>(cluster >> 16);
  slot[21] = static_cast<uint8_t>(cluster >> 24);
  slot[26] = static_cast<uint8_t>(cluster);
  slot[27] = static_cast<uint8_t>(cluster >> 8);
  return slot;
}

// A long-name entry holding up to 13 characters; high bytes set to `high`.
Fat32Slot LongSlot(uint8_t sequence, const std::string& piece, uint8_t high = 0) {
  // Offsets of the low byte of each UTF-16 unit. The gaps step over the attribute, type and
  // checksum bytes (11 to 13) and the cluster field (26 and 27).
  static constexpr size_t kUnits[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  Fat32Slot slot{};
  // Units past the terminator keep this fill and so read as 0xFFFF padding.
  slot.fill(0xFF);
  slot[0] = sequence;
  slot[11] = 0x0F;
  slot[12] = 0;
  slot[13] = 0x5A;  // checksum
  slot[26] = slot[27] = 0;
  for (size_t i = 0; i < 13; ++i) {
    if (i < piece.size()) {
      slot[kUnits[i]] = static_cast<uint8_t>(piece[i]);
      slot[kUnits[i] + 1] = high;
    } else if (i == piece.size()) {
      // A piece shorter than 13 gets one zero unit as terminator; a piece of exactly 13 leaves no
      // room and has none.
      slot[kUnits[i]] = slot[kUnits[i] + 1] = 0;
    }
  }
  return slot;
}

TEST(ParseEntryTest, ShortNamesReadAsTheirDottedForm) {
  struct Case {
    std::string raw;
    uint8_t attribute;
    std::string name;
    bool label;
    bool subdirectory;
  };
  // The literals that begin with a hex escape are split because B, C and E are hex digits too:
  // "\x05BC" in one piece would be read as a single escape.
  const std::vector<Case> cases = {
      {"PROFILE INI", 0x20, "PROFILE.INI", false, false},
      {"A       TXT", 0x00, "A.TXT", false, false},
      {"        TXT", 0x00, ".TXT", false, false},
      {"README     ", 0x00, "README", false, false},
      {".          ", 0x10, ".", false, false},
      {"..         ", 0x10, "..", false, false},
      {"SUB        ", 0x10, "SUB", false, true},
      {"KORVANEL   ", 0x08, "KORVANEL", true, false},
      {"KORVANEL   ", 0x28, "KORVANEL", true, false},
      {"\x05"
       "BC     TXT",
       0x00, "BC.TXT", false, false},  // 0x05 is skipped, not turned back
      {"\x8e"
       "MLAUT  TXT",
       0x00,
       "\x8e"
       "MLAUT.TXT",
       false, false},
      {"\xe5"
       "ELETED TXT",
       0x00,
       "\xe5"
       "ELETED.TXT",
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cluster has bits in both halves, so a parser that drops or swaps the high word fails
    // here.
    Fat32EntryRec record = Fat32DirCls::ParseEntry(ShortSlot(c.raw, c.attribute, 0x00012345));
    EXPECT_EQ(record.name, c.name);
    EXPECT_FALSE(record.isLongName);
    EXPECT_EQ(record.sequenceNumber, 0u);
    EXPECT_EQ(record.firstCluster, 0x00012345u);
    EXPECT_EQ(record.isVolumeLabel, c.label);
    // The dot entries carry the directory attribute 0x10 as well, yet are expected not to count as
    // subdirectories; otherwise a walk down the tree would turn back on itself.
    EXPECT_EQ(record.isSubdirectory, c.subdirectory);
    EXPECT_EQ(Fat32DirCls::IsDotEntry(record), c.name == "." || c.name == "..");
  }
}

TEST(ParseEntryTest, LongNameEntriesGiveTheirPieceOnly) {
  Fat32EntryRec record = Fat32DirCls::ParseEntry(LongSlot(0x41, "profile.ini"));
  EXPECT_TRUE(record.isLongName);
  EXPECT_EQ(record.name, "profile.ini");
  // 0x41 is piece 1 with the last-piece flag 0x40, which must not show up in the number.
  EXPECT_EQ(record.sequenceNumber, 1u);
  EXPECT_EQ(record.firstCluster, 0u);
  EXPECT_FALSE(record.isVolumeLabel);  // 0x0F holds the label bit, but this is a long name
  EXPECT_FALSE(record.isSubdirectory);
  EXPECT_FALSE(Fat32DirCls::IsDotEntry(record));

  // Thirteen characters fill the entry; high bytes are ignored.
  record = Fat32DirCls::ParseEntry(LongSlot(0x02, "abcdefghijklm", 0x04));
  EXPECT_EQ(record.name, "abcdefghijklm");
  EXPECT_EQ(record.sequenceNumber, 2u);

  // A long name that reads "." is still no dot entry.
  EXPECT_FALSE(Fat32DirCls::IsDotEntry(Fat32DirCls::ParseEntry(LongSlot(0x41, "."))));
}

TEST(ParseEntryTest, AttributeLongNameWithoutItsMarksIsAShortEntry) {
  // Low cluster field set: not a long name; the label bit of 0x0F makes it a label.
  Fat32Slot slot = LongSlot(0x41, "x");
  // A nonzero byte in the low cluster field is enough to turn the same slot into a short entry.
  slot[26] = 7;
  Fat32EntryRec record = Fat32DirCls::ParseEntry(slot);
  EXPECT_FALSE(record.isLongName);
  EXPECT_TRUE(record.isVolumeLabel);
  // Bytes 28 to 31 all zero: not a long name either.
  slot = LongSlot(0x41, "abcdefghijk");
  slot[26] = 0;
  // With eleven characters the terminator already fills bytes 28 and 29 with zeros, while 30 and
  // 31 hold 0xFF padding. Clearing them makes all four zero.
  slot[28] = slot[29] = slot[30] = slot[31] = 0;
  EXPECT_FALSE(Fat32DirCls::ParseEntry(slot).isLongName);
}

TEST(ParseEntryTest, ProfileSlotsMatchTheirFirstSevenLettersInAnyCase) {
  EXPECT_TRUE(Fat32DirCls::IsProfileSlot(ShortSlot("PROFILE INI", 0x20)));
  EXPECT_TRUE(Fat32DirCls::IsProfileSlot(ShortSlot("PROFILE1TXT", 0x20)));
  EXPECT_TRUE(Fat32DirCls::IsProfileSlot(ShortSlot("profile INI", 0x20)));
  // The seventh byte is a blank here; in the next line the first byte is 0xE5, the mark of a
  // deleted entry.
  EXPECT_FALSE(Fat32DirCls::IsProfileSlot(ShortSlot("PROFIL  INI", 0x20)));
  EXPECT_FALSE(Fat32DirCls::IsProfileSlot(ShortSlot("\xe5ROFILE INI", 0x20)));
}

class RootDirTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
  }
  FatImage image_{dir_};
};

TEST_F(RootDirTest, UnchangedListWritesTheClusterBackByteForByte) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", "p"));
  ASSERT_TRUE(image_.AddFile("::/a long name.txt", "l"));
  ImageLayout layout = image_.Layout();
  // Taken before the mount, so the comparison is with the bytes the tools wrote.
  std::vector<uint8_t> before = image_.ReadAt(layout.ClusterOffset(layout.rootCluster), 512);

  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  Fat32DirCls& root = *disk->RootDir();
  // One 512-byte cluster holds 16 slots of 32 bytes.
  ASSERT_EQ(root.Slots().size(), 16u);
  EXPECT_TRUE(root.Slots()[15] == Fat32Slot{});  // slots after the end marker are kept too
  ASSERT_TRUE(root.WriteRootDir());
  disk->CloseDevice();
  EXPECT_EQ(image_.ReadAt(layout.ClusterOffset(layout.rootCluster), 512), before);
  EXPECT_EQ(script_->writeOffsets,
            (std::vector<int64_t>{int64_t(layout.ClusterOffset(layout.rootCluster))}));
  EXPECT_TRUE(image_.Fsck().Clean());
}

TEST_F(RootDirTest, ReadEntriesReadsTheRootForZeroAndADataClusterOtherwise) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.MakeDir("::/SUB"));
  ASSERT_TRUE(image_.AddFile("::/SUB/IN.TXT", "x"));
  ImageLayout layout = image_.Layout();
  // Slot 0 is the volume label, so SUB is slot 1.
  uint32_t sub = FatImage::SlotCluster(image_.RootSlots()[1]);

  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  Fat32DirCls& root = *disk->RootDir();
  EXPECT_EQ(root.ReadEntries(0), root.Slots());
  Fat32SlotList inSub = root.ReadEntries(sub);
  ASSERT_EQ(inSub.size(), 16u);
  EXPECT_EQ(Fat32DirCls::ParseEntry(inSub[0]).name, ".");
  EXPECT_EQ(Fat32DirCls::ParseEntry(inSub[1]).name, "..");
  EXPECT_EQ(Fat32DirCls::ParseEntry(inSub[2]).name, "IN.TXT");
  // Cluster numbers start at 2, so the last valid one is dataClusters + 1 and this is the first
  // past the end.
  EXPECT_TRUE(root.ReadEntries(layout.dataClusters + 2).empty());
}

TEST_F(RootDirTest, EmptySlotListIsNeverWrittenOverTheRoot) {
  ASSERT_TRUE(image_.Make());
  // The 6 depends on the order of reads during fat_mount; a read added or removed there moves the
  // fault elsewhere.
  script_->Fail(DeviceOp::Read, 6, EIO);  // the root directory's first cluster
  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  ASSERT_TRUE(disk->RootDir()->Slots().empty());
  EXPECT_FALSE(disk->RootDir()->WriteRootDir());
  EXPECT_TRUE(script_->writeOffsets.empty());
}

TEST_F(RootDirTest, FailedWriteIsReportedByTheSectorLayer) {
  ASSERT_TRUE(image_.Make());
  script_->Fail(DeviceOp::Write, 1, EROFS);
  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  // Drops what the mount printed, so that the text below is the failed write's message alone. Its
  // code 0x1e is 30, the value of EROFS on Linux.
  pane_.Clear();
  EXPECT_FALSE(disk->RootDir()->WriteRootDir());
  EXPECT_EQ(pane_.Text(), "\nPC_write_sectors: Write failed at sector: " +
                              std::to_string(disk->Boot().rootDirSector) +
                              " count:1 length:0: 0x0000001e \n");
}

}  // namespace
}  // namespace tk6200::test
