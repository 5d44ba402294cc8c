// The card list over a made-up sysfs and /dev.
#include <gtest/gtest.h>

#include "card/CardList.h"
#include "core/platform/linux/FakeSysfs.h"

namespace tk6200 {
namespace {

using test::FakeSysfsTest;

TEST_F(FakeSysfsTest, ListedCardsShowWhatIsOnThemAndSortWithTheImages) {
  if (!test::HaveTool("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
  // The partition nodes are images here, so that the probe finds something.
  ASSERT_TRUE(test::MakeFatImage(dev_ + "/sdb1", 40u << 20, 32, "KORVANEL"));
  ASSERT_TRUE(test::MakeFatImage(dev_ + "/sda1", 40u << 20, 32, "FIXED"));
  test::MakeEmptyImage(dev_ + "/sdb2", 1 << 20);
  std::string image = dir_.File("card.img");
  ASSERT_TRUE(test::MakeFatImage(image, 40u << 20, 32, "IMAGE"));

  std::vector<std::string> texts;
  for (const auto& item : ListCards({image}, Roots())) texts.push_back(item.Text());
  EXPECT_EQ(texts, (std::vector<std::string>{
                       image + " IMAGE FAT32",
                       dev_ + "/sdb  ",  // no node: like a drive without a medium
                       dev_ + "/sdb1 KORVANEL FAT32",
                       dev_ + "/sdb2  ",
                       dev_ + "/sdc  ",
                   }));
}

TEST_F(FakeSysfsTest, NoSysfsGivesOnlyTheImages) {
  SystemRoots roots{dir_.File("nothing"), dev_, ""};
  EXPECT_TRUE(RemovableCardPaths(roots).empty());
  auto items = ListCards({dir_.File("x.img")}, roots);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].root, dir_.File("x.img"));
}

}  // namespace
}  // namespace tk6200
