#include <gtest/gtest.h>

#include "card/fat/VolumeLayout.h"

namespace tk6200::fat {
namespace {

constexpr uint64_t kMiB = 1024ull * 1024;
constexpr uint64_t kGiB = 1024 * kMiB;

uint32_t Sectors(uint64_t bytes) {
  return static_cast<uint32_t>(bytes / kSectorBytes);
}

struct TableCase {
  uint64_t bytes;
  uint32_t tableCluster;   // what the table says
  uint32_t chosenCluster;  // what the format uses (smaller where the table's is too coarse)
};

// Each step of the table at its edge and one sector past it.
const TableCase kTableCases[] = {
    {40 * kMiB, 512, 512},           {64 * kMiB, 512, 512},
    {64 * kMiB + 512, 1024, 512},  // 1 KiB clusters would be fewer than 65525
    {100 * kMiB, 1024, 1024},        {128 * kMiB, 1024, 1024},
    {128 * kMiB + 512, 2048, 1024},  {200 * kMiB, 2048, 2048},
    {256 * kMiB, 2048, 2048},        {256 * kMiB + 512, 4096, 2048},
    {300 * kMiB, 4096, 4096},        {8 * kGiB, 4096, 4096},
    {8 * kGiB + 512, 8192, 8192},    {16 * kGiB, 8192, 8192},
    {16 * kGiB + 512, 16384, 16384}, {32 * kGiB, 16384, 16384},
    {32 * kGiB + 512, 32768, 32768}, {128 * kGiB, 32768, 32768},
};

TEST(VolumeLayout, ClusterSizeFollowsTheTableAndFallsBackWhereTooFewClusters) {
  for (const auto& c : kTableCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(TableClusterBytes(c.bytes), c.tableCluster);
    auto layout = ChooseFat32Layout(Sectors(c.bytes));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->ClusterBytes(), c.chosenCluster);
    EXPECT_GE(layout->clusterCount, kMinFat32Clusters);
  }
}

TEST(VolumeLayout, FatIsTheSmallestThatCoversEveryClusterAndDataFillsTheVolume) {
  for (const auto& c : kTableCases) {
    SCOPED_TRACE(c.bytes);
    auto layout = ChooseFat32Layout(Sectors(c.bytes));
    ASSERT_TRUE(layout.has_value());
    const uint64_t entriesPerSector = kSectorBytes / 4;
    EXPECT_GE(uint64_t{layout->fatSectors} * entriesPerSector, uint64_t{layout->clusterCount} + 2);
    // One sector less would leave room for more clusters than it could hold.
    uint64_t smallerFat = layout->fatSectors - 1;
    uint64_t clustersThen =
        (layout->totalSectors - layout->reservedSectors - layout->fatCount * smallerFat) /
        layout->sectorsPerCluster;
    EXPECT_LT(smallerFat * entriesPerSector, clustersThen + 2);
    EXPECT_EQ(layout->reservedSectors, 32u);
    EXPECT_EQ(layout->fatCount, 2u);
    uint64_t used = uint64_t{layout->FirstDataSector()} +
                    uint64_t{layout->clusterCount} * layout->sectorsPerCluster;
    EXPECT_LE(used, layout->totalSectors);
    EXPECT_LT(layout->totalSectors - used, layout->sectorsPerCluster);
  }
}

TEST(VolumeLayout, VolumesTooSmallForFat32HaveNoLayout) {
  // 65525 clusters of 512 bytes need a little over 32 MiB with reserved area and FATs.
  uint32_t smallest = 0;
  for (uint32_t sectors = 65525 + 32; sectors < 70000; ++sectors) {
    if (ChooseFat32Layout(sectors)) {
      smallest = sectors;
      break;
    }
  }
  ASSERT_NE(smallest, 0u);
  auto layout = ChooseFat32Layout(smallest);
  EXPECT_EQ(layout->clusterCount, kMinFat32Clusters);
  EXPECT_FALSE(ChooseFat32Layout(smallest - 1).has_value());
  EXPECT_FALSE(ChooseFat32Layout(Sectors(32 * kMiB)).has_value());
  EXPECT_FALSE(ChooseFat32Layout(0).has_value());
  EXPECT_FALSE(ChooseFat32Layout(40).has_value());
}

TEST(VolumeLayout, LayoutWithClusterRefusesTooFewClusters) {
  EXPECT_FALSE(LayoutWithCluster(Sectors(256 * kMiB + 512), 8).has_value());
  EXPECT_TRUE(LayoutWithCluster(Sectors(256 * kMiB + 512), 4).has_value());
}

}  // namespace
}  // namespace tk6200::fat
