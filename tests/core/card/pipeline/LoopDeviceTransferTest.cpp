/*
 * Transfers a profile through a loop device instead of the plain image file, then inspects the
 * image behind it. The test is skipped where no loop device can be had, and goes on without the
 * mount check where mounting fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PipelineTestBase.h"
#include "ui/CardJobs.h"
#include "core/platform/PlatformTestSupport.h"

namespace tk6200::test {
namespace {

using LoopDeviceTransferTest = PipelineTest;

// "Transfer file" on a real block device: a loop device over an image, mounted the way a
// desktop mounts a card that is put in.
TEST_F(LoopDeviceTransferTest, TransferFileEndToEnd) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/OLD.WAV", std::string(4000, 'w')));
  LoopDevice loop(image_.Path());
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device on this machine";
  std::string mountPoint = dir_.File("mnt");
  std::filesystem::create_directory(mountPoint);
  const bool mounted = loop.Mount("vfat", mountPoint);

  // Zero bytes between the two names show that the copy does not stop at the first one.
  std::string collection(64, '\0');
  collection.replace(0, 5, "Night");
  collection.replace(32, 4, "Bats");
  ui_.files = {HostFile("night.kvprof", collection)};
  ui_.answers = {MsgResult::kYes};

  EXPECT_TRUE(ui::TransferProfile(Choice(loop.Path()), Chosen(), &pane_, ui_)) << Pane();
  EXPECT_EQ(ui_.Texts().back(), "Please remove disk/memory card!");
  // The job has to unmount the card itself, as the test never does before looking.
  if (mounted) {
    std::string mounts = ReadText("/proc/self/mounts");
    EXPECT_EQ(mounts.find(mountPoint), std::string::npos) << "the card is still mounted";
  }
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), collection);
  auto slots = image_.RootSlots();
  // Slot 0 is the label and slot 1 the profile, whose data starts right behind the root's cluster
  // 2.
  EXPECT_EQ(FatImage::SlotCluster(slots[1]), 3u);
  auto fsck = image_.Fsck();
  EXPECT_TRUE(fsck.Clean()) << fsck.output;
}

}  // namespace
}  // namespace tk6200::test
