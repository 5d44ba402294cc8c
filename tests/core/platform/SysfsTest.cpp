// The removable drives and the eject's disk lookup over a made-up sysfs and /dev.
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>

#include "PlatformTestSupport.h"
#include "core/platform/linux/FakeSysfs.h"
#include "platform/CardTargetPolicy.h"
#include "platform/DeviceEject.h"
#include "platform/LinuxBlockDevice.h"
#include "platform/RemovableCardPaths.h"

namespace tk6200 {
namespace {

using test::FakeSysfsTest;

TEST_F(FakeSysfsTest, RemovableDisksAndTheirPartitionsOnly) {
  EXPECT_EQ(RemovableCardPaths(Roots()), (std::vector<std::string>{dev_ + "/sdb", dev_ + "/sdb1",
                                                                   dev_ + "/sdb2", dev_ + "/sdc"}));
}

TEST_F(FakeSysfsTest, PartitionsLeadToTheirWholeDisk) {
  struct Case {
    unsigned major, minor;
    std::string disk;
  };
  for (const Case& c : std::vector<Case>{{8, 17, "sdb"},
                                         {8, 18, "sdb"},
                                         {8, 16, "sdb"},
                                         {8, 32, "sdc"},
                                         {179, 1, "mmcblk0"},
                                         {259, 0, "loop0"},
                                         {8, 99, ""}}) {
    SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor));
    EXPECT_EQ(WholeDiskName(::makedev(c.major, c.minor), Roots()), c.disk);
  }
}

TEST_F(FakeSysfsTest, EjectGoesToTheWholeDiskAndSparesLoopDevices) {
  // A regular file where the disk node should be: the eject requests reach it and fail,
  // which must come back as an error, not as success.
  test::WriteText(dev_ + "/sdb", "");
  int rc = EjectWholeDisk(::makedev(8, 17), Roots());
  EXPECT_NE(rc, 0);
  EXPECT_EQ(EjectWholeDisk(::makedev(8, 32), Roots()), ENOENT);  // no node for sdc
  EXPECT_EQ(EjectWholeDisk(::makedev(8, 99), Roots()), ENODEV);  // unknown to sysfs
  EXPECT_EQ(EjectWholeDisk(::makedev(7, 0), Roots()), 0);        // loop device
  EXPECT_EQ(EjectWholeDisk(::makedev(259, 0), Roots()), 0);      // partition of one
}

TEST_F(FakeSysfsTest, OnlyRemovableLoopAndUnusedDevicesMayBeCards) {
  // The system lives on sda1 (/) and, on a removable stick, sdb1 (/boot).
  SystemRoots roots = Roots();
  roots.mountInfo = dir_.File("mountinfo");
  roots.swaps = dir_.File("swaps");
  test::WriteText(roots.mountInfo,
                  "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                  "23 22 8:17 / /boot rw shared:2 - vfat /dev/sdb1 rw\n"
                  "24 22 8:32 / /media/card rw shared:3 - vfat /dev/sdc rw\n"
                  "25 22 0:5 / /usr rw - tmpfs tmpfs rw\n");
  test::WriteText(roots.swaps, "Filename\tType\tSize\tUsed\tPriority\n");
  struct Case {
    unsigned major, minor;
    bool allowed;
    const char* why;
  };
  for (const Case& c : std::vector<Case>{
           {8, 0, false, "system's file system /"},       // the disk holding /
           {8, 1, false, "system's file system /"},       // / itself
           {8, 2, false, "not a removable disk"},         // a spare partition of it
           {8, 16, false, "system's file system /boot"},  // removable, but holds /boot
           {8, 17, false, "system's file system /boot"},
           {8, 18, true, ""},  // its other partition
           {8, 32, true, ""},  // a mounted card: unmounted later
           {179, 1, false, "not a removable disk"},
           {7, 0, true, ""},
           {259, 0, true, ""},                      // partition of a loop device
           {8, 99, false, "not a removable disk"},  // unknown to sysfs
       }) {
    SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor));
    auto refusal = RefuseBlockDevice("/dev/x", ::makedev(c.major, c.minor), roots);
    EXPECT_EQ(!refusal.has_value(), c.allowed);
    if (refusal) {
      EXPECT_NE(refusal->find(c.why), std::string::npos) << *refusal;
      EXPECT_EQ(refusal->rfind("/dev/x ", 0), 0u) << *refusal;
    }
  }
}

TEST_F(FakeSysfsTest, SwapPartitionIsNeverACard) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  std::string node = dir_.File("swapnode");
  if (::mknod(node.c_str(), S_IFBLK | 0600, ::makedev(8, 18)) != 0)
    GTEST_SKIP() << "no device nodes here";
  SystemRoots roots = Roots();
  roots.mountInfo = dir_.File("none");
  roots.swaps = dir_.File("swaps");
  test::WriteText(roots.swaps,
                  "Filename\tType\tSize\tUsed\tPriority\n" + node + "  partition\t1000\t0\t-2\n");
  auto refusal = RefuseBlockDevice("/dev/sdb2", ::makedev(8, 18), roots);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_NE(refusal->find("swap"), std::string::npos);
  EXPECT_TRUE(RefuseBlockDevice("/dev/sdb", ::makedev(8, 16), roots).has_value());
  EXPECT_FALSE(RefuseBlockDevice("/dev/sdb1", ::makedev(8, 17), roots).has_value());
}

TEST(CardTargetTest, ImagesPassOtherFilesAreRefused) {
  test::TempDir dir;
  std::string image = dir.File("card.img");
  test::WriteText(image, "");
  EXPECT_FALSE(RefuseCardTarget(image).has_value());
  EXPECT_FALSE(RefuseCardTarget(dir.File("missing.img")).has_value());  // the open says why
  std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.Path().string(), std::string("/dev/null")}) {
    auto refusal = RefuseCardTarget(path);
    ASSERT_TRUE(refusal.has_value()) << path;
    EXPECT_NE(refusal->find("neither a card image file nor a block device"), std::string::npos);
  }
}

}  // namespace
}  // namespace tk6200
