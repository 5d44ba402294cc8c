/*
 * Drives card devices backed by image files through seek, read, write, lock and close, then reads
 * the image directly to see what reached it. The fixture fills a 16-sector image with a known
 * pattern before each test, and each device opened on it has its own position and lock. Further
 * tests use a sparse image of 5 GiB for large offsets, and check which kinds of path can be opened
 * as a card at all.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/ImageDevice.h"
#include "platform/OpenCardDevice.h"
#include "support/SystemFixtures.h"

namespace tk6200 {
namespace {

using test::PatternBytes;
using test::ReadBytes;
using test::Slice;

constexpr size_t kSector = 512;

class ImageDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 16 sectors are 8192 bytes. The pattern lets a read from the wrong sector show up as
    // different bytes.
    original_ = PatternBytes(16 * kSector, 7);
    test::WriteBytes(path_, original_);
  }
  // A failed open is recorded here but does not end the test, so callers must still check the
  // pointer before using it.
  std::unique_ptr<BlockDevice> Open(bool readWrite = true) {
    OpenResult r = OpenCardDevice(path_, readWrite);
    EXPECT_EQ(r.error, 0);
    return std::move(r.device);
  }

  // Declared before path_, which is built from it.
  test::TempDir dir_;
  std::string path_ = dir_.File("card.img");
  std::vector<uint8_t> original_;
};

TEST_F(ImageDeviceTest, ReadsAndWritesWholeSectorsWhereSeekPutsThem) {
  auto device = Open();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Size(), original_.size());

  std::vector<uint8_t> buffer(2 * kSector);
  size_t done = 0;
  ASSERT_EQ(device->Seek(3 * kSector), 0);
  ASSERT_EQ(device->Read(buffer.data(), buffer.size(), &done), 0);
  EXPECT_EQ(done, buffer.size());
  EXPECT_EQ(buffer, Slice(original_, 3 * kSector, 2 * kSector));
  // The position moved on with the read.
  ASSERT_EQ(device->Read(buffer.data(), kSector, &done), 0);
  // Sectors 3 and 4 were read above, so without another seek the next read must start at sector 5.
  EXPECT_EQ(Slice(buffer, 0, kSector), Slice(original_, 5 * kSector, kSector));

  auto fresh = PatternBytes(3 * kSector, 99);
  ASSERT_EQ(device->Seek(9 * kSector), 0);
  ASSERT_EQ(device->Write(fresh.data(), fresh.size(), &done), 0);
  EXPECT_EQ(done, fresh.size());
  EXPECT_EQ(device->Flush(), 0);
  // Closed before the image is read back, so the comparison covers what the device left in the
  // file.
  EXPECT_TRUE(device->Close());

  auto expected = original_;
  // Only sectors 9 to 11 may differ; comparing the whole image also catches stray writes
  // elsewhere.
  std::copy(fresh.begin(), fresh.end(), expected.begin() + 9 * kSector);
  EXPECT_EQ(ReadBytes(path_), expected);
}

TEST_F(ImageDeviceTest, NothingIsWrittenPastTheEndOfTheVolume) {
  auto device = Open();
  ASSERT_NE(device, nullptr);
  struct Case {
    int64_t offset;
    size_t length;
  };
  // The first case starts at 7681 and would end at 8193, one byte past the end. In the last case
  // offset plus length does not fit in 64 signed bits, so the bounds check must not simply add
  // them.
  for (Case c : std::vector<Case>{{15 * kSector + 1, kSector},   // straddles the end
                                  {16 * kSector, kSector},       // starts at the end
                                  {64 * kSector, kSector},       // far beyond
                                  {INT64_MAX - 10, kSector}}) {  // would wrap around
    SCOPED_TRACE(c.offset);
    std::vector<uint8_t> data(c.length, 0xEE);
    // Starts at a value other than 0, so the check below proves that the failed write set the
    // count itself.
    size_t done = 99;
    // Seeking past the end is allowed; it is the write that has to refuse, and as a whole, without
    // storing the part that would fit.
    ASSERT_EQ(device->Seek(c.offset), 0);
    EXPECT_EQ(device->Write(data.data(), data.size(), &done), ENOSPC);
    EXPECT_EQ(done, 0u);
  }
  device->Close();
  EXPECT_EQ(ReadBytes(path_), original_);  // neither grown nor touched
}

// Only 512 of the 1024 bytes asked for lie before the end. The call fails, yet the count and the
// bytes already read must be right, so a caller can use them.
TEST_F(ImageDeviceTest, ReadAcrossTheEndReportsWhatItGot) {
  auto device = Open();
  ASSERT_NE(device, nullptr);
  std::vector<uint8_t> buffer(2 * kSector);
  size_t done = 0;
  ASSERT_EQ(device->Seek(15 * kSector), 0);
  EXPECT_NE(device->Read(buffer.data(), buffer.size(), &done), 0);
  EXPECT_EQ(done, kSector);
  EXPECT_EQ(Slice(buffer, 0, kSector), Slice(original_, 15 * kSector, kSector));
}

TEST_F(ImageDeviceTest, RefusesNegativeSeeksWritesWhenReadOnlyAndUseAfterClose) {
  auto readOnly = Open(false);
  ASSERT_NE(readOnly, nullptr);
  // A negative position is refused by the seek itself, unlike one past the end.
  EXPECT_EQ(readOnly->Seek(-512), EINVAL);
  std::vector<uint8_t> data(kSector, 1);
  size_t done = 0;
  ASSERT_EQ(readOnly->Seek(0), 0);
  EXPECT_NE(readOnly->Write(data.data(), data.size(), &done), 0);
  EXPECT_TRUE(readOnly->Close());
  EXPECT_FALSE(readOnly->Close());  // nothing left to close
  // A closed device must answer EBADF from its own state. Its old descriptor number could by then
  // belong to another file.
  EXPECT_EQ(readOnly->Seek(0), EBADF);
  EXPECT_EQ(readOnly->Read(data.data(), data.size(), &done), EBADF);
  EXPECT_EQ(readOnly->Write(data.data(), data.size(), &done), EBADF);
  EXPECT_EQ(ReadBytes(path_), original_);
}

// Both devices are opened separately on one image, so they compete as two programs would. The
// second must get EWOULDBLOCK at once and not wait, as the same thread holds the first lock and
// would never release it.
TEST_F(ImageDeviceTest, LockIsExclusiveUntilUnlockedOrClosed) {
  auto first = Open();
  auto second = Open();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Lock(), 0);
  EXPECT_EQ(second->Lock(), EWOULDBLOCK);
  EXPECT_EQ(first->Unlock(), 0);
  EXPECT_EQ(second->Lock(), 0);
  second->Close();  // closing lets go of the lock too
  EXPECT_EQ(first->Lock(), 0);
}

TEST(ImageDeviceLargeOffsetTest, SectorsBeyondFourGibibytesLandThere) {
  test::TempDir dir;
  std::string path = dir.File("big.img");
  const uint64_t size = (5ull << 30);  // sparse
  test::MakeEmptyImage(path, size);
  auto r = OpenCardDevice(path, true);
  ASSERT_NE(r.device, nullptr);
  EXPECT_EQ(r.device->Size(), size);
  // 8388608 + 3 = 8388611, which is byte 4294968832. Cut to 32 bits that would be byte 1536, the
  // start of sector 3.
  const uint64_t sector = (4ull << 30) / kSector + 3;  // above 32-bit byte offsets
  auto data = PatternBytes(kSector, 5);
  size_t done = 0;
  ASSERT_EQ(r.device->Seek(static_cast<int64_t>(sector * kSector)), 0);
  ASSERT_EQ(r.device->Write(data.data(), data.size(), &done), 0);
  r.device->Close();

  // Reads through a descriptor of its own, since a device that cut offsets in both directions
  // would find its data again and hide the mistake.
  int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> back(kSector);
  EXPECT_EQ(::pread(fd, back.data(), back.size(), static_cast<off_t>(sector * kSector)),
            static_cast<ssize_t>(kSector));
  // Filled with 0xFF so that the zeros expected below must come from the image.
  std::vector<uint8_t> low(kSector, 0xFF);
  // The same sector number cut to 32 bits of byte offset must stay untouched.
  EXPECT_EQ(
      ::pread(fd, low.data(), low.size(), static_cast<off_t>((sector * kSector) & 0xFFFFFFFFu)),
      static_cast<ssize_t>(kSector));
  ::close(fd);
  EXPECT_EQ(back, data);
  EXPECT_EQ(low, std::vector<uint8_t>(kSector, 0));
}

TEST(OpenCardDeviceTest, DispatchesByKindOfFile) {
  test::TempDir dir;
  std::string image = dir.File("card.img");
  test::WriteBytes(image, std::vector<uint8_t>(4 * kSector, 0));
  struct Case {
    std::string path;
    bool opens;
    int error;
  };
  for (const Case& c : std::vector<Case>{{image, true, 0},
                                         {dir.File("missing.img"), false, ENOENT},
                                         // A character device; Windows may not even find its NUL.
                                         {test::kNullDevice, false, test::kWindows ? 0 : ENODEV},
                                         {dir.Path().string(), false, 0}}) {
    SCOPED_TRACE(c.path);
    OpenResult r = OpenCardDevice(c.path, true);
    EXPECT_EQ(r.device != nullptr, c.opens);
    if (!c.opens) {
      EXPECT_NE(r.error, 0);
    }
    // An error of 0 in the table means the exact code is left open, as it may differ between
    // systems; a path that does not open must still report some error.
    if (c.error != 0) {
      EXPECT_EQ(r.error, c.error);
    }
  }
  // POSIX systems let a folder be opened for reading, so a read-only open does not fail by itself
  // and the kind of file must be checked. With write access the open would already be refused.
  OpenResult dirReadOnly = OpenImageDevice(dir.Path().string(), false);
  EXPECT_EQ(dirReadOnly.device, nullptr);
  EXPECT_EQ(dirReadOnly.error, ENODEV);
}

}  // namespace
}  // namespace tk6200
