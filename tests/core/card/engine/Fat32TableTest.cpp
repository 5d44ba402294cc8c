/*
 * Tests the FAT as the engine holds it: read into a list of 32-bit entries at the mount, changed
 * in memory, and written back to the FAT copies and the FSInfo sector by WriteFat. Images are made
 * with outside tools and read back directly, so the engine is not its own witness. The device
 * script counts the calls, records the write offsets and makes a chosen call fail. The chain and
 * free-cluster tests work on the list alone and expect no write to the card.
 */
#include <cerrno>

#include "EngineTestBase.h"
#include "card/engine/Fat32Dir.h"
#include "card/engine/Fat32Table.h"

namespace tk6200::test {
namespace {

constexpr uint32_t kEnd = 0x0FFFFFFF;

class Fat32TableTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
  }

  // EXPECT is used because an ASSERT needs a function that returns nothing. After a failed mount
  // the caller still gets the disk and the test is already marked as failed.
  std::unique_ptr<Fat32DiskCls> Mount() {
    auto disk = NewDisk();
    EXPECT_TRUE(disk->fat_mount(image_.Path()));
    return disk;
  }

  // The free count and next-free hint worked out from the image's first FAT.
  std::pair<uint32_t, uint32_t> FreeClustersOnImage() {
    ImageLayout l = image_.Layout();
    std::vector<uint8_t> fat = image_.ReadAt(l.FatOffset(0), l.fatSectors * 512ull);
    uint32_t count = 0, lowest = 0xFFFFFFFF;
    // Data clusters are numbered from 2, so the last one is dataClusters + 1: a card with 100 of
    // them uses 2 to 101. The FAT may have room for more entries, which must not be counted as
    // free.
    for (uint32_t n = 2; n <= l.dataClusters + 1; ++n) {
      // Entries are little-endian. The top byte is widened to unsigned before the shift, since a
      // byte of 0x80 or more would not fit a signed int there.
      uint32_t v = fat[4 * n] | (fat[4 * n + 1] << 8) | (fat[4 * n + 2] << 16) |
                   (static_cast<uint32_t>(fat[4 * n + 3]) << 24);
      if (v == 0) {
        ++count;
        if (lowest == 0xFFFFFFFF) lowest = n;
      }
    }
    return {count, lowest};
  }

  FatImage image_{dir_};
};

TEST_F(Fat32TableTest, WriteFatPutsTheListIntoEveryCopyAndKeepsFsInfoTrue) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/A.TXT", std::string(1500, 'a')));  // 3 clusters
  ASSERT_TRUE(image_.AddFile("::/B.TXT", "b"));
  ImageLayout layout = image_.Layout();
  int slotA = image_.FindSlot(layout.rootCluster, RawName("A.TXT"));
  ASSERT_GE(slotA, 0);
  uint32_t first = FatImage::SlotCluster(image_.RootSlots()[slotA]);

  auto disk = Mount();
  Fat32DirCls& root = *disk->RootDir();
  // Delete A the way a file system would: free its chain, mark its entry deleted.
  EXPECT_EQ(root.FreeChain(first), 3u);
  root.Slots()[slotA][0] = 0xE5;
  ASSERT_TRUE(disk->FatTable()->WriteFat());
  EXPECT_EQ(disk->FatTable()->CopiesWritten(), 2u);
  ASSERT_TRUE(root.WriteRootDir());
  std::vector<uint32_t> list = disk->FatTable()->Entries();
  // The device is closed before the image is read from outside, so that the comparison sees the
  // finished card.
  disk->CloseDevice();

  std::vector<uint8_t> copy0 = image_.ReadAt(layout.FatOffset(0), layout.fatSectors * 512ull);
  std::vector<uint8_t> copy1 = image_.ReadAt(layout.FatOffset(1), layout.fatSectors * 512ull);
  EXPECT_EQ(copy0, copy1);
  // The list holds an entry for each four bytes of a FAT copy, including those behind the last
  // data cluster. A shorter list would leave the tail of the copies unwritten.
  ASSERT_EQ(copy0.size(), list.size() * 4);
  for (uint32_t n = 0; n < 16; ++n) EXPECT_EQ(image_.FatEntry(n), list[n]) << n;

  auto [freeCount, lowest] = FreeClustersOnImage();
  EXPECT_EQ(image_.Le32At(layout.fsInfoSector * 512ull + 488), freeCount);
  EXPECT_EQ(image_.Le32At(layout.fsInfoSector * 512ull + 492), lowest);
  // A.TXT was the first file on the card, so its first cluster is the lowest one free after the
  // delete.
  EXPECT_EQ(lowest, first);
  FsckResult fsck = image_.Fsck();
  EXPECT_TRUE(fsck.Clean()) << fsck.output;
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/B.TXT"}));
  EXPECT_EQ(image_.Type("::/B.TXT"), "b");
}

TEST_F(Fat32TableTest, FsInfoWithoutItsSignaturesIsLeftAlone) {
  ASSERT_TRUE(image_.Make());
  ImageLayout layout = image_.Layout();
  uint64_t fsInfo = layout.fsInfoSector * 512ull;
  // Breaks the leading signature. The sector may then hold anything, and a count written into it
  // could destroy other data.
  image_.PutLe32At(fsInfo, 0x12345678);
  std::vector<uint8_t> before = image_.ReadAt(fsInfo, 512);
  auto disk = Mount();
  // A visible change in the list proves below that the FAT itself was still written.
  disk->FatTable()->Entries()[500] = kEnd;
  ASSERT_TRUE(disk->FatTable()->WriteFat());
  disk->CloseDevice();
  EXPECT_EQ(image_.ReadAt(fsInfo, 512), before);
  EXPECT_EQ(image_.FatEntry(500), kEnd);
}

TEST_F(Fat32TableTest, OneFatCopyIsWrittenOnce) {
  ASSERT_TRUE(image_.Make(FatImageOptions::WithArgs("-f 1")));
  ImageLayout layout = image_.Layout();
  auto disk = Mount();
  ASSERT_TRUE(disk->FatTable()->WriteFat());
  EXPECT_EQ(disk->FatTable()->CopiesWritten(), 1u);
  // One FAT write and one FSInfo write.
  EXPECT_EQ(script_->writeOffsets,
            (std::vector<int64_t>{int64_t(layout.FatOffset(0)), layout.fsInfoSector * 512}));
}

TEST_F(Fat32TableTest, FailedCopyStopsTheWriteAndLeavesEarlierCopiesWritten) {
  ASSERT_TRUE(image_.Make());
  ImageLayout layout = image_.Layout();
  // The second write is the second FAT copy: the copies go out in order and FSInfo comes after
  // them.
  script_->Fail(DeviceOp::Write, 2, EIO);
  auto disk = Mount();
  disk->FatTable()->Entries()[500] = kEnd;
  pane_.Clear();
  EXPECT_FALSE(disk->FatTable()->WriteFat());
  EXPECT_EQ(disk->FatTable()->CopiesWritten(), 1u);
  // The failed sector is where copy 1 starts, the reserved sectors plus the length of one FAT. The
  // 5 is the EIO scripted above.
  EXPECT_EQ(pane_.Text(), "\nPC_write_sectors: Write failed at sector: " +
                              std::to_string(layout.reservedSectors + layout.fatSectors) +
                              " count:" + std::to_string(layout.fatSectors) +
                              " length:0: 0x00000005 \n");
  disk->CloseDevice();
  EXPECT_EQ(image_.FatEntry(500, 0), kEnd);
  EXPECT_EQ(image_.FatEntry(500, 1), 0u);
  EXPECT_EQ(script_->writeOffsets.size(), 1u);  // no FSInfo after a failed copy
}

TEST_F(Fat32TableTest, FailedReadLeavesAnEmptyListThatIsNeverWritten) {
  ASSERT_TRUE(image_.Make());
  auto disk = Mount();
  // The script counts from the start, mount included, so the calls so far plus 1 means the very
  // next read.
  script_->Fail(DeviceOp::Read, script_->calls[DeviceOp::Read] + 1, EIO);
  EXPECT_FALSE(disk->FatTable()->ReadFat());
  EXPECT_TRUE(disk->FatTable()->Entries().empty());
  // Writing after a failed read must be refused, or a FAT nobody has read would be replaced.
  EXPECT_FALSE(disk->FatTable()->WriteFat());
  EXPECT_TRUE(script_->writeOffsets.empty());
}

TEST_F(Fat32TableTest, FreeChainFollowsChainsAndStopsWhereTheyEnd) {
  ASSERT_TRUE(image_.Make());
  auto disk = Mount();
  std::vector<uint32_t>& fat = disk->FatTable()->Entries();
  uint32_t size = static_cast<uint32_t>(fat.size());
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> chain;  // entries to set first
    uint32_t first;
    uint32_t freed;
    std::vector<uint32_t> zeroAfter;
  };
  // The cases share one list that is not reset between them, so each chain uses entry numbers of
  // its own. The last three start outside the valid range, from 2 up to size - 1, and must free
  // nothing.
  const std::vector<Case> cases = {
      {"three clusters", {{100, 101}, {101, 102}, {102, kEnd}}, 100, 3, {100, 101, 102}},
      {"runs into a free entry", {{110, 111}, {111, 0}}, 110, 2, {110, 111}},
      // The walk counts the step that meets the entry it has already freed.
      {"loops back", {{120, 121}, {121, 120}}, 120, 3, {120, 121}},
      {"reserved bits end it", {{130, 0xF0000131}, {131, kEnd}}, 130, 1, {130}},
      {"cluster 0", {}, 0, 0, {}},
      {"cluster 1", {}, 1, 0, {}},
      {"at the entry count", {}, size, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [n, v] : c.chain) fat[n] = v;
    // Taken after the chain is set up. With the expected zeros put in, it has to match the whole
    // list, which catches a change to any other entry.
    std::vector<uint32_t> before = fat;
    EXPECT_EQ(disk->RootDir()->FreeChain(c.first), c.freed);
    for (uint32_t n : c.zeroAfter) {
      EXPECT_EQ(fat[n], 0u) << n;
      before[n] = 0;
    }
    EXPECT_EQ(fat, before);  // nothing else changed
  }
  EXPECT_EQ(fat[131], kEnd);
  EXPECT_TRUE(script_->writeOffsets.empty());  // only the list changes
}

TEST_F(Fat32TableTest, LowestFreeClusterLooksOnlyBelowItsLimit) {
  ASSERT_TRUE(image_.Make());
  // Four clusters of 512 bytes follow the root's cluster 2, so 7 is the first free one.
  ASSERT_TRUE(image_.AddFile("::/A.TXT", std::string(2048, 'a')));  // clusters 3-6
  auto disk = Mount();
  Fat32DirCls& root = *disk->RootDir();
  std::vector<uint32_t>& fat = disk->FatTable()->Entries();
  ASSERT_NE(fat[3], 0u);
  ASSERT_EQ(fat[7], 0u);
  EXPECT_EQ(root.LowestFreeCluster(2), std::nullopt);  // entry 1 only
  EXPECT_EQ(root.LowestFreeCluster(7), std::nullopt);
  EXPECT_EQ(root.LowestFreeCluster(8), 7u);
  // A limit far past the end of the list must not lead the search out of it.
  EXPECT_EQ(root.LowestFreeCluster(0xFFFFFFFF), 7u);
  fat[5] = 0;
  fat[4] = 0;
  // Both 4 and 5 are free now; the lower one counts, although it was freed last. The limit itself
  // is left out: 5 still finds cluster 4, while 4 leaves just the used clusters 2 and 3.
  EXPECT_EQ(root.LowestFreeCluster(8), 4u);
  EXPECT_EQ(root.LowestFreeCluster(5), 4u);
  EXPECT_EQ(root.LowestFreeCluster(4), std::nullopt);
}

}  // namespace
}  // namespace tk6200::test
