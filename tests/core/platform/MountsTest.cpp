/*
 * Checks how mount table text becomes entries, how a device number selects among them, and which
 * errno an unmount gives back. The parser gets its text directly. The lookup and unmount tests
 * write a mountinfo file into a temporary folder and pass its path through SystemRoots, so the
 * machine's own mounts play no part. The last test hands over plain paths instead of device
 * numbers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "PlatformTestSupport.h"
#include "platform/Mounts.h"
#include "platform/OpenCardDevice.h"

namespace tk6200 {
namespace {

TEST(MountInfoTest, ParsesDeviceNumbersMountPointsAndSources) {
  const char* text =
      "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
      "45 27 8:17 / /media/user/MY\\040CARD rw,relatime shared:5 master:2 - vfat /dev/sdb1 rw\n"
      "46 27 8:17 / /tmp/back\\134slash\\011tab rw - vfat /dev/sdb1 rw\n"
      "47 27 0:44 / /mnt/btrfs rw - btrfs /dev/sdc1 rw\n"
      "garbage line\n"
      "48 27 x:y / /bad rw - vfat /dev/sdz rw\n"
      "\n"
      "49 27 259:3 / /no/dash rw\n";
  // Five of the eight lines survive: the garbage line, the one numbered x:y and the empty one are
  // dropped without ending the parse. Octal escapes are decoded, so \040 becomes a space, \134 a
  // backslash and \011 a tab.
  auto entries = ParseMountInfo(text);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].major, 98u);
  EXPECT_EQ(entries[0].source, "/dev/root");
  EXPECT_EQ(entries[1].major, 8u);
  EXPECT_EQ(entries[1].minor, 17u);
  EXPECT_EQ(entries[1].mountPoint, "/media/user/MY CARD");
  EXPECT_EQ(entries[1].source, "/dev/sdb1");
  EXPECT_EQ(entries[2].mountPoint, "/tmp/back\\slash\ttab");
  EXPECT_EQ(entries[3].source, "/dev/sdc1");
  EXPECT_EQ(entries[4].mountPoint, "/no/dash");
  // A line without the dash keeps its number and mount point and just has no source.
  EXPECT_EQ(entries[4].source, "");
}

TEST(MountInfoTest, MountsMatchByNumberOrBySourceNode) {
  test::TempDir dir;
  // A block node of our own stands for a device whose file system reports another
  // number (as btrfs does).
  std::string node = dir.File("blk");
  const dev_t device = ::makedev(250, 77);
  // Making a node needs privileges; without it the third entry has nothing to match by, and one
  // mount is expected instead of two.
  bool haveNode = ::mknod(node.c_str(), S_IFBLK | 0600, device) == 0;
  std::string info =
      "1 0 250:77 / /first rw - vfat /dev/whatever rw\n"
      "2 0 8:1 / /other rw - ext4 /dev/sda1 rw\n"
      "3 0 0:99 / /by\\040source rw - btrfs " +
      node + " rw\n";
  std::string infoPath = dir.File("mountinfo");
  test::WriteText(infoPath, info);
  SystemRoots roots{"", "", infoPath};
  auto mounts = MountsOfDevice(device, roots);
  ASSERT_EQ(mounts.size(), haveNode ? 2u : 1u);
  EXPECT_EQ(mounts[0].mountPoint, "/first");
  if (haveNode) {
    EXPECT_EQ(mounts[1].mountPoint, "/by source");
  }
  EXPECT_TRUE(MountsOfDevice(::makedev(250, 78), roots).empty());
}

TEST(MountInfoTest, UnmountFailureIsReportedAsErrno) {
  test::TempDir dir;
  // Listed as mounted, but the folder is no mount point: the kernel refuses.
  std::string infoPath = dir.File("mountinfo");
  test::WriteText(infoPath, "1 0 250:77 / " + dir.Path().string() + " rw - vfat x rw\n");
  int rc = UnmountDevice(::makedev(250, 77), SystemRoots{"", "", infoPath});
  EXPECT_TRUE(rc == EINVAL || rc == EPERM) << rc;  // EPERM without the right to unmount
  // No entry carries 250:78, so there is nothing to unmount, and that counts as success.
  EXPECT_EQ(UnmountDevice(::makedev(250, 78), SystemRoots{"", "", infoPath}), 0);
}

TEST(MountInfoTest, UnmountIfMountedLeavesFilesAlone) {
  test::TempDir dir;
  std::string image = dir.File("card.img");
  test::WriteBytes(image, std::vector<uint8_t>(512, 0));
  EXPECT_EQ(UnmountIfMounted(image), 0);
  EXPECT_EQ(UnmountIfMounted("/dev/null"), 0);
  EXPECT_EQ(UnmountIfMounted(dir.File("missing")), ENOENT);
}

}  // namespace
}  // namespace tk6200
