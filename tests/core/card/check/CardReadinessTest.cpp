/*
 * Checks the verdict on whether a memory card image is ready for the recorder. The parameterised
 * test makes a FAT image, lets one case spoil it, runs CheckCardReadiness on the image's path and
 * compares the last line of ReadinessReport with the outcome the case expects. Most spoilt cards
 * start from Prepared, so that one deliberate change decides the verdict. Two plain tests follow:
 * one reads the facts gathered from a good card, the other hands over paths that are no card.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "card/check/CardReadiness.h"
#include "support/FatImage.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200::test {
namespace {

// Two profiles, as the collection files hold them: a name of up to 8 characters and a
// zero byte, then the codes.
std::string Profiles(std::initializer_list<std::string> names) {
  std::string bytes;
  for (const std::string& name : names) {
    // A record is 32 bytes, padded with zeros. With a name of up to 8 characters byte 8 stays
    // zero, so the value put into byte 10 lies behind the name and cannot run into it.
    std::string record = name;
    record.resize(32, '\0');
    record[10] = 5;
    bytes += record;
  }
  return bytes;
}

// Looks the file up in the root directory and returns its first cluster, or 0 when there is no
// such entry. No data cluster has the number 0, so it cannot be mistaken for a real one.
uint32_t FileCluster(FatImage& card, const std::string& name) {
  int slot = card.FindSlot(card.Layout().rootCluster, RawName(name));
  return slot < 0 ? 0 : FatImage::SlotCluster(card.RootSlots()[static_cast<size_t>(slot)]);
}

// Changes the start cluster in the directory entry alone; the FAT and the data stay as they were,
// and the caller adjusts those where its case needs it. The file must exist in the root's first
// cluster, because the slot number goes straight into the offset.
void SetFileCluster(FatImage& card, const std::string& name, uint32_t cluster) {
  ImageLayout l = card.Layout();
  int slot = card.FindSlot(l.rootCluster, RawName(name));
  uint64_t at = l.ClusterOffset(l.rootCluster) + 32ull * static_cast<uint64_t>(slot);
  // A FAT32 entry splits its start cluster: the high 16 bits are at byte 20, the low 16 bits at
  // byte 26. Cluster 40 is stored as 0 and 40.
  card.PutLe16At(at + 20, static_cast<uint16_t>(cluster >> 16));
  card.PutLe16At(at + 26, static_cast<uint16_t>(cluster));
}

// A card as the recorder wants it, made by mkfs.fat and mtools: the label, PROFILE.INI
// right after it at the lowest data cluster, a play list.
void Prepared(FatImage& card) {
  // The order of the two files matters. Added first, PROFILE.INI gets slot 1 behind the label and
  // cluster 3 behind the root's cluster 2; the play list follows. A failed ASSERT here leaves this
  // helper only, and the calling test goes on.
  ASSERT_TRUE(card.AddFile("::/PROFILE.INI", Profiles({"DUSK", "NACHT\xE9"})));
  ASSERT_TRUE(card.AddFile("::/NIGHT.LST", std::string("A.WAV", 5) + std::string(11, '\0') +
                                               std::string("B.WAV", 5) + std::string(11, '\0')));
}

// One spoilt or good card. The name also becomes the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct ReadinessCase {
  const char* name;
  std::function<void(FatImage&)> make;
  bool ready;
  const char* reason;  // a part of the "Not ready" reason
};

class CardReadinessTest : public ::testing::TestWithParam<ReadinessCase> {
 protected:
  void SetUp() override { TK6200_SKIP_WITHOUT_FAT_TOOLS(); }
  // The image is built from the directory in its initializer, so dir_ has to be declared before
  // card_; it is also destroyed after it.
  TempDir dir_;
  FatImage card_{dir_};
};

TEST_P(CardReadinessTest, JudgesTheCardWithItsReason) {
  const ReadinessCase& c = GetParam();
  // The case name picks the format here: renaming "Fat16" would quietly give that case a FAT32
  // card.
  ASSERT_TRUE(
      card_.Make(std::string(c.name) == "Fat16" ? FatImageOptions::Fat16() : FatImageOptions{}));
  c.make(card_);
  CardReadiness card = CheckCardReadiness(card_.Path());
  std::string report = ReadinessReport(card);
  EXPECT_EQ(card.ready, c.ready) << report;
  // Cuts out the last line. The search starts at size - 2 to step over the closing line break: in
  // "a\nb\n" it finds index 1 and keeps "b\n". With a single line rfind gives npos, and npos + 1
  // is 0, so the whole report is kept.
  std::string last = report.substr(report.rfind('\n', report.size() - 2) + 1);
  if (c.ready) {
    EXPECT_EQ(last, "Ready for the recorder\n");
  } else {
    // A match at index 0 means that the line starts with the words, not merely that it holds them.
    EXPECT_EQ(last.rfind("Not ready: ", 0), 0u) << report;
    EXPECT_NE(last.find(c.reason), std::string::npos) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardReadinessTest,
    ::testing::Values(
        ReadinessCase{"Prepared", Prepared, true, ""},
        ReadinessCase{"NoProfile", [](FatImage&) {}, false, "no PROFILE.INI"},
        ReadinessCase{"ProfileNotFirst",
                      [](FatImage& card) {
                        ASSERT_TRUE(card.AddFile("::/NIGHT.LST", std::string(16, 'a')));
                        ASSERT_TRUE(card.AddFile("::/PROFILE.INI", Profiles({"DUSK"})));
                      },
                      false, "PROFILE.INI is not the first entry after the label"},
        ReadinessCase{"ProfileAfterADeletedEntry",
                      [](FatImage& card) {
                        ASSERT_TRUE(card.AddFile("::/OLD.WAV", "x"));
                        ASSERT_TRUE(card.AddFile("::/PROFILE.INI", Profiles({"DUSK"})));
                        // Deleting marks the entry but leaves it in its slot, so PROFILE.INI stays
                        // in slot 2 although no live file comes before it.
                        ASSERT_TRUE(card.Delete("::/OLD.WAV"));
                      },
                      false, "PROFILE.INI is not the first entry after the label"},
        ReadinessCase{"ProfileNotAtTheLowestCluster",
                      [](FatImage& card) {
                        Prepared(card);
                        // The data moved to cluster 40, both FATs and the entry with it.
                        uint32_t old = FileCluster(card, "PROFILE.INI");
                        ImageLayout l = card.Layout();
                        // One 512-byte cluster is enough, as the two profile records take 64
                        // bytes.
                        card.WriteAt(l.ClusterOffset(40), card.ReadAt(l.ClusterOffset(old), 512));
                        for (uint32_t copy = 0; copy < 2; ++copy) {
                          // One cluster is taken and one is given back, in both copies. The FATs
                          // still agree and the FSInfo free count still fits, which leaves the
                          // start cluster as the thing to complain about.
                          card.SetFatEntry(40, 0x0FFFFFFF, copy);
                          card.SetFatEntry(old, 0, copy);
                        }
                        SetFileCluster(card, "PROFILE.INI", 40);
                      },
                      false, "does not start at the lowest data cluster (40, not 3)"},
        ReadinessCase{"CrossLink",
                      [](FatImage& card) {
                        Prepared(card);
                        SetFileCluster(card, "NIGHT.LST", FileCluster(card, "PROFILE.INI"));
                      },
                      false, "is shared"},
        ReadinessCase{"SecondFatDiffers",
                      [](FatImage& card) {
                        Prepared(card);
                        // Values from 0x0FFFFFF8 up end a FAT32 chain, so this entry keeps its
                        // meaning in the second copy. The 77 on the next line sends the profile's
                        // chain somewhere else.
                        card.SetFatEntry(FileCluster(card, "NIGHT.LST"), 0x0FFFFFF8, 1);
                        card.SetFatEntry(FileCluster(card, "PROFILE.INI"), 77, 1);
                      },
                      false, "FAT copy 1 differs"},
        ReadinessCase{"FsInfoCountWrong",
                      [](FatImage& card) {
                        Prepared(card);
                        uint64_t fsInfo = card.Layout().fsInfoSector * 512ull;
                        // The free count is at byte 488 of the FSInfo sector; 9 too many leaves
                        // the signatures whole and the number wrong.
                        card.PutLe32At(fsInfo + 488, card.Le32At(fsInfo + 488) + 9);
                      },
                      false, "FSInfo free count"},
        ReadinessCase{"FsInfoZeroed",
                      [](FatImage& card) {
                        Prepared(card);
                        card.WriteAt(card.Layout().fsInfoSector * 512ull,
                                     std::vector<uint8_t>(512, 0));
                      },
                      false, "the FSInfo sector has no valid signatures"},
        ReadinessCase{"FsInfoTrailSignatureWrong",
                      [](FatImage& card) {
                        Prepared(card);
                        // The last four bytes hold the closing signature. The other two signatures
                        // stay right, so checking those alone would miss this card.
                        card.PutLe32At(card.Layout().fsInfoSector * 512ull + 508, 0);
                      },
                      false, "the FSInfo sector has no valid signatures"},
        ReadinessCase{"ErasedProfileRecords",
                      [](FatImage& card) {
                        // 320 bytes make ten whole records, so the length passes and the content
                        // has to be refused.
                        ASSERT_TRUE(card.AddFile("::/PROFILE.INI", std::string(320, '\xFF')));
                      },
                      false, "PROFILE.INI is no profile collection"},
        ReadinessCase{"ChainLeavesTheDataArea",
                      [](FatImage& card) {
                        Prepared(card);
                        // 0x0FFFFFF0 is below the end-of-chain values and far above the last
                        // cluster of this card, so it reads as a link to nowhere. Both copies get
                        // it, or the difference between them could be reported instead.
                        for (uint32_t copy = 0; copy < 2; ++copy)
                          card.SetFatEntry(FileCluster(card, "NIGHT.LST"), 0x0FFFFFF0, copy);
                      },
                      false, "leaves the data area"},
        ReadinessCase{"ProfileOfAWrongLength",
                      [](FatImage& card) {
                        ASSERT_TRUE(card.AddFile("::/PROFILE.INI", Profiles({"DUSK"}) + "x"));
                      },
                      false, "PROFILE.INI is no profile collection"},
        ReadinessCase{"ProfileWithoutNames",
                      [](FatImage& card) {
                        ASSERT_TRUE(card.AddFile("::/PROFILE.INI", std::string(64, '\0')));
                      },
                      false, "PROFILE.INI holds no profiles"},
        ReadinessCase{"PlayListOfAWrongLength",
                      [](FatImage& card) {
                        Prepared(card);
                        // Play list entries take 16 bytes each, as Prepared writes them; 17 bytes
                        // leave one over.
                        ASSERT_TRUE(card.AddFile("::/BAD.LST", std::string(17, 'b')));
                      },
                      false, "BAD.LST is no play list"},
        ReadinessCase{"Fat16", [](FatImage&) {}, false, "no FAT32 file system"},
        ReadinessCase{"FirmwareInAFreeCluster",
                      [](FatImage& card) {
                        Prepared(card);
                        // Sector 4096 lies in space no file uses. Data found there is told as a
                        // fact and does not spoil the verdict.
                        card.WriteAt(4096ull * 512, std::vector<uint8_t>(1024, 0xA5));
                      },
                      true, ""}),
    [](const ::testing::TestParamInfo<ReadinessCase>& param) { return param.param.name; });

TEST(CardReadinessFacts, APreparedCardTellsItsProfilesPlayListsAndSpace) {
  TK6200_SKIP_WITHOUT_FAT_TOOLS();
  TempDir dir;
  FatImage image(dir);
  ASSERT_TRUE(image.Make());
  Prepared(image);
  CardReadiness card = CheckCardReadiness(image.Path());
  EXPECT_EQ(card.label, "KORVANEL");
  // The byte 0xE9 written by Prepared comes back as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(card.profile.names, (std::vector<std::string>{"DUSK", "NACHT\xC3\xA9"}));
  EXPECT_EQ(card.profile.sizeBytes, 64u);
  ASSERT_EQ(card.playLists.size(), 1u);
  EXPECT_EQ(card.playLists[0].name, "NIGHT.LST");
  EXPECT_EQ(card.playLists[0].entries, (std::vector<std::string>{"A.WAV", "B.WAV"}));
  EXPECT_TRUE(card.onlyOurFiles);
  EXPECT_FALSE(card.firmwareFound);
  // Every cluster but the root's and one for each file is free.
  EXPECT_EQ(card.freeClusters, image.Layout().dataClusters - 3);
  EXPECT_EQ(card.FreeBytes(), uint64_t{card.freeClusters} * 512);

  // The same image is checked again with just this data added, so the changed answer can come from
  // nothing else.
  image.WriteAt(4096ull * 512, std::vector<uint8_t>(1024, 0xA5));
  EXPECT_TRUE(CheckCardReadiness(image.Path()).firmwareFound);
}

TEST(CardReadinessFacts, ACardThatCannotBeOpenedIsNotReady) {
  TempDir dir;
  CardReadiness card = CheckCardReadiness(dir.File("no-such-card.img"));
  EXPECT_FALSE(card.ready);
#ifdef _WIN32
  // Windows names its error code and speaks of drives.
  EXPECT_EQ(card.reason, "the card cannot be read: Can not open memory card " +
                             dir.File("no-such-card.img") +
                             ": No such file or directory (2). Check that the card is inserted "
                             "and the drive is right.");
#else
  EXPECT_EQ(card.reason, "the card cannot be read: Can not open memory card " +
                             dir.File("no-such-card.img") +
                             ": No such file or directory. Check that the card is inserted and "
                             "the path is right.");
#endif
  // A FIFO must not hang the check: it is no card.
  std::string fifo = dir.File("fifo");
  // Placed after the checks above so that they still run where FIFOs are not to be had.
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  // Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody
  // does here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(CheckCardReadiness(fifo).ready);
}

}  // namespace
}  // namespace tk6200::test
