/*
 * Checks how a session judges a boot sector, mounts the volume and turns cluster numbers into
 * sectors. The tests build a FAT image, often change a few bytes or script a failing read, and
 * only then open a session on it, because the session works from what it reads at that point.
 * Judge covers the boot sector check alone and Mount the whole way to the FAT and root directory.
 * Result codes, pane text and the script's record of reads and writes are compared with values
 * taken straight from the image.
 */
#include <cerrno>

#include "EngineTestBase.h"
#include "card/fat/SlotRecord.h"

namespace tk6200::test {
namespace {

// The label is printed at its full on-disk width of 11 characters, so KORVANEL is followed by
// three spaces.
const std::string kVolumeId = "Volume id:      KORVANEL   \n";

class BootSectorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
  }

  // Opens the image, clears the pane and runs bpb_is_sane.
  int16_t Judge(TestSession& disk) {
    // 99 is none of the results the tests expect, so a failed open cannot pass for a verdict. The
    // pane is cleared after the open so that it holds only the text of the check.
    if (!disk.Open(image_.Path(), true)) return 99;
    pane_.Clear();
    return disk.CheckBootSector();
  }

  FatImage image_{dir_};
};

TEST_F(BootSectorTest, FreshVolumeIsSaneAndItsGeometryMatchesTheImage) {
  ASSERT_TRUE(image_.Make());
  ImageLayout layout = image_.Layout();
  auto disk = NewDisk();
  ASSERT_EQ(Judge(*disk), 0);
  EXPECT_EQ(pane_.Text(), kVolumeId);
  EXPECT_STREQ(disk->VolumeLabel(), "KORVANEL   ");

  const fat::BootSector& b = disk->Boot();
  EXPECT_STREQ(b.oemName, "mkfs.fat");
  EXPECT_EQ(b.bytesPerSector, 512);
  EXPECT_EQ(b.sectorsPerCluster, layout.sectorsPerCluster);
  EXPECT_EQ(b.reservedSectors, layout.reservedSectors);
  EXPECT_EQ(b.numFats, 2);
  EXPECT_EQ(b.fatSize, layout.fatSectors);
  EXPECT_EQ(b.totalSectors, layout.totalSectors);
  EXPECT_EQ(b.firstDataSector, layout.firstDataSector);
  EXPECT_EQ(b.dataClusterCount, layout.dataClusters);
  // 65525 is the smallest cluster count of a FAT32 volume; with fewer clusters the volume counts
  // as FAT16 or FAT12.
  EXPECT_GE(b.dataClusterCount, 65525u);
  EXPECT_EQ(b.rootCluster, layout.rootCluster);
  // Cluster numbers start at 2, so a root in cluster 2 begins exactly at the first data sector.
  EXPECT_EQ(b.rootDirSector,
            layout.firstDataSector + (layout.rootCluster - 2) * layout.sectorsPerCluster);
  EXPECT_EQ(b.fsInfoSector, layout.fsInfoSector);
  // FSInfo keeps the free cluster count at byte 488 of its sector and the hint for the next free
  // cluster at byte 492.
  EXPECT_EQ(b.fsInfoFreeCount, image_.Le32At(layout.fsInfoSector * 512ull + 488));
  EXPECT_EQ(b.fsInfoNextFree, image_.Le32At(layout.fsInfoSector * 512ull + 492));
  EXPECT_EQ(b.signatureWord, 0xAA55);
  EXPECT_EQ(b.extBootSignature, 0x29);
  EXPECT_STREQ(b.bootVolumeLabel, "KORVANEL   ");
  EXPECT_STREQ(b.fileSystemType, "FAT32   ");
}

TEST_F(BootSectorTest, Fat16VolumeIsRefusedBeforeAnyOtherCheck) {
  ASSERT_TRUE(image_.Make(FatImageOptions::Fat16()));
  auto disk = NewDisk();
  EXPECT_EQ(Judge(*disk), -2);
  EXPECT_EQ(pane_.Text(), "Error dataclusters < 65525\n");
  // In a FAT16 boot sector the bytes at offsets 44 and 48 belong to the volume label. Both fields
  // stay 0 because the cluster count is judged before they are taken over.
  EXPECT_EQ(disk->Boot().rootCluster, 0u);
  EXPECT_EQ(disk->Boot().fsInfoSector, 0u);
}

TEST_F(BootSectorTest, BootSectorFieldsDecideTheResultAndTheMessages) {
  struct Case {
    const char* name;
    uint64_t offset;
    // A width of 0 leaves the boot sector alone; the value then selects a change to the label's
    // directory entry instead.
    int width;  // 1, 2 or 4 bytes
    uint32_t value;
    int16_t result;
    std::string pane;
  };
  // The 66922 data clusters are numbered 2 to 66923, so 66922 + 2 is the first number outside the
  // data area. Results below zero refuse the volume, while a warning still gives 0 and goes on to
  // print the label.
  const std::vector<Case> cases = {
      {"sector size 4096", 11, 2, 4096, -3,
       "bpb_is_sane() - Error: sector size is not 512 (4096)\nError bpb_is_sane returns "
       "false\n"},
      {"signature", 510, 2, 0x1234, -3,
       "bpb_is_sane() - Error: Last word is not 0xaa55 (0x1234)\nError bpb_is_sane returns "
       "false\n"},
      {"media 0xF7", 21, 1, 0xF7, 0,
       "bpb_is_sane() - Warning: Non-standard media type (0xf7)\n" + kVolumeId},
      {"media 0xF0", 21, 1, 0xF0, 0, kVolumeId},
      {"media 0xFF", 21, 1, 0xFF, 0, kVolumeId},
      {"root cluster past the data area", 44, 4, 66922 + 2, -6,
       "\nPC_read_sectors: Read failed at 0: 0x00000005\n"},
      {"root cluster 0", 44, 4, 0, -6, "\nPC_read_sectors: Read failed at 0: 0x00000005\n"},
      {"root cluster 1", 44, 4, 1, -6, "\nPC_read_sectors: Read failed at 0: 0x00000005\n"},
      // No sectors per cluster, or FATs larger than the volume: no data area at all.
      {"zero sectors per cluster", 13, 1, 0, -2, "Error dataclusters < 65525\n"},
      {"huge FAT", 36, 4, 0x7FFFFFFF, -2, "Error dataclusters < 65525\n"},
      {"label with archive bit", 0, 0, 0x28, 0, ""},
      {"deleted label", 0, 0, 0xE5, 0, "Volume id:      \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    ImageLayout layout = image_.Layout();
    // The root cluster case in the table is worked out for exactly this cluster count; another
    // geometry would move the limit.
    ASSERT_EQ(layout.dataClusters, 66922u);
    if (c.width == 1) image_.WriteAt(c.offset, {static_cast<uint8_t>(c.value)});
    if (c.width == 2) image_.PutLe16At(c.offset, static_cast<uint16_t>(c.value));
    if (c.width == 4) image_.PutLe32At(c.offset, c.value);
    uint64_t label = layout.ClusterOffset(layout.rootCluster);
    // Byte 11 of a directory entry is its attribute byte. 0x28 is the volume label bit 0x08 with
    // the archive bit 0x20, and no volume id is printed for it.
    if (c.value == 0x28) image_.WriteAt(label + 11, {0x28});
    // 0xE5 as the first byte of the name marks the entry as deleted. The line is still printed,
    // but without a name.
    if (c.value == 0xE5 && c.width == 0) image_.WriteAt(label, {0xE5});
    auto disk = NewDisk();
    EXPECT_EQ(Judge(*disk), c.result);
    EXPECT_EQ(pane_.Text(), c.pane);
  }
}

TEST_F(BootSectorTest, WarningsForReservedSectorsAndFatCountDoNotStopTheMount) {
  struct Case {
    const char* args;
    std::string pane;
  };
  // 16 reserved sectors draw a warning and 38 do not, so 32 is not the only count that passes
  // silently.
  const std::vector<Case> cases = {
      {"-R 16", "bpb_is_sane() - Warning: Reserved sectors is not 32 (16)\n" + kVolumeId},
      {"-R 38", kVolumeId},
      {"-f 1", "bpb_is_sane() - Warning: NumFATS is not 2 (1)\n" + kVolumeId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_TRUE(image_.Make(FatImageOptions::WithArgs(c.args)));
    auto disk = NewDisk();
    EXPECT_EQ(Judge(*disk), 0);
    EXPECT_EQ(pane_.Text(), c.pane);
  }
}

TEST_F(BootSectorTest, LastClusterOfTheDataAreaIsAValidRoot) {
  ASSERT_TRUE(image_.Make());
  // N data clusters are numbered 2 to N + 1, so this is the highest valid number, one below the
  // value that the field test expects to be refused.
  image_.PutLe32At(44, image_.Layout().dataClusters + 1);
  auto disk = NewDisk();
  EXPECT_EQ(Judge(*disk), 0);
  EXPECT_EQ(pane_.Text(), "");  // that cluster holds no label
}

TEST_F(BootSectorTest, ZeroFatEntryOneIsRefusedAndTheMountFails) {
  ASSERT_TRUE(image_.Make());
  image_.SetFatEntry(1, 0);
  auto disk = NewDisk();
  EXPECT_EQ(Judge(*disk), -9);
  // Judge leaves the image open, so the session is closed before Mount opens it again.
  disk->Close();
  EXPECT_FALSE(disk->Mount(image_.Path()));
  EXPECT_EQ(disk->Table(), nullptr);
}

TEST_F(BootSectorTest, ReadFailuresGiveTheirResults) {
  struct Case {
    DeviceOp op;
    int nth;  // reads: 1 boot sector, 2 FSInfo, 3 root directory, 4 FAT
    int16_t result;
    std::string pane;
  };
  // The third and fourth reads both give -6. The pane tells them apart: by the fourth read the
  // root sector has been read and the volume id printed.
  const std::vector<Case> cases = {
      {DeviceOp::Read, 1, -1, "\nPC_read_sectors: Read failed at 0: 0x00000005\nerr: 2\n"},
      {DeviceOp::Read, 2, -4, "\nPC_read_sectors: Read failed at 0: 0x00000005\nRead error 1: 2\n"},
      {DeviceOp::Read, 3, -6, "\nPC_read_sectors: Read failed at 0: 0x00000005\n"},
      {DeviceOp::Read, 4, -6, kVolumeId + "\nPC_read_sectors: Read failed at 0: 0x00000005\n"},
  };
  ASSERT_TRUE(image_.Make());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pane);
    // A new script starts its count of calls afresh, so nth counts the reads of this case alone.
    script_ = std::make_shared<DeviceScript>();
    script_->Fail(c.op, c.nth, EIO);
    auto disk = NewDisk();
    EXPECT_EQ(Judge(*disk), c.result);
    EXPECT_EQ(pane_.Text(), c.pane);
  }
}

TEST_F(BootSectorTest, MountHoldsTheWholeRootDirectoryAndReadsNoFatItDoesNotNeed) {
  for (int spc : {1, 8}) {
    SCOPED_TRACE(spc);
    // Eight sectors per cluster need a much larger volume to stay above the FAT32 minimum of 65525
    // clusters.
    ASSERT_TRUE(image_.Make(FatImageOptions::Clustered(spc, spc == 1 ? 34000 : 270000)));
    ASSERT_TRUE(image_.AddFile("::/A.TXT", "alpha"));
    ImageLayout layout = image_.Layout();
    pane_.Clear();
    script_ = std::make_shared<DeviceScript>();
    auto disk = NewDisk();
    ASSERT_TRUE(disk->Mount(image_.Path()));
    EXPECT_EQ(Pane(), kPaneOpen + kVolumeId);
    // Boot sector, FSInfo, first root sector, first FAT sector, the backup boot sector,
    // the FAT block of the root's chain, the root's cluster: nothing of the rest of the FAT.
    EXPECT_EQ(script_->TraceOf("Read").size(), 7u);

    ASSERT_NE(disk->Table(), nullptr);
    for (uint32_t n : {2u, 3u, 4u}) EXPECT_EQ(disk->Table()->Entry(n), image_.FatEntry(n)) << n;

    ASSERT_NE(disk->Root(), nullptr);
    // A directory slot takes 32 bytes, so a sector holds 16: 16 slots for one sector per cluster,
    // 128 for eight.
    EXPECT_EQ(disk->Root()->SlotCount(), 16u * spc);
    EXPECT_EQ(disk->Root()->Clusters(), std::vector<uint32_t>{layout.rootCluster});
    fat::DirListing listing = disk->Root()->List();
    // The volume label is the first entry, which puts A.TXT at index 1.
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[1].ShortName(), "A.TXT");

    disk->Close();
    EXPECT_EQ(disk->Table(), nullptr);
    EXPECT_EQ(disk->Root(), nullptr);
  }
}

TEST_F(BootSectorTest, MountFailsWhenTheRootDirectoryCannotBeReadOrItsChainIsBroken) {
  ASSERT_TRUE(image_.Make());
  script_->Fail(DeviceOp::Read, 5, EIO);  // the root directory's cluster
  auto disk = NewDisk();
  EXPECT_FALSE(disk->Mount(image_.Path()));
  EXPECT_EQ(disk->Root(), nullptr);
  // The failed session is destroyed before the image is changed and mounted again.
  disk.reset();

  // A root chain that loops back on itself is refused before anything is written.
  image_.SetFatEntry(image_.Layout().rootCluster, image_.Layout().rootCluster, 0);
  script_ = std::make_shared<DeviceScript>();
  pane_.Clear();
  disk = NewDisk();
  EXPECT_FALSE(disk->Mount(image_.Path()));
  EXPECT_NE(pane_.Text().find("Root directory cannot be read: its cluster chain is damaged."),
            std::string::npos);
  EXPECT_TRUE(script_->writeOffsets.empty());
}

TEST_F(BootSectorTest, MountFailsWithoutAHandle) {
  auto disk = NewDisk();
  EXPECT_FALSE(disk->Mount(dir_.File("missing.img")));
  EXPECT_EQ(disk->Table(), nullptr);
}

TEST_F(BootSectorTest, ClustersAreAddressedFromTheFirstDataSector) {
  ASSERT_TRUE(image_.Make(FatImageOptions::Clustered(2, 70000)));
  ASSERT_TRUE(image_.AddFile("::/DATA.BIN", std::string(1024, 'd')));
  ImageLayout layout = image_.Layout();
  // Slot 0 of the root holds the label, so slot 1 is DATA.BIN. With two sectors per cluster its
  // 1024 bytes fill one cluster exactly.
  uint32_t cluster = FatImage::SlotCluster(image_.RootSlots()[1]);
  ASSERT_GE(cluster, 3u);

  auto disk = NewDisk();
  ASSERT_TRUE(disk->Mount(image_.Path()));
  EXPECT_EQ(disk->ReadCluster(cluster), std::vector<uint8_t>(1024, 'd'));
  EXPECT_EQ(disk->ReadCluster(layout.rootCluster),
            image_.ReadAt(layout.ClusterOffset(layout.rootCluster), layout.ClusterBytes()));
  std::vector<uint8_t> fresh(1024, 'e');
  EXPECT_EQ(disk->WriteCluster(cluster, fresh), 0);
  disk->Close();
  EXPECT_EQ(image_.Type("::/DATA.BIN"), std::string(1024, 'e'));
}

TEST_F(BootSectorTest, ClustersOutsideTheDataAreaAndShortListsAreRefused) {
  ASSERT_TRUE(image_.Make());
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Mount(image_.Path()));
  // The count is taken after the mount, so a refused cluster that still reached the device would
  // show as an extra read.
  size_t reads = script_->TraceOf("Read").size();
  uint32_t last = disk->Boot().dataClusterCount + 1;
  EXPECT_TRUE(disk->ReadCluster(0).empty());
  EXPECT_TRUE(disk->ReadCluster(1).empty());
  EXPECT_TRUE(disk->ReadCluster(last + 1).empty());
  EXPECT_EQ(script_->TraceOf("Read").size(), reads);
  EXPECT_EQ(disk->ReadCluster(last).size(), 512u);

  pane_.Clear();
  EXPECT_EQ(disk->WriteCluster(1, std::vector<uint8_t>(512)), 2);
  // 100 bytes do not fill a sector, so the write is refused with EINVAL (0x16) before anything
  // reaches the device. Cluster 1 gives the same result but leaves no text in the pane.
  EXPECT_EQ(disk->WriteCluster(3, std::vector<uint8_t>(100)), 2);
  EXPECT_TRUE(script_->writeOffsets.empty());
  // Cluster 3 is the second data cluster, and a cluster is one sector here, hence the offset of 1.
  uint32_t sector3 = disk->Boot().firstDataSector + 1;
  EXPECT_EQ(pane_.Text(), "\nPC_write_sectors: Write failed at sector: " + std::to_string(sector3) +
                              " count:1 length:0: 0x00000016 \n");
}

}  // namespace
}  // namespace tk6200::test
