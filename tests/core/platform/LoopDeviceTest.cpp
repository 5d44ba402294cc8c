// A real block device: a loop device over an image of our own. Needs root and losetup;
// skipped elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PlatformTestSupport.h"
#include "platform/LinuxBlockDevice.h"
#include "platform/Mounts.h"
#include "platform/OpenCardDevice.h"
#include "platform/SystemVolumeProbe.h"

namespace tk6200 {
namespace {

using test::PatternBytes;
using test::ReadBytes;
using test::Slice;

constexpr size_t kSector = 512;

// Buffers at a chosen distance from page alignment.
class OffsetBuffer {
 public:
  OffsetBuffer(size_t size, size_t misalign) : storage_(size + 4096 + misalign) {
    auto base = reinterpret_cast<uintptr_t>(storage_.data());
    data_ = storage_.data() + ((4096 - base % 4096) % 4096) + misalign;
  }
  uint8_t* data() { return data_; }

 private:
  std::vector<uint8_t> storage_;
  uint8_t* data_;
};

class LoopDeviceTest : public ::testing::Test {
 protected:
  std::unique_ptr<LinuxBlockDevice> OpenLoop(const std::string& path, bool readWrite) {
    OpenResult r = OpenCardDevice(path, readWrite);
    EXPECT_EQ(r.error, 0);
    auto* block = dynamic_cast<LinuxBlockDevice*>(r.device.get());
    EXPECT_NE(block, nullptr) << "a block device must open as LinuxBlockDevice";
    if (block == nullptr) return nullptr;
    r.device.release();
    return std::unique_ptr<LinuxBlockDevice>(block);
  }

  static void WriteAt(BlockDevice& d, uint64_t offset, const uint8_t* data, size_t length) {
    size_t done = 0;
    ASSERT_EQ(d.Seek(static_cast<int64_t>(offset)), 0);
    ASSERT_EQ(d.Write(data, length, &done), 0);
    ASSERT_EQ(done, length);
  }
  static std::vector<uint8_t> ReadAt(BlockDevice& d, uint64_t offset, size_t length,
                                     size_t misalign) {
    OffsetBuffer buffer(length, misalign);
    size_t done = 0;
    EXPECT_EQ(d.Seek(static_cast<int64_t>(offset)), 0);
    EXPECT_EQ(d.Read(buffer.data(), length, &done), 0);
    EXPECT_EQ(done, length);
    return std::vector<uint8_t>(buffer.data(), buffer.data() + length);
  }

  test::TempDir dir_;
  std::string image_ = dir_.File("card.img");
};

TEST_F(LoopDeviceTest, LockedUnbufferedSectorTransfersReachTheImage) {
  auto content = PatternBytes(4 << 20, 11);
  test::WriteBytes(image_, content);
  test::LoopDevice loop(image_);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device on this machine";

  auto device = OpenLoop(loop.Path(), true);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->DirectIo());
  EXPECT_EQ(device->Size(), content.size());
  EXPECT_EQ(device->Lock(), 0);
  auto other = OpenLoop(loop.Path(), true);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->Lock(), EBUSY);  // held by the first
  other->Close();

  // Aligned and misaligned caller buffers, single sectors and runs of them.
  struct Case {
    uint64_t sector;
    size_t count;
    size_t misalign;
  };
  const std::vector<Case> cases = {
      {0, 1, 0}, {7, 3, 1}, {2048, 8, 0}, {4000, 5, 256}, {8191, 1, 3}};
  uint32_t seed = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sector);
    auto data = PatternBytes(c.count * kSector, ++seed);
    OffsetBuffer buffer(data.size(), c.misalign);
    std::copy(data.begin(), data.end(), buffer.data());
    WriteAt(*device, c.sector * kSector, buffer.data(), data.size());
    std::copy(data.begin(), data.end(), content.begin() + c.sector * kSector);
    EXPECT_EQ(ReadAt(*device, c.sector * kSector, data.size(), (c.misalign + 5) % 512), data);
  }
  // A transfer that needs more than one trip through the bounce buffer.
  auto large = PatternBytes((2 << 20) + 3 * kSector, 77);
  OffsetBuffer largeBuffer(large.size(), 1);
  std::copy(large.begin(), large.end(), largeBuffer.data());
  WriteAt(*device, 100 * kSector, largeBuffer.data(), large.size());
  std::copy(large.begin(), large.end(), content.begin() + 100 * kSector);
  EXPECT_EQ(ReadAt(*device, 100 * kSector, large.size(), 7), large);

  // Past the end nothing is written; a read across the end tells how far it got.
  std::vector<uint8_t> sector(2 * kSector, 0xAB);
  size_t done = 1;
  ASSERT_EQ(device->Seek(static_cast<int64_t>(content.size() - kSector)), 0);
  EXPECT_EQ(device->Write(sector.data(), sector.size(), &done), ENOSPC);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(device->Seek(static_cast<int64_t>(content.size() - kSector)), 0);
  EXPECT_NE(device->Read(sector.data(), sector.size(), &done), 0);
  EXPECT_EQ(done, kSector);

  EXPECT_EQ(device->Flush(), 0);
  EXPECT_EQ(device->Unlock(), 0);
  EXPECT_TRUE(device->Close());
  EXPECT_EQ(ReadBytes(image_), content);
}

TEST_F(LoopDeviceTest, SectorsSmallerThanTheDeviceBlockKeepTheirNeighbours) {
  auto content = PatternBytes(1 << 20, 21);
  test::WriteBytes(image_, content);
  test::LoopDevice loop(image_, "-b 4096");
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device with 4096-byte blocks";
  auto device = OpenLoop(loop.Path(), true);
  ASSERT_NE(device, nullptr);
  if (device->LogicalBlockSize() != 4096) GTEST_SKIP() << "block size not taken";

  struct Case {
    uint64_t sector;
    size_t count;
  };
  // Inside one block, across a block boundary, a whole block plus bits on both sides, and
  // a block's length that starts in the middle of one.
  uint32_t seed = 300;
  for (const Case& c : std::vector<Case>{{3, 1}, {7, 3}, {14, 11}, {8, 8}, {36, 8}}) {
    SCOPED_TRACE(c.sector);
    auto data = PatternBytes(c.count * kSector, ++seed);
    WriteAt(*device, c.sector * kSector, data.data(), data.size());
    std::copy(data.begin(), data.end(), content.begin() + c.sector * kSector);
    EXPECT_EQ(ReadAt(*device, c.sector * kSector, data.size(), 0), data);
  }
  EXPECT_EQ(ReadAt(*device, 5 * kSector, kSector, 0), Slice(content, 5 * kSector, kSector));
  EXPECT_TRUE(device->Close());
  EXPECT_EQ(ReadBytes(image_), content);
}

TEST_F(LoopDeviceTest, ReadOnlyOpenRefusesWrites) {
  auto content = PatternBytes(1 << 20, 31);
  test::WriteBytes(image_, content);
  test::LoopDevice loop(image_);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device on this machine";
  auto device = OpenLoop(loop.Path(), false);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(ReadAt(*device, 9 * kSector, kSector, 0), Slice(content, 9 * kSector, kSector));
  std::vector<uint8_t> data(kSector, 1);
  size_t done = 0;
  ASSERT_EQ(device->Seek(0), 0);
  EXPECT_NE(device->Write(data.data(), data.size(), &done), 0);
  device->Close();
  EXPECT_EQ(ReadBytes(image_), content);
}

TEST_F(LoopDeviceTest, DismountUnmountsAMountedCardAndLockThenSucceeds) {
  if (!test::HaveTool("mount") || !test::HaveTool("mkfs.fat")) GTEST_SKIP() << "no mount tools";
  ASSERT_TRUE(test::MakeFatImage(image_, 40u << 20, 32, "KORVANEL"));
  test::LoopDevice loop(image_);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device on this machine";
  auto identity = SystemVolumeIdentity(loop.Path());
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->label + " " + identity->fileSystem, "KORVANEL FAT32");

  std::string mountPoint = dir_.File("mnt");
  std::string secondPoint = dir_.File("mnt2");
  std::filesystem::create_directory(mountPoint);
  std::filesystem::create_directory(secondPoint);
  // The kernel may lack vfat; any file system shows the unmount just as well.
  std::string type = "vfat";
  if (!loop.Mount(type, mountPoint)) {
    type = "ext2";
    if (!test::HaveTool("mkfs.ext2") ||
        test::RunCommand("mkfs.ext2 -q -F " + test::ShellQuote(loop.Path())) != 0 ||
        !loop.Mount(type, mountPoint))
      GTEST_SKIP() << "cannot mount the loop device";
  }

  auto device = OpenLoop(loop.Path(), true);
  ASSERT_NE(device, nullptr);
  const dev_t number = device->DeviceNumber();
  ASSERT_EQ(MountsOfDevice(number).size(), 1u);
  // A mounted card takes no raw write without the lock, and a file in use keeps it
  // mounted and unlocked.
  std::vector<uint8_t> sector(kSector, 0x5A);
  size_t done = 0;
  ASSERT_EQ(device->Seek(0), 0);
  EXPECT_EQ(device->Write(sector.data(), sector.size(), &done), EBUSY);
  {
    std::ofstream inUse(mountPoint + "/open.txt");
    ASSERT_TRUE(inUse.good());
    EXPECT_EQ(device->Lock(), EBUSY);
    EXPECT_EQ(MountsOfDevice(number).size(), 1u);
  }
  // Locking takes the card from its file system.
  EXPECT_EQ(device->Lock(), 0);
  EXPECT_TRUE(MountsOfDevice(number).empty());
  EXPECT_EQ(device->Dismount(), 0);                           // nothing mounted: success
  EXPECT_EQ(device->Eject(), 0);                              // a loop device has nothing to eject
  EXPECT_EQ(ReadAt(*device, 0, kSector, 0).size(), kSector);  // and stays usable
  EXPECT_TRUE(device->Close());

  // The free function the formatter uses: mounted in two places, and the second bound on
  // top of the first.
  ASSERT_TRUE(loop.Mount(type, mountPoint));
  ASSERT_TRUE(loop.Mount(type, secondPoint));
  ASSERT_TRUE(loop.Bind(secondPoint, mountPoint));
  ASSERT_EQ(MountsOfDevice(number).size(), 3u);
  EXPECT_EQ(UnmountIfMounted(loop.Path()), 0);
  EXPECT_TRUE(MountsOfDevice(number).empty());
}

TEST_F(LoopDeviceTest, WholeDiskOfALoopDeviceIsItself) {
  test::MakeEmptyImage(image_, 1 << 20);
  test::LoopDevice loop(image_);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device on this machine";
  struct stat st {};
  ASSERT_EQ(::stat(loop.Path().c_str(), &st), 0);
  EXPECT_EQ("/dev/" + WholeDiskName(st.st_rdev), loop.Path());
}

}  // namespace
}  // namespace tk6200
