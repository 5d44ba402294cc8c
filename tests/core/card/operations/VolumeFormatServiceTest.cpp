/*
 * Checks the quick FAT32 format, the volume query and the label helpers on image files in a
 * temporary directory. A test makes a sparse file, often gives it an older file system first,
 * formats or queries it, and then compares the result with fsck and mtools or with bytes read
 * straight from the image. The report a format returns is also held against the boot sector it
 * wrote, so neither is taken on its word. Refused formats have to leave their volume as it was.
 * The label table at the end needs no image and runs without the FAT tools.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "card/fat/VolumeLayout.h"
#include "card/operations/VolumeFormatService.h"
#include "support/AllocatedBytes.h"
#include "support/FatImage.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using namespace tk6200::test;

// Both units are 64 bits wide, so products such as 32 * kGiB do not overflow.
constexpr uint64_t kMiB = 1024ull * 1024;
constexpr uint64_t kGiB = 1024 * kMiB;

// Gives every test its own temporary directory and two readers of mtools output, so that label and
// cluster size are confirmed by a program other than the formatter.
class FormatService : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the tests can assume the tools are there.
  void SetUp() override {
    if (!FatToolsAvailable()) GTEST_SKIP() << "dosfstools or mtools missing";
  }
  // The label mdir reports ("" for none).
  std::string MdirLabel(const std::string& image) {
    std::string out = Mtools("mdir", image, "::");
    // mdir prints this text only for a volume with a label; without one the search fails and the
    // result is empty. The blanks that fill the label up are cut off afterwards.
    const std::string marker = " Volume in drive : is ";
    auto at = out.find(marker);
    if (at == std::string::npos) return "";
    auto end = out.find('\n', at);
    std::string label = out.substr(at + marker.size(), end - at - marker.size());
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
  }
  // Returns 0 when the line is missing. No volume has that cluster size, so a comparison with a
  // real one fails. The 14 is the length of the text searched for, and stoul stops at the first
  // character that is not a digit.
  uint32_t MinfoClusterSectors(const std::string& image) {
    std::string out = Mtools("minfo", image, "");
    auto at = out.find("cluster size: ");
    if (at == std::string::npos) return 0;
    return static_cast<uint32_t>(std::stoul(out.substr(at + 14)));
  }
  // GoogleTest builds a new fixture for each test, so equal file names in different tests do not
  // collide.
  TempDir dir;
};

TEST_F(FormatService, SparseImagesOfSeveralSizesComeOutCleanWithTheTableClusterSize) {
  struct Case {
    uint64_t bytes;
    uint32_t clusterBytes;
  };
  for (const Case& c : {Case{40 * kMiB, 512}, Case{64 * kMiB, 512}, Case{100 * kMiB, 1024},
                        Case{300 * kMiB, 4096}}) {
    SCOPED_TRACE(c.bytes);
    std::string image = dir.File("card" + std::to_string(c.bytes) + ".img");
    MakeSparseFile(image, c.bytes);
    // The empty request stands for the defaults; the label check below shows that these include
    // KORVANEL as the name.
    FormatReport report = QuickFormatFat32(image, {});
    ASSERT_EQ(report.returnValue, kFormatSuccess) << FormatReturnText(report.returnValue);
    EXPECT_EQ(report.layout.ClusterBytes(), c.clusterBytes);
    EXPECT_EQ(FsckProblems(image), "");
    // minfo counts in sectors, so a cluster of 4096 bytes has to read as 8.
    EXPECT_EQ(MinfoClusterSectors(image), c.clusterBytes / 512);
    EXPECT_EQ(MdirLabel(image), "KORVANEL");
    // The size is kept exactly.
    EXPECT_EQ(std::filesystem::file_size(image), c.bytes);
    ImageLayout g = ReadImageLayout(image);
    // A volume of 40 MiB has 41943040 / 512 = 81920 sectors, and the boot sector must claim every
    // one of them.
    EXPECT_EQ(g.totalSectors, c.bytes / 512);
    EXPECT_EQ(g.dataClusters, report.layout.clusterCount);
  }
}

// Reads the structures at their fixed FAT32 offsets, so a mistake that fsck and mtools tolerate
// still fails.
TEST_F(FormatService, BootSectorFsInfoBackupsAndFatFollowTheLayout) {
  std::string image = dir.File("card.img");
  MakeSparseFile(image, 100 * kMiB);
  ASSERT_EQ(QuickFormatFat32(image, {}).returnValue, kFormatSuccess);
  ImageLayout g = ReadImageLayout(image);
  auto boot = ReadImage(image, 0, 512);
  EXPECT_EQ(g.bytesPerSector, 512u);
  EXPECT_EQ(g.reservedSectors, 32u);
  EXPECT_EQ(g.numFats, 2u);
  EXPECT_EQ(g.rootCluster, 2u);
  EXPECT_EQ(g.fsInfoSector, 1u);
  // Offset 21 is the media byte, 0xF8 for a fixed disk. The 0x29 at offset 66 says that serial,
  // label and type text follow; the label stands at 71 and the type at 82.
  EXPECT_EQ(boot[21], 0xF8);
  EXPECT_EQ(boot[66], 0x29);
  EXPECT_EQ(std::string(boot.begin() + 82, boot.begin() + 90), "FAT32   ");
  EXPECT_EQ(std::string(boot.begin() + 71, boot.begin() + 82), "KORVANEL   ");
  EXPECT_EQ(boot[510], 0x55);
  EXPECT_EQ(boot[511], 0xAA);
  EXPECT_EQ(ReadImage(image, 6 * 512, 512), boot);  // backup boot sector
  // FSInfo is in sector 1, and its backup follows the backup boot sector at 6 + 1 = 7. Both copies
  // must carry the same signatures, free count and hint.
  for (uint64_t sector : {1, 7}) {
    SCOPED_TRACE(sector);
    EXPECT_EQ(ReadLe32(image, sector * 512), 0x41615252u);
    EXPECT_EQ(ReadLe32(image, sector * 512 + 484), 0x61417272u);
    // On a fresh volume the root directory takes one cluster, number 2. That leaves one less than
    // the total free and makes 3 the next free cluster.
    EXPECT_EQ(ReadLe32(image, sector * 512 + 488), g.dataClusters - 1);
    EXPECT_EQ(ReadLe32(image, sector * 512 + 492), 3u);
    EXPECT_EQ(ReadLe32(image, sector * 512 + 508), 0xAA550000u);
  }
  for (uint32_t copy = 0; copy < 2; ++copy) {
    // Entry 0 repeats the media byte in its lowest eight bits, and entry 1 is reserved. Entry 2 is
    // the end mark of the root directory, a chain of a single cluster.
    EXPECT_EQ(ReadLe32(image, g.FatOffset(copy)), 0x0FFFFFF8u);
    EXPECT_EQ(ReadLe32(image, g.FatOffset(copy) + 4), 0x0FFFFFFFu);
    EXPECT_EQ(ReadLe32(image, g.FatOffset(copy) + 8), 0x0FFFFFFFu);
  }
  auto root = ReadImage(image, g.ClusterOffset(2), g.ClusterBytes());
  EXPECT_EQ(std::string(root.begin(), root.begin() + 11), "KORVANEL   ");
  // Attribute 0x08 makes the first slot the volume label instead of a file.
  EXPECT_EQ(root[11], 0x08);
  // The label takes the first 32 bytes. The rest of the cluster must be zero, since leftover bytes
  // would turn up as files. ASSERT stops at the first bad byte, which avoids thousands of
  // failures.
  for (size_t i = 32; i < root.size(); ++i) ASSERT_EQ(root[i], 0) << "root byte " << i;
}

TEST_F(FormatService, FormattingAFullCardLeavesOnlyTheLabelAndAFreshSerial) {
  std::string image = dir.File("card.img");
  MakeSparseFile(image, 64 * kMiB);
  ASSERT_EQ(MakeFat(image, "-F 32 -n OLDCARD"), 0);
  std::string payload = dir.File("payload.bin");
  WriteText(payload, std::string(300000, 'x'));
  ASSERT_EQ(Mcopy(image, payload, "DATA.BIN"), 0);
  ASSERT_EQ(RunCommand("MTOOLS_SKIP_CHECK=1 mmd -i " + ShellQuote(image) + " ::FOLDER"), 0);
  // Offset 67 holds the volume serial of a FAT32 boot sector. It is read before the format so that
  // the new one can be compared with it.
  uint32_t oldSerial = ReadLe32(image, 67);

  FormatRequest request;
  // Given in lower case on purpose: the label is stored in upper case, as the check for OLDCARD
  // shows.
  request.label = "oldcard";
  ASSERT_EQ(QuickFormatFat32(image, request).returnValue, kFormatSuccess);
  EXPECT_EQ(FsckProblems(image), "");
  std::string listing = Mtools("mdir", image, "::");
  EXPECT_EQ(listing.find("DATA"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("FOLDER"), std::string::npos) << listing;
  EXPECT_EQ(MdirLabel(image), "OLDCARD");
  EXPECT_NE(ReadLe32(image, 67), oldSerial);
}

TEST_F(FormatService, ThirtyTwoGibibyteSparseImageStaysSparse) {
  std::string image = dir.File("big.img");
  MakeSparseFile(image, 32 * kGiB);
  FormatReport report = QuickFormatFat32(image, {});
  ASSERT_EQ(report.returnValue, kFormatSuccess);
  // With clusters of 16 KiB, 32 GiB comes to about 2 million clusters. At 4 bytes each that makes
  // a FAT of 8 MiB, or 16 MiB for both copies, which is what the 24 MiB limit below allows for.
  EXPECT_EQ(report.layout.ClusterBytes(), 16384u);
  EXPECT_EQ(FsckProblems(image), "");
  EXPECT_EQ(MinfoClusterSectors(image), 32u);
  // Both FATs (8 MiB each) are written whole, the data area not at all.
  EXPECT_LT(FileAllocatedBytes(image), 24 * kMiB);

  // Told the image is all zeros, the format writes only the sectors that hold something.
  std::string fresh = dir.File("fresh.img");
  MakeSparseFile(fresh, 32 * kGiB);
  FormatRequest request;
  // This is a promise by the caller. The format does not write the sectors that would be all zero,
  // so on a volume with old content they would keep it.
  request.volumeIsZeroed = true;
  ASSERT_EQ(QuickFormatFat32(fresh, request).returnValue, kFormatSuccess);
  EXPECT_EQ(FsckProblems(fresh), "");
  // The limit is far below the 8 MiB of a single FAT, so writing out even one copy fails the test.
  EXPECT_LT(FileAllocatedBytes(fresh), 256 * 1024u);
}

TEST_F(FormatService, ProgressRisesToTheReservedAreaFatsAndRootDirectory) {
  struct Case {
    const char* name;
    uint64_t bytes;
    bool zeroed;
    const char* mkfsFirst;  // a used card's layout, or nothing
  };
  // The two cases take different ways through the format: one may leave out zero sectors, the
  // other replaces an existing file system. Both must report progress against the same kind of
  // total.
  for (const Case& c : {Case{"fresh sparse 300 MiB", 300 * kMiB, true, nullptr},
                        Case{"used 2 GiB", 2 * kGiB, false, "-F 32 -n USED"}}) {
    SCOPED_TRACE(c.name);
    std::string image = dir.File("progress.img");
    // Both cases use the same file name, so the image of the first is removed before the second is
    // made.
    std::filesystem::remove(image);
    MakeSparseFile(image, c.bytes);
    if (c.mkfsFirst) {
      ASSERT_EQ(MakeFat(image, c.mkfsFirst), 0);
    }
    std::vector<std::pair<uint64_t, uint64_t>> seen;
    FormatRequest request;
    request.volumeIsZeroed = c.zeroed;
    request.progress = [&seen](uint64_t done, uint64_t total) { seen.emplace_back(done, total); };
    ASSERT_EQ(QuickFormatFat32(image, request).returnValue, kFormatSuccess);
    EXPECT_EQ(FsckProblems(image), "");

    // What the format goes through, from the boot sector it wrote.
    ImageLayout g = ReadImageLayout(image);
    // Reserved sectors, all FAT copies and one cluster for the root directory. With 32 reserved
    // sectors, two FATs of 600 and 8 sectors per cluster, that would be (32 + 1200 + 8) × 512 =
    // 634880 bytes.
    const uint64_t total =
        (uint64_t{g.reservedSectors} + uint64_t{g.numFats} * g.fatSectors + g.sectorsPerCluster) *
        512;
    // More than two calls are required, so a format that reports only its start and end does not
    // pass.
    ASSERT_GT(seen.size(), 2u);
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].second, total);
      if (i > 0) {
        // Strictly rising: a repeated value fails just like a falling one.
        EXPECT_GT(seen[i].first, seen[i - 1].first);
      }
    }
    EXPECT_EQ(seen.back().first, total);
  }
}

// Shows which source wins. A number in the request comes first, then the one in the old boot
// sector, and with neither of them the result is 0.
TEST_F(FormatService, HiddenSectorsAreKeptFromTheOldBootSectorOrTakenFromTheRequest) {
  std::string image = dir.File("card.img");
  MakeSparseFile(image, 100 * kMiB);
  ASSERT_EQ(MakeFat(image, "-F 32 -h 2048"), 0);
  EXPECT_EQ(QueryVolume(image).hiddenSectors, 2048u);
  ASSERT_EQ(QuickFormatFat32(image, {}).returnValue, kFormatSuccess);
  EXPECT_EQ(ReadImageLayout(image).hiddenSectors, 2048u);
  EXPECT_NE(Mtools("minfo", image, "").find("hidden sectors: 2048"), std::string::npos);

  FormatRequest request;
  // The boot sector still says 2048 from the format before, so reading 63 afterwards proves that
  // the request overrides it.
  request.hiddenSectors = 63;
  ASSERT_EQ(QuickFormatFat32(image, request).returnValue, kFormatSuccess);
  EXPECT_EQ(ReadImageLayout(image).hiddenSectors, 63u);

  // No FAT on the volume and no partition behind it: 0.
  std::string blank = dir.File("blank.img");
  MakeSparseFile(blank, 100 * kMiB);
  EXPECT_EQ(QueryVolume(blank).hiddenSectors, 0u);
  ASSERT_EQ(QuickFormatFat32(blank, {}).returnValue, kFormatSuccess);
  EXPECT_EQ(ReadImageLayout(blank).hiddenSectors, 0u);
}

TEST_F(FormatService, QueryReportsTheLabelOfAnyFatVolumeAndNoneForOtherContent) {
  struct Case {
    const char* name;
    const char* mkfsArguments;  // nullptr: no file system at all
    uint64_t bytes;
    const char* label;
  };
  // An unlabelled FAT volume commonly carries the placeholder NO NAME in its boot sector, and the
  // query has to return an empty label for it. FAT12 and FAT16 keep the label at another offset
  // than FAT32, so each of them has a row.
  const Case cases[] = {
      {"fat32 labelled", "-F 32 -n REC01", 64 * kMiB, "REC01"},
      {"fat32 eleven characters", "-F 32 -n ABCDEFGHIJK", 64 * kMiB, "ABCDEFGHIJK"},
      {"fat32 unlabelled", "-F 32", 64 * kMiB, ""},
      {"fat16 labelled", "-F 16 -n OLD16", 16 * kMiB, "OLD16"},
      {"fat12 labelled", "-F 12 -n FLOPPY", 2 * kMiB, "FLOPPY"},
      {"zeros", nullptr, 8 * kMiB, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = dir.File("query.img");
    MakeSparseFile(image, c.bytes);
    if (c.mkfsArguments != nullptr) {
      ASSERT_EQ(MakeFat(image, c.mkfsArguments), 0);
    }
    FormatTarget info = QueryVolume(image);
    // A volume without a file system still counts as found, with its size; only hasFat tells it
    // apart from a formatted one.
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.hasFat, c.mkfsArguments != nullptr);
    EXPECT_EQ(info.label, c.label);
    EXPECT_EQ(info.sizeBytes, c.bytes);
  }
}

TEST_F(FormatService, LabelInTheRootDirectoryWinsOverTheBootSector) {
  std::string image = dir.File("card.img");
  MakeSparseFile(image, 64 * kMiB);
  ASSERT_EQ(MakeFat(image, "-F 32 -n BOOTLBL"), 0);
  ASSERT_EQ(RunCommand("MTOOLS_SKIP_CHECK=1 mlabel -i " + ShellQuote(image) + " ::ROOTLBL"), 0);
  // mlabel writes both places; put the old text back into the boot sector alone.
  {
    std::FILE* f = std::fopen(image.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // Offset 71 is the label field of a FAT32 boot sector, 11 bytes filled up with blanks. After
    // this the two places disagree, and the query has to choose.
    std::fseek(f, 71, SEEK_SET);
    std::fwrite("BOOTLBL    ", 1, 11, f);
    std::fclose(f);
  }
  EXPECT_EQ(QueryVolume(image).label, "ROOTLBL");
}

TEST_F(FormatService, RefusesWhatItCannotFormatWithoutTouchingIt) {
  // Too small for FAT32: a FAT16 card of 32 MiB keeps every byte.
  std::string small = dir.File("small.img");
  MakeSparseFile(small, 32 * kMiB);
  ASSERT_EQ(MakeFat(small, "-F 16 -n SMALL"), 0);
  auto before = ReadImage(small, 0, 32 * kMiB);
  // FAT32 needs at least 65525 clusters. 32 MiB is 65536 sectors, and taking off 32 reserved ones
  // leaves 65504, too few even at one sector per cluster and before the FATs are counted.
  EXPECT_EQ(QuickFormatFat32(small, {}).returnValue, kFormatTooSmall);
  EXPECT_EQ(ReadImage(small, 0, 32 * kMiB), before);

  // Not there at all.
  std::string missing = dir.File("missing.img");
  FormatTarget info = QueryVolume(missing);
  EXPECT_FALSE(info.found);
  EXPECT_EQ(info.error, ENOENT);
  EXPECT_EQ(QuickFormatFat32(missing, {}).returnValue, kFormatNotFound);
  // Neither the query nor the format may create the file it was asked about.
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A folder is no volume.
  EXPECT_FALSE(QueryVolume(dir.Path().string()).found);

  // A label FAT cannot hold.
  std::string image = dir.File("card.img");
  MakeSparseFile(image, 64 * kMiB);
  FormatRequest request;
  // Twelve characters, one more than the field holds. The second label is short enough but
  // contains a character that FAT labels do not allow.
  request.label = "TWELVE CHARS";
  EXPECT_EQ(QuickFormatFat32(image, request).returnValue, kFormatBadLabel);
  request.label = "A*B";
  EXPECT_EQ(QuickFormatFat32(image, request).returnValue, kFormatBadLabel);
  // The image is still fully sparse, so the bad label was found before the first write.
  EXPECT_EQ(FileAllocatedBytes(image), 0u);
}

// LabelField gives the 11 stored bytes, in upper case and filled with blanks, or nothing for a
// label it does not accept. UsableLabel turns any text into a label that LabelField does accept,
// leaving the case of its letters alone.
TEST(FormatLabels, LabelFieldAndUsableLabel) {
  struct Case {
    std::string label;
    std::optional<std::string> field;
    std::string usable;
  };
  // In the last row the leading blanks go before the text is cut to 11 characters; cutting first
  // would leave only ABCDEFGHI. An empty label is valid and gives a blank field, while one made
  // only of blanks is not and is reduced to empty.
  const Case cases[] = {
      {"KORVANEL", "KORVANEL   ", "KORVANEL"},
      {"rec01", "REC01      ", "rec01"},
      {"MY CARD", "MY CARD    ", "MY CARD"},
      {"ABCDEFGHIJK", "ABCDEFGHIJK", "ABCDEFGHIJK"},
      {"ABCDEFGHIJKL", std::nullopt, "ABCDEFGHIJK"},
      {"A.B", std::nullopt, "A_B"},
      {"A?B*C", std::nullopt, "A_B_C"},
      {"TAB\tX", std::nullopt, "TAB_X"},
      {"CAF\xC9", std::nullopt, "CAF_"},  // no byte beyond ASCII
      {"DEL\x7F", std::nullopt, "DEL_"},
      {"\xE5OLD", std::nullopt, "_OLD"},
      {"", "           ", ""},
      {"  LEAD", std::nullopt, "LEAD"},  // a leading blank makes the label invalid
      {"   ", std::nullopt, ""},
      {"  ABCDEFGHIJKL", std::nullopt, "ABCDEFGHIJK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(LabelField(c.label), c.field);
    EXPECT_EQ(UsableLabel(c.label), c.usable);
    // Ties the two functions together: whatever UsableLabel returns must be accepted by
    // LabelField, for good and bad input alike.
    EXPECT_TRUE(LabelField(UsableLabel(c.label)).has_value());
  }
}

}  // namespace
}  // namespace tk6200
