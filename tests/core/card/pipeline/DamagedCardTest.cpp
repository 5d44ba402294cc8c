/*
 * Runs tidy, format, play-list and firmware jobs against card images whose bytes are bent by hand.
 * Most tests build a sound image with the FAT tools, patch directory slots, FAT entries or
 * boot-sector fields in it, and run one job. The outcome is judged by listing, content and two
 * checkers, or, for a refusal, by comparing the whole image with a copy taken beforehand. Slots
 * are fetched as copies, so a change reaches the card only through PutSlot. Loops over cases make
 * the image anew, so one case's damage cannot reach the next.
 */
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PipelineTestBase.h"
#include "ui/CardJobs.h"
#include "card/fat/SectorIo.h"
#include "card/fat/VolumeCheck.h"

namespace tk6200::test {
namespace {

using Slot = std::array<uint8_t, 32>;

// Builds a short-name entry with all dates and times zero. The name must be at least 11 bytes,
// padded with blanks and without the dot. The cluster number is split into halves: 0x00012345 puts
// 0x01 in byte 20, 0x00 in 21, 0x45 in 26 and 0x23 in 27.
Slot ShortSlot(const std::string& raw11, uint8_t attributes, uint32_t cluster, uint32_t size) {
  Slot s{};
  std::memcpy(s.data(), raw11.data(), 11);
  s[11] = attributes;
  s[20] = static_cast<uint8_t>(cluster >> 16);
  s[21] = static_cast<uint8_t>(cluster >> 24);
  s[26] = static_cast<uint8_t>(cluster);
  s[27] = static_cast<uint8_t>(cluster >> 8);
  std::memcpy(&s[28], &size, 4);
  return s;
}

// Cards that the field makes, and fuzzing found: each operation either does its job on
// them and leaves a card that fsck.fat, mdir and mtype find whole, or refuses before it
// writes anything.
class DamagedCardTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked for again
    // here, or the image would be made without the tools.
    if (IsSkipped()) return;
    ASSERT_TRUE(image_.Make());
  }
  bool Tidy() {
    // Assigning replaces answers left from an earlier case, so each tidy starts with exactly one
    // Yes.
    ui_.answers = {MsgResult::kYes};
    return ui::TidyCard(Choice(), &pane_, ui_);
  }
  // The index counts 32-byte slots from the start of this one cluster. The chain is not followed,
  // so a slot in a later cluster of the folder needs that cluster's number.
  void PutSlot(uint32_t dirCluster, size_t index, const Slot& slot) {
    image_.WriteAt(image_.Layout().ClusterOffset(dirCluster) + 32ull * index,
                   std::vector<uint8_t>(slot.begin(), slot.end()));
  }
  // Asks two independent judges, fsck.fat and the program's own volume check, and reports each
  // finding of the latter as a failure of its own.
  void ExpectWhole() {
    FsckResult fsck = image_.Fsck();
    EXPECT_TRUE(fsck.Clean()) << fsck.output;
    OpenResult opened = OpenImageDevice(image_.Path(), false);
    ASSERT_NE(opened.device, nullptr);
    fat::DeviceSectors io(*opened.device);
    for (const fat::Finding& f : fat::CheckVolume(io)) ADD_FAILURE() << f.text;
  }
  uint32_t RootCluster() { return image_.Layout().rootCluster; }
};

TEST_F(DamagedCardTest, LongNamePieceNumberedZeroIsIgnoredWhenAPlayListIsCopied) {
  // Found by fuzzing: the piece after the last one wrote before its buffer.
  ASSERT_TRUE(image_.AddFile("::/a long file name.wav", "x"));
  int shortSlot = image_.FindSlot(RootCluster(), "ALONGF~1WAV");
  // The name has 20 characters at 13 to a piece, so two pieces stand before the short entry, and
  // shortSlot - 1 is the piece numbered 1.
  ASSERT_GE(shortSlot, 2);
  auto slots = image_.RootSlots();
  Slot piece = slots[shortSlot - 1];
  // A piece numbered n holds the characters from 13 * (n - 1) on; for 0 that is -13, ahead of the
  // buffer's start.
  piece[0] = 0x20;  // sequence number 0, not the last piece
  PutSlot(RootCluster(), shortSlot - 1, piece);
  // One 16-byte record: five characters of name and eleven zero bytes.
  const std::string entries = std::string("A.WAV", 5) + std::string(11, '\0');
  std::string list = HostFile("NIGHT.LST", entries);
  EXPECT_TRUE(ui::TransferPlayList(Choice(), list, ui_));
  EXPECT_EQ(image_.Type("::/NIGHT.LST"), entries);
}

TEST_F(DamagedCardTest, ThirtyThousandNestedFoldersAreRemovedWithoutRecursion) {
  // A walk that took a stack frame per level would need 30000 of them here.
  image_.MakeNestedFolders(30000);
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", "[p]"));
  ASSERT_TRUE(Tidy()) << Pane();
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), "[p]");
  ExpectWhole();
}

TEST_F(DamagedCardTest, LabelAnywhereInTheRootIsKeptAndLongNamesGoWithTheirEntries) {
  struct Case {
    const char* name;
    bool withLabel;
  };
  for (Case c : {Case{"label after a long name", true}, Case{"no label", false}}) {
    SCOPED_TRACE(c.name);
    FatImageOptions options;
    if (!c.withLabel) options.label.clear();
    ASSERT_TRUE(image_.Make(options));
    // The label entry mkfs made goes; a long-named file takes slot 0 and the label, when
    // there is one, comes after it.
    PutSlot(RootCluster(), 0, Slot{});
    ASSERT_TRUE(image_.AddFile("::/first long name.txt", "first"));
    if (c.withLabel) {
      auto slots = image_.RootSlots();
      // A first byte of 0 marks the end of the directory. The long name takes slots 0 to 2 (two
      // pieces and the short entry), so the label lands in slot 3.
      size_t end = 0;
      while (slots[end][0] != 0) ++end;
      PutSlot(RootCluster(), end, ShortSlot("KORVANEL   ", 0x08, 0, 0));
    }
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", "[p]"));
    // Shows that the hand-made directory is valid before the tidy, so a later complaint is the
    // tidy's doing.
    ASSERT_TRUE(image_.Fsck().Clean()) << image_.Fsck().output;
    ASSERT_TRUE(Tidy()) << Pane();
    EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
    auto slots = image_.RootSlots();
    if (c.withLabel) {
      EXPECT_EQ(std::string(slots[0].begin(), slots[0].begin() + 11), "KORVANEL   ");
      EXPECT_EQ(std::string(slots[1].begin(), slots[1].begin() + 11), "PROFILE INI");
    } else {
      EXPECT_EQ(std::string(slots[0].begin(), slots[0].begin() + 11), "PROFILE INI");
    }
    ExpectWhole();
  }
}

// A matching name is not enough to be kept: the directory entry goes, and so do the clusters of
// the folder and of the file in it.
TEST_F(DamagedCardTest, FolderNamedProfileIniIsNoProfile) {
  ASSERT_TRUE(image_.MakeDir("::/PROFILE.INI"));
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI/INNER.TXT", std::string(900, 'i')));
  ASSERT_TRUE(image_.AddFile("::/OTHER.TXT", "o"));
  ASSERT_TRUE(Tidy()) << Pane();
  EXPECT_TRUE(image_.ListAll().empty());
  ExpectWhole();
}

TEST_F(DamagedCardTest, LabelAttributeInsideAFolderIsAFileWhoseClustersAreFreed) {
  ASSERT_TRUE(image_.MakeDir("::/SUB"));
  ASSERT_TRUE(image_.AddFile("::/SUB/ODD.TXT", std::string(1200, 'o')));
  uint32_t sub =
      FatImage::SlotCluster(image_.RootSlots()[image_.FindSlot(RootCluster(), "SUB        ")]);
  int odd = image_.FindSlot(sub, "ODD     TXT");
  // Slots 0 and 1 of a folder are its "." and ".." entries.
  ASSERT_GE(odd, 2);
  auto slots = image_.ClusterSlots(sub);
  // The label bit means a volume label only in the root. If the entry were passed over as one
  // here, its 1200 bytes would stay allocated with no owner, and fsck.fat would complain.
  slots[odd][11] = 0x08 | 0x20;
  PutSlot(sub, odd, slots[odd]);
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", "[p]"));
  ASSERT_TRUE(Tidy()) << Pane();
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  ExpectWhole();
}

TEST_F(DamagedCardTest, ChainsSharedWithTheRootOrTheProfileStopTheTidyBeforeAnyWrite) {
  struct Case {
    const char* name;
    bool toRoot;
  };
  for (Case c : {Case{"into the root", true}, Case{"into the profile", false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", "[p]"));
    ASSERT_TRUE(image_.AddFile("::/NOTES.TXT", std::string(700, 'n')));
    int notes = image_.FindSlot(RootCluster(), "NOTES   TXT");
    uint32_t profile =
        FatImage::SlotCluster(image_.RootSlots()[image_.FindSlot(RootCluster(), "PROFILE INI")]);
    uint32_t target = c.toRoot ? RootCluster() : profile;
    auto slots = image_.RootSlots();
    Slot s = slots[notes];
    // Only the low half of the cluster number is replaced, which is enough while both the old and
    // the new number are below 65536.
    s[26] = static_cast<uint8_t>(target);
    s[27] = static_cast<uint8_t>(target >> 8);
    PutSlot(RootCluster(), notes, s);
    // Taken after the damage is done, so the comparison shows that the tidy itself wrote nothing.
    auto before = ReadBytes(image_.Path());
    // Without this the second case could pass on the message of the first.
    pane_.Clear();
    EXPECT_FALSE(Tidy());
    EXPECT_NE(pane_.Text().find("The cluster chain of NOTES.TXT is shared with another entry"),
              std::string::npos)
        << Pane();
    EXPECT_EQ(ReadBytes(image_.Path()), before);
  }
}

TEST_F(DamagedCardTest, HandMadeOddities) {
  struct Case {
    const char* name;
    // Run once the image is filled and before the tidy, so the slots and clusters are looked up on
    // that case's own card.
    std::function<void()> make;
    // Only the FAT in use is written; fsck.fat compares the others all the same.
    bool onlyActiveFat = false;
  };
  const std::vector<Case> cases = {
      {"reserved top FAT bits set",
       [this] {
         uint32_t c = FatImage::SlotCluster(
             image_.RootSlots()[image_.FindSlot(RootCluster(), "NOTES   TXT")]);
         // FAT32 entries use 28 bits and the top four must be ignored when read: with c = 3 the
         // entry becomes 0xF0000004 and still means cluster 4. Both copies get it so that they
         // stay alike.
         for (uint32_t copy : {0u, 1u}) image_.SetFatEntry(c, 0xF0000000 | (c + 1), copy);
       }},
      {"FAT mirroring off",
       [this] {
         // Bit 7 of this field turns mirroring off and the low four bits name the FAT in use, here
         // number 0. The backup boot sector in sector 6 gets the same value so that the two agree.
         image_.PutLe16At(40, 0x0080);
         image_.PutLe16At(6 * 512 + 40, 0x0080);
       },
       true},
      {"name starting with 0x05",
       [this] {
         int n = image_.FindSlot(RootCluster(), "NOTES   TXT");
         auto slots = image_.RootSlots();
         // 0x05 stands for a real first byte of 0xE5, which would otherwise mark the entry as
         // deleted.
         slots[n][0] = 0x05;
         PutSlot(RootCluster(), n, slots[n]);
       }},
      {"long-name piece with a wrong checksum",
       [this] {
         int n = image_.FindSlot(RootCluster(), "ALONGF~1TXT");
         auto slots = image_.RootSlots();
         // Byte 13 holds the checksum of the short name; after the change the piece no longer
         // belongs to the entry behind it.
         slots[n - 1][13] ^= 0x55;
         PutSlot(RootCluster(), n - 1, slots[n - 1]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.AddFile("::/NOTES.TXT", std::string(1000, 'n')));
    ASSERT_TRUE(image_.AddFile("::/a long file name.txt", std::string(600, 'l')));
    // With the label, NOTES.TXT and the three slots of the long name, these push the profile's
    // entry to slot 23, byte 736, in the root's second 512-byte sector.
    for (int i = 0; i < 18; ++i)
      ASSERT_TRUE(image_.AddFile("::/F" + std::to_string(i) + ".TXT", std::string(300, 'f')));
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", std::string(800, 'p')));
    c.make();
    ASSERT_TRUE(Tidy()) << Pane();
    EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
    EXPECT_EQ(image_.Type("::/PROFILE.INI"), std::string(800, 'p'));
    FsckResult fsck = image_.Fsck();
    for (const std::string& line : fsck.complaints) {
      bool copies = line.find("FATs differ but appear to be intact") != std::string::npos ||
                    line.find("Using first FAT") != std::string::npos ||
                    line.find("Leaving filesystem unchanged") != std::string::npos;
      if (!(c.onlyActiveFat && copies)) ADD_FAILURE() << fsck.output;
    }
    if (c.onlyActiveFat) {
      EXPECT_NE(image_.FatEntry(2, 1), 0u);  // the copy not in use
    }
  }
}

TEST_F(DamagedCardTest, FormatKeepsALabelWithUnsafeBytesMadeSafe) {
  // Labels written by other systems; what the format keeps must be a label fsck.fat calls
  // valid (no byte beyond ASCII, none FAT forbids, no leading blank, not blank).
  struct Case {
    const char* name;
    std::string onCard;  // the 11 bytes of the root's label entry
    std::string kept;
  };
  // The second label loses its two leading blanks and is filled up with two at the end; one with
  // nothing left falls back to KORVANEL.
  const Case cases[] = {
      {"a byte beyond ASCII and a forbidden one", "CAF\xC9 REC*  ", "CAF_ REC_  "},
      {"leading blanks", "  ' REC 5  ", "' REC 5    "},
      {"blanks only", "           ", "KORVANEL   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    // Only the root entry is changed, so the first two expected labels can come from nowhere else.
    PutSlot(RootCluster(), 0, ShortSlot(c.onCard, 0x08, 0, 0));
    ui_.answers = {MsgResult::kYes};
    ASSERT_TRUE(ui::FormatCard(Choice(), &pane_, ui_)) << Pane();
    // The label field of a FAT32 boot sector, which must agree with the root entry.
    auto boot = image_.ReadAt(71, 11);
    EXPECT_EQ(std::string(boot.begin(), boot.end()), c.kept);
    auto slots = image_.RootSlots();
    EXPECT_EQ(std::string(slots[0].begin(), slots[0].begin() + 11), c.kept);
    ExpectWhole();
  }
}

TEST_F(DamagedCardTest, NamedPipesAreRefusedAtOnceAndTheCardIsLeftAlone) {
  std::string fifo = dir_.File("pipe.LST");
  // Opening a pipe to read normally blocks until someone writes to it, and nobody does here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto before = ReadBytes(image_.Path());
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ui::TransferPlayList(Choice(), fifo, ui_));
  EXPECT_FALSE(ui::WriteFirmware(Choice(), fifo, &pane_, ui_));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // This comes from the firmware job, as the play-list transfer is not given the pane.
  EXPECT_NE(Pane().find("Cannot open " + fifo + "."), std::string::npos);
  EXPECT_EQ(ReadBytes(image_.Path()), before);
}

}  // namespace
}  // namespace tk6200::test
