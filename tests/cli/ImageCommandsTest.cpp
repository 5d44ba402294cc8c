/*
 * Drives the mkimage command through Tk6200 and checks its exit code, its messages and the image
 * it leaves in a temporary folder. Two outside tools judge the result: Fsck puts the exit code
 * ahead of the fsck.fat report, and Minfo returns the boot sector fields as mtools reads them. The
 * MkImage fixture hands out a path, not a file, so a test that needs something there beforehand
 * writes it itself. Without those tools the fixture skips its tests, the help and refusal tests
 * included.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRunner.h"
#include "support/AllocatedBytes.h"
#include "support/TempDir.h"

namespace tk6200::test {
namespace {

using test::Tk6200;

bool HaveTool(const std::string& name) {
  // fsck.fat is often installed in /usr/sbin, which can be missing from an ordinary user's PATH,
  // so that folder is tried as well.
  return RunCommand("command -v " + name + " || test -x /usr/sbin/" + name) == 0;
}

std::string Fsck(const std::string& image) {
  std::string out;
  // -n keeps fsck.fat from changing the image. The result code goes on a line of its own in front
  // of the report, so callers compare the first two characters with "0\n"; a code such as 10 can
  // not match.
  int rc =
      RunCommand("(PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + ShellQuote(image) + ") 2>&1", &out);
  return std::to_string(rc) + "\n" + out;
}

std::string Minfo(const std::string& image) {
  std::string out;
  // The result code is dropped: when minfo fails, the texts a test searches for are missing and
  // the test fails there.
  RunCommand("MTOOLS_SKIP_CHECK=1 minfo -i " + ShellQuote(image), &out);
  return out;
}

class MkImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test works with an
    // empty image path.
    if (!HaveTool("fsck.fat") || !HaveTool("minfo")) GTEST_SKIP() << "dosfstools or mtools missing";
    image = dir.File("card.img");
  }
  TempDir dir;
  std::string image;
};

TEST_F(MkImage, MakesASparseCleanFat32ImageAndDescribesIt) {
  auto made = Tk6200({"mkimage", image, "--size", "100M"});
  ASSERT_EQ(made.code, 0) << made.err;
  // 101590 clusters of 1024 bytes are 104028160 bytes; the other 829440 of the 104857600 bytes go
  // to the boot sectors and tables.
  EXPECT_EQ(made.out, image +
                          ": FAT32, 104857600 bytes, cluster size 1024 bytes, 101590 clusters, "
                          "label KORVANEL\n");
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(std::filesystem::file_size(image), 104857600u);
  // Sparse: the boot sectors and tables hold blocks, the empty data area none.
  const uint64_t allocated = FileAllocatedBytes(image);
  EXPECT_GT(allocated, 0u);
  EXPECT_LT(allocated, 1024u * 1024u);
  // fsck.fat counts the same clusters.
  EXPECT_NE(Fsck(image).find(" 1/101590 clusters"), std::string::npos) << Fsck(image);
  EXPECT_EQ(Fsck(image).substr(0, 2), "0\n") << Fsck(image);
  std::string info = Minfo(image);
  // A FAT volume label is an 11-byte field padded with blanks, hence three blanks after the eight
  // letters.
  EXPECT_NE(info.find("disk label=\"KORVANEL   \""), std::string::npos) << info;
  EXPECT_NE(info.find("cluster size: 2 sectors"), std::string::npos) << info;
  EXPECT_NE(info.find("hidden sectors: 0"), std::string::npos) << info;
}

TEST_F(MkImage, SizeSuffixes) {
  struct Case {
    const char* size;
    uint64_t bytes;
  };
  const Case cases[] = {{"41943040", 41943040}, {"40960K", 41943040}, {"40960KiB", 41943040},
                        {"40M", 41943040},      {"40MiB", 41943040},  {"40m", 41943040},
                        {"1G", 1073741824},     {"1GiB", 1073741824}, {"3g", 3221225472}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // The cases share one path, so from the second on the file exists and would be refused without
    // --force.
    auto made = Tk6200({"mkimage", image, "--size", c.size, "--force"});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(std::filesystem::file_size(image), c.bytes);
    EXPECT_EQ(Fsck(image).substr(0, 2), "0\n");
  }
  // "40MB" is refused although "40M" and "40MiB" are taken. The last number does not fit in 64
  // bits once multiplied by 1024 three times, so it must be caught and not wrap round to a usable
  // size.
  for (const char* bad : {"", "M", "12X", "1.5G", "10 M", "-5M", "40MB", "99999999999999999G"}) {
    SCOPED_TRACE(bad);
    auto refused = Tk6200({"mkimage", dir.File("bad.img"), "--size", bad});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, std::string("Invalid size: ") + bad + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("bad.img")));
  }
}

TEST_F(MkImage, LabelAndHiddenSectors) {
  auto made =
      Tk6200({"mkimage", image, "--size", "64M", "--label", "rec01", "--hidden-sectors", "8192"});
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_NE(made.out.find("label REC01\n"), std::string::npos) << made.out;
  std::string info = Minfo(image);
  EXPECT_NE(info.find("disk label=\"REC01      \""), std::string::npos) << info;
  EXPECT_NE(info.find("hidden sectors: 8192"), std::string::npos) << info;
  EXPECT_EQ(Fsck(image).substr(0, 2), "0\n");

  // The first label has 12 characters, one more than the field holds; the others contain a
  // character the command does not accept.
  for (const char* bad : {"TWELVE CHARS", "A.B", "WHAT?", "CAF\xC3\xA9", "TAB\tX"}) {
    SCOPED_TRACE(bad);
    auto refused = Tk6200({"mkimage", dir.File("bad.img"), "--size", "64M", "--label", bad});
    EXPECT_EQ(refused.code, 1);
    // rfind with position 0 tests for a prefix, which leaves the rest of the message open.
    EXPECT_EQ(refused.err.rfind(std::string("Invalid volume label: ") + bad, 0), 0u) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("bad.img")));
  }
}

TEST_F(MkImage, ExistingFilesAreKeptUnlessForced) {
  WriteText(image, "precious");
  auto refused = Tk6200({"mkimage", image, "--size", "64M"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, image + " exists (use --force to replace it)\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(ReadText(image), "precious");

  auto forced = Tk6200({"mkimage", image, "--size", "64M", "--force"});
  EXPECT_EQ(forced.code, 0) << forced.err;
  EXPECT_EQ(std::filesystem::file_size(image), 64u * 1024 * 1024);
  EXPECT_EQ(Fsck(image).substr(0, 2), "0\n");

  // Never anything but a regular file, not even with --force.
  std::string folder = dir.File("folder");
  std::filesystem::create_directory(folder);
  auto notFile = Tk6200({"mkimage", folder, "--size", "64M", "--force"});
  EXPECT_EQ(notFile.code, 1);
  EXPECT_EQ(notFile.err, folder + " is not a regular file\n");
  std::string link = dir.File("link.img");
  std::filesystem::create_symlink(dir.File("target.img"), link);
  auto viaLink = Tk6200({"mkimage", link, "--size", "64M", "--force"});
  // The link points to a file that does not exist. Writing through it would create target.img, so
  // its absence shows that the link was not followed.
  EXPECT_EQ(viaLink.code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("target.img")));
}

TEST_F(MkImage, TooSmallOrTooLargeIsRefusedBeforeAnyFileIsMade) {
  // FAT32 needs at least 65525 clusters. 32M is 65536 sectors of 512 bytes, and one table for that
  // many clusters already takes about 512 of them, so even one-sector clusters are too few.
  auto small = Tk6200({"mkimage", image, "--size", "32M"});
  EXPECT_EQ(small.code, 1);
  EXPECT_EQ(small.err, "volume too small for FAT32\n");
  EXPECT_FALSE(std::filesystem::exists(image));

  // 3000G is 6291456000 sectors of 512 bytes, more than the 32-bit sector count of the boot sector
  // can hold.
  auto large = Tk6200({"mkimage", image, "--size", "3000G"});
  EXPECT_EQ(large.code, 1);
  EXPECT_EQ(large.err, "volume too large for FAT32\n");
  EXPECT_FALSE(std::filesystem::exists(image));
}

TEST_F(MkImage, HelpDescribesTheCommand) {
  auto help = Tk6200({"mkimage", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("sparse file"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--hidden-sectors"), std::string::npos);
  EXPECT_NE(help.out.find("--force"), std::string::npos);
}

}  // namespace
}  // namespace tk6200::test
