/*
 * Mounts FAT images, sound and spoiled, and checks what the volume reports. Each case prepares the
 * fixture's image; the test body then opens it as a device, wraps that in sector access, mounts it
 * and compares the status, the fault text and whether the table is kept. The image must be
 * finished before it is opened, because Mount() is also given the device's size. A separate test
 * mounts over sectors whose transfers fail.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "card/fat/MountedVolume.h"
#include "platform/OpenCardDevice.h"
#include "support/FatImage.h"
#include "support/TempDir.h"

namespace tk6200::test {
namespace {

using Status = fat::MountedVolume::Status;

// A sector access that fails every transfer, as a card pulled out mid-read.
class DeadSectors : public fat::SectorIo {
 public:
  uint16_t ReadSectors(uint32_t, uint32_t, void*) override { return 2; }
  uint16_t WriteSectors(uint32_t, uint32_t, const void*) override { return 2; }
};

struct MountCase {
  const char* name;
  std::function<bool(FatImage&)> make;
  Status expected;
  bool tableKept;  // the table survives a root directory that fails
};

// GoogleTest finds this by the argument's type and prints the case's name in a failure instead of
// its raw bytes.
void PrintTo(const MountCase& c, std::ostream* out) {
  *out << c.name;
}

class MountedVolumeTest : public ::testing::TestWithParam<MountCase> {
 protected:
  void SetUp() override { TK6200_SKIP_WITHOUT_FAT_TOOLS(); }
  TempDir dir_;
  // Takes dir_ in its initializer, so it must stay declared after it.
  FatImage image_{dir_};
};

TEST_P(MountedVolumeTest, MountsOrSaysWhyNot) {
  const MountCase& c = GetParam();
  ASSERT_TRUE(c.make(image_));
  OpenResult opened = OpenImageDevice(image_.Path(), false);
  ASSERT_NE(opened.device, nullptr);
  fat::DeviceSectors io(*opened.device);
  fat::MountedVolume volume;
  EXPECT_EQ(volume.Mount(io, opened.device->Size()), c.expected) << c.name;
  EXPECT_EQ(volume.IsMounted(), c.expected == Status::kMounted);
  // The fault text goes with kNotFat32 alone: a damaged root leaves it empty although the mount
  // failed.
  EXPECT_EQ(volume.Fault().empty(), c.expected != Status::kNotFat32) << volume.Fault();
  EXPECT_EQ(volume.Table() != nullptr, c.tableKept);
  if (volume.IsMounted()) {
    EXPECT_TRUE(volume.Root()->Find(u"DATA.TXT").has_value());
    EXPECT_EQ(volume.Boot().rootCluster, image_.Layout().rootCluster);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, MountedVolumeTest,
    ::testing::Values(
        MountCase{"clean FAT32",
                  [](FatImage& image) {
                    return image.Make() && image.AddFile("::/DATA.TXT", "recorded");
                  },
                  Status::kMounted, true},
        MountCase{"FAT16", [](FatImage& image) { return image.Make(FatImageOptions::Fat16()); },
                  Status::kNotFat32, false},
        MountCase{"root chain runs in a loop",
                  [](FatImage& image) {
                    if (!image.Make()) return false;
                    const uint32_t root = image.Layout().rootCluster;
                    // The root's first cluster names itself as its successor, in both FAT copies,
                    // so neither copy offers a way out of the loop.
                    for (uint32_t copy = 0; copy < 2; ++copy) image.SetFatEntry(root, root, copy);
                    return true;
                  },
                  Status::kRootDamaged, true},
        MountCase{"volume larger than the device",
                  [](FatImage& image) {
                    if (!image.Make()) return false;
                    // Offset 32 of a FAT boot sector holds the 32-bit sector count; doubled, it
                    // claims more than the device has.
                    image.PutLe32At(32, image.Layout().totalSectors * 2);
                    return true;
                  },
                  Status::kNotFat32, false}),
    [](const ::testing::TestParamInfo<MountCase>& param) {
      // GoogleTest refuses spaces in a parameter name, so "clean FAT32" becomes "cleanFAT32".
      std::string name;
      for (const char* c = param.param.name; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST(MountedVolume, UnreadableCardIsAReadFailure) {
  DeadSectors dead;
  fat::MountedVolume volume;
  EXPECT_EQ(volume.Mount(dead, 64ull << 20), Status::kReadFailed);
  EXPECT_FALSE(volume.IsMounted());
  EXPECT_EQ(volume.Table(), nullptr);
  EXPECT_TRUE(volume.Fault().empty());
}

}  // namespace
}  // namespace tk6200::test
