/*
 * Checks how a card's file system and label are found, from the raw boot sector up to the text
 * shown in the card list. The first tests change single fields of a hand-made FAT32 sector in
 * memory. The others write image files, mostly with the real formatters, and read them back
 * through the list and description functions. Those tests are skipped where mkfs.fat is missing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "card/CardList.h"
#include "card/VolumeProbe.h"
#include "core/platform/PlatformTestSupport.h"

namespace tk6200 {
namespace {

using Sector = std::array<uint8_t, 512>;

// The fields the probe looks at, as a FAT32 formatter leaves them.
Sector Fat32BootSector(const char* label) {
  // Zero filling matters: bytes 22 and 23, the 16-bit FAT size, must be 0 for the sector to count
  // as FAT32.
  Sector s{};
  s[0] = 0xEB;
  s[1] = 0x58;
  s[2] = 0x90;
  std::memcpy(&s[3], "MSWIN4.1", 8);
  s[66] = 0x29;
  // The label field is exactly 11 bytes, padded with blanks and without a terminator. "KORVANEL"
  // fills 8 and the loop adds 3 blanks; a longer label is cut and the loop does not run.
  std::memcpy(&s[71], label, std::min<size_t>(11, std::strlen(label)));
  for (size_t i = std::strlen(label); i < 11; ++i) s[71 + i] = ' ';
  std::memcpy(&s[82], "FAT32   ", 8);
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

TEST(BootSectorProbeTest, RecognisesFat32AndItsLabel) {
  struct Case {
    const char* name;
    std::function<void(Sector&)> change;
    bool fat32;
    std::string label;
  };
  // Every case starts from a valid sector and changes one thing, so a failure points to the field
  // concerned. The FAT size is two bytes, and each is set alone to show that both are read. A
  // missing label does not stop the sector from being FAT32.
  const std::vector<Case> cases = {
      {"labelled", [](Sector&) {}, true, "KORVANEL"},
      {"label with inner blank", [](Sector& s) { std::memcpy(&s[71], "MY CARD    ", 11); }, true,
       "MY CARD"},
      {"label filling all 11", [](Sector& s) { std::memcpy(&s[71], "ABCDEFGHIJK", 11); }, true,
       "ABCDEFGHIJK"},
      {"NO NAME is none", [](Sector& s) { std::memcpy(&s[71], "NO NAME    ", 11); }, true, ""},
      {"blank label is none", [](Sector& s) { std::memset(&s[71], ' ', 11); }, true, ""},
      {"no extended signature: label not there", [](Sector& s) { s[66] = 0x28; }, true, ""},
      {"16-bit FAT size set: FAT12/16", [](Sector& s) { s[22] = 0x20; }, false, ""},
      {"high byte of the 16-bit FAT size", [](Sector& s) { s[23] = 0x01; }, false, ""},
      {"no 0xAA55", [](Sector& s) { s[511] = 0; }, false, ""},
      {"signature reversed", [](Sector& s) { std::swap(s[510], s[511]); }, false, ""},
      {"no FAT32 text", [](Sector& s) { std::memcpy(&s[82], "FAT16   ", 8); }, false, ""},
      {"lower-case type text", [](Sector& s) { std::memcpy(&s[82], "fat32   ", 8); }, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sector s = Fat32BootSector("KORVANEL");
    c.change(s);
    auto info = ProbeFat32BootSector(s.data(), s.size());
    // This has to be an assertion that stops the test, because info is dereferenced below when
    // FAT32 is expected.
    ASSERT_EQ(info.has_value(), c.fat32);
    if (c.fat32) {
      EXPECT_EQ(info->fileSystem, "FAT32");
      EXPECT_EQ(info->label, c.label);
    }
  }
}

TEST(BootSectorProbeTest, ShortBufferIsNoBootSector) {
  Sector s = Fat32BootSector("KORVANEL");
  // The sector is valid, so only the length, one byte short of 512, can cause the refusal.
  EXPECT_FALSE(ProbeFat32BootSector(s.data(), 511).has_value());
  EXPECT_FALSE(ProbeFat32BootSector(nullptr, 512).has_value());
}

// Images made by the real formatters, read back through the card list.
class VolumeImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests need no check of their
    // own for this tool.
    if (!test::HaveTool("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
  }
  test::TempDir dir_;
};

TEST_F(VolumeImageTest, ItemTextsNameLabelAndFatWidth) {
  struct Case {
    const char* file;
    int fatBits;
    uint64_t size;
    const char* label;
    const char* fileSystem;
  };
  for (const Case& c : std::vector<Case>{{"f32.img", 32, 40u << 20, "CARDLBL", "FAT32"},
                                         {"f32none.img", 32, 40u << 20, "", "FAT32"},
                                         {"f16.img", 16, 16u << 20, "SIXTEEN", "FAT16"},
                                         {"f12.img", 12, 1u << 20, "TWELVE", "FAT12"}}) {
    SCOPED_TRACE(c.file);
    std::string path = dir_.File(c.file);
    ASSERT_TRUE(test::MakeFatImage(path, c.size, c.fatBits, c.label));
    // The system roots name folders that do not exist, so the machine's own drives stay out of the
    // list and only the given image appears.
    auto items = ListCards({path}, SystemRoots{dir_.File("nosys"), dir_.File("nodev"), ""});
    ASSERT_EQ(items.size(), 1u);
    // Both separators stay even when the label is empty, so f32none.img is shown as its path, two
    // blanks and FAT32.
    EXPECT_EQ(items[0].Text(), path + " " + c.label + " " + c.fileSystem);
    EXPECT_EQ(GetCardFileSystem(path), c.fileSystem);
    EXPECT_EQ(GetVolumeDescription(path), std::string(c.label) + " " + c.fileSystem);
  }
}

TEST_F(VolumeImageTest, UnreadableOrUnformattedVolumesGiveTwoBlanks) {
  std::string zeros = dir_.File("zeros.img");
  test::MakeEmptyImage(zeros, 1 << 20);
  std::string tiny = dir_.File("tiny.img");
  test::WriteBytes(tiny, {0x55, 0xAA});
  // Three ways to have nothing to read: a full-size image of zeros, a file of two bytes that is
  // shorter than a sector, and a path that does not exist. All are still listed, with label and
  // type empty.
  for (const auto& path : {zeros, tiny, dir_.File("missing.img")}) {
    SCOPED_TRACE(path);
    auto items = ListCards({path}, SystemRoots{dir_.File("nosys"), dir_.File("nodev"), ""});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Text(), path + "  ");
    EXPECT_EQ(GetCardFileSystem(path), "");
    EXPECT_EQ(GetVolumeDescription(path), " ");
  }
}

TEST_F(VolumeImageTest, OtherFileSystemsKeepTheirTypeName) {
  if (!test::HaveTool("mkfs.ext2")) GTEST_SKIP() << "mkfs.ext2 missing";
  std::string path = dir_.File("ext.img");
  test::MakeEmptyImage(path, 4 << 20);
  ASSERT_EQ(test::RunCommand("mkfs.ext2 -q -F -L EXTCARD " + test::ShellQuote(path)), 0);
  EXPECT_EQ(GetVolumeDescription(path), "EXTCARD ext2");
  // Only the difference from FAT32 is checked here; the exact type name is pinned by the
  // description above.
  EXPECT_NE(GetCardFileSystem(path), "FAT32");
}

TEST_F(VolumeImageTest, OwnBootSectorProbeStandsInWhereLibblkidSeesNothing) {
  // A boot sector with only the fields our probe reads: no geometry libblkid would
  // accept as FAT.
  std::string path = dir_.File("bare.img");
  // 64 sectors make 32768 bytes, and all but the first sector stay zero.
  std::vector<uint8_t> bytes(64 * 512, 0);
  Sector s = Fat32BootSector("BARE");
  std::copy(s.begin(), s.end(), bytes.begin());
  test::WriteBytes(path, bytes);
  if (test::HaveTool("blkid")) {
    std::string out;
    test::RunCommand("blkid -p -o value -s TYPE " + test::ShellQuote(path), &out);
    // If blkid did recognise the image, the description below could come from libblkid and the
    // test would pass without using the probe.
    ASSERT_EQ(out, "") << "libblkid recognises the fixture; it no longer tests the fallback";
  }
  EXPECT_EQ(GetVolumeDescription(path), "BARE FAT32");
}

TEST_F(VolumeImageTest, ImagesAreSortedByTheirItemText) {
  std::string b = dir_.File("b.img"), a = dir_.File("a.img"), c = dir_.File("c.img");
  ASSERT_TRUE(test::MakeFatImage(b, 40u << 20, 32, "BBB"));
  test::MakeEmptyImage(a, 1 << 20);
  // The paths are handed over in reverse order and share one folder, so the file names decide the
  // order. c.img is never created, yet it takes its place in the sorting like the others.
  auto items = ListCards({c, b, a}, SystemRoots{dir_.File("nosys"), dir_.File("nodev"), ""});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Text(), a + "  ");
  EXPECT_EQ(items[1].Text(), b + " BBB FAT32");
  EXPECT_EQ(items[2].Text(), c + "  ");
}

}  // namespace
}  // namespace tk6200
