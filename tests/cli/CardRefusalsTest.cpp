// Cards and input files that the program itself calls wrong are never written to, and
// what tidy keeps and frees is what the card check and fsck.fat expect.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CliRunner.h"
#include "core/card/pipeline/PipelineTestBase.h"

namespace tk6200::test {
namespace {

namespace fs = std::filesystem;
using test::Tk6200;

class CardRefusalsTest : public PipelineTest {
 protected:
  std::vector<uint8_t> WholeImage() {
    return image_.ReadAt(0, static_cast<size_t>(fs::file_size(image_.Path())));
  }
  std::string Profile() {
    std::string collection(32, '\0');
    collection.replace(0, 4, "Bats");
    return HostFile("bats.kvprof", collection);
  }
};

// Boot sectors that the check calls "no FAT32 file system": tidy and both transfers
// refuse them without writing a byte, and say why and what to do.
TEST_F(CardRefusalsTest, EveryWriterRefusesWhatTheCheckCallsNoFat32) {
  struct Case {
    const char* name;
    std::function<void(FatImage&, const ImageLayout&)> damage;
  } cases[] = {
      {"FAT count 0", [](FatImage& i, const ImageLayout&) { i.WriteAt(16, {0}); }},
      {"FAT count 1", [](FatImage& i, const ImageLayout&) { i.WriteAt(16, {1}); }},
      {"FAT count 3", [](FatImage& i, const ImageLayout&) { i.WriteAt(16, {3}); }},
      {"jump byte 0", [](FatImage& i, const ImageLayout&) { i.WriteAt(0, {0}); }},
      {"root entries", [](FatImage& i, const ImageLayout&) { i.PutLe16At(17, 512); }},
      {"FAT size halved",
       [](FatImage& i, const ImageLayout& l) { i.PutLe32At(36, l.fatSectors / 2); }},
      {"beyond the image",
       [](FatImage& i, const ImageLayout& l) { i.PutLe32At(32, l.totalSectors * 2); }},
      {"truncated image",
       [](FatImage& i, const ImageLayout&) { fs::resize_file(i.Path(), 8u << 20); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", std::string(32, 'p')));
    ASSERT_TRUE(image_.AddFile("::/OTHER.TXT", "other"));
    c.damage(image_, image_.Layout());
    const std::vector<uint8_t> before = WholeImage();

    auto check = Tk6200({"check", image_.Path()});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("Not ready: no FAT32 file system"), std::string::npos) << check.out;

    // Refused by the card guard or by the mount, always with the hint to format.
    auto tidy = Tk6200({"tidy", image_.Path(), "--yes"});
    EXPECT_EQ(tidy.code, 1);
    EXPECT_NE(tidy.err.find("(Format)"), std::string::npos) << tidy.err;
    EXPECT_EQ(tidy.out.find("Verified"), std::string::npos) << tidy.out;

    auto list =
        Tk6200({"transfer-list", image_.Path(),
                HostFile("PLAY.LST", std::string("A.WAV\0\0\0\0\0\0\0\0\0\0\0", 16)), "--yes"});
    EXPECT_EQ(list.code, 1);
    EXPECT_NE(list.err.find("(Format)"), std::string::npos) << list.err;
    EXPECT_TRUE(WholeImage() == before);
  }
}

// PROFILE.BAK or PROFILE1.TXT before PROFILE.INI: tidy keeps the real profile.
TEST_F(CardRefusalsTest, TidyKeepsPROFILEINIOverOtherProfileNames) {
  for (const char* other : {"PROFILE.BAK", "PROFILE1.TXT", "profile.ini.old"}) {
    SCOPED_TRACE(other);
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.AddFile(std::string("::/") + other, "old profile"));
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", std::string(32, 'p')));
    // The other file is in no offload archive: erasing it has to be asked for by name.
    auto tidy = Tk6200({"tidy", image_.Path(), "--yes", "--erase-recordings"});
    EXPECT_EQ(tidy.code, 0) << tidy.err;
    EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
    EXPECT_EQ(image_.Type("::/PROFILE.INI"), std::string(32, 'p'));
    EXPECT_EQ(Tk6200({"check", image_.Path()}).code, 0);
    EXPECT_TRUE(image_.Fsck().Clean());
  }
}

// An input file that is not what it claims is refused before the card is touched: the
// card keeps every byte.
TEST_F(CardRefusalsTest, InputFilesAreCheckedBeforeTheCardIsTouched) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/KEEP.TXT", "keep"));
  const std::vector<uint8_t> before = WholeImage();
  std::string eleven(11 * 32, '\0');
  for (size_t i = 0; i < 11; ++i) eleven[i * 32] = 'A';
  struct Case {
    const char* name;
    std::string content;
  } profiles[] = {
      {"rec.wav", "RIFF\x24\0\0\0WAVEfmt "},       {"short.kvprof", std::string(31, 'a')},
      {"long.kvprof", std::string(33, 'a')},       {"eleven.kvprof", eleven},
      {"erased.kvprof", std::string(320, '\xFF')}, {"empty.kvprof", ""},
  };
  for (const auto& c : profiles) {
    auto r = Tk6200({"transfer-profile", image_.Path(), HostFile(c.name, c.content), "--yes"});
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_NE(r.err.find("is no profile collection"), std::string::npos) << r.err;
  }
  for (const std::string& content :
       {std::string(17, 'a'), std::string(4016, 'a'), std::string("A.WAV\0", 6)}) {
    auto r = Tk6200({"transfer-list", image_.Path(), HostFile("BAD.LST", content), "--yes"});
    EXPECT_EQ(r.code, 1) << content.size();
    EXPECT_NE(r.err.find("is no play list"), std::string::npos) << r.err;
    EXPECT_NE(Tk6200({"playlist", "show", dir_.File("BAD.LST")}).code, 0);
  }
  EXPECT_TRUE(WholeImage() == before);
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/KEEP.TXT"}));
}

// A root entry with the volume-label attribute that owns clusters: tidy frees them, so
// that fsck.fat finds nothing to reclaim.
TEST_F(CardRefusalsTest, TidyFreesClustersOfALabelEntry) {
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "a second label" : "the label itself");
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", std::string(32, 'p')));
    ASSERT_TRUE(image_.AddFile("::/DATA.BIN", std::string(3000, 'd')));
    const ImageLayout layout = image_.Layout();
    const int slot = image_.FindSlot(layout.rootCluster, RawName("DATA.BIN"));
    ASSERT_GE(slot, 0);
    const uint64_t at = layout.ClusterOffset(layout.rootCluster) + uint64_t(slot) * 32;
    if (second) {
      image_.WriteAt(at + 11, {0x08});  // DATA.BIN becomes a label after the real one
    } else {
      // The real label names DATA.BIN's chain and DATA.BIN's own entry is deleted.
      const int label = image_.FindSlot(layout.rootCluster, "KORVANEL   ");
      ASSERT_GE(label, 0);
      const auto slots = image_.RootSlots();
      const uint64_t labelAt = layout.ClusterOffset(layout.rootCluster) + uint64_t(label) * 32;
      image_.WriteAt(labelAt + 20, {slots[size_t(slot)][20], slots[size_t(slot)][21]});
      image_.WriteAt(labelAt + 26, {slots[size_t(slot)][26], slots[size_t(slot)][27]});
      image_.WriteAt(at, {0xE5});
    }
    const uint32_t first = FatImage::SlotCluster(image_.RootSlots()[size_t(slot)]);
    ASSERT_NE(image_.FatEntry(first), 0u);
    auto tidy = Tk6200({"tidy", image_.Path(), "--yes"});
    EXPECT_EQ(tidy.code, 0) << tidy.err;
    EXPECT_EQ(image_.FatEntry(first), 0u);
    auto fsck = image_.Fsck();
    EXPECT_TRUE(fsck.Clean()) << fsck.output;
    EXPECT_EQ(Tk6200({"check", image_.Path()}).code, 0);
  }
}

}  // namespace
}  // namespace tk6200::test
