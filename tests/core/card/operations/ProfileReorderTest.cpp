/*
 * Exercises the stage that cleans a card's root directory, run on a FAT32 image file with a
 * scripted device that counts or fails reads and writes. Each test seeds an image, mounts it in a
 * session, and runs either Clean or the RootCleanup steps one by one in the order place, remove,
 * move, write. The first three steps issue no device write; WriteRootDir is the step that changes
 * the card. Once the session is released, the tests judge the image itself by its listing, root
 * slots, FAT entries, FSInfo sector and fsck output, along with the text left in the pane.
 */
#include <cerrno>

#include "card/fat/SlotRecord.h"
#include "card/operations/CardMessages.h"
#include "card/operations/RootCleanup.h"
#include "core/card/session/EngineTestBase.h"

namespace tk6200::test {
namespace {

const std::string kProfileText = "[profile]\nmode=1\n";

class ProfileReorderTest : public EngineTest {
 protected:
  // The base set-up has to run first; the tool check comes after it, since seeding and judging an
  // image both rely on the external FAT tools.
  void SetUp() override {
    EngineTest::SetUp();
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
  }

  // The clean stage as the preparation pipeline runs it; false where it would stop.
  bool Clean(TestSession& disk, const std::string& profile) {
    if (!disk.Mount(image_.Path())) return false;
    RootCleanup root(disk);
    if (!profile.empty() && !root.PlaceProfileFirst(profile)) return false;
    if (!root.RemoveAllButProfile(profile)) return false;
    // The result is dropped on purpose: a false return can simply mean that no lower cluster is
    // free, as CardAlreadyInShapeEndsWellWithoutWritingTheFat shows, and that must not stop the
    // clean.
    if (!profile.empty()) root.MoveFatForFile("PROFILE.INI");
    return root.WriteRootDir();
  }

  // Root directory slots from 1 on must all be free (all zero after a format).
  void ExpectOnlyLabel(size_t keep) {
    // The parameter is the number of leading slots allowed to be in use: 1 for the label alone, 2
    // for the label plus the profile in slot 1. Slots below it, other than the label, are not
    // looked at here.
    auto slots = image_.RootSlots();
    EXPECT_EQ(std::string(slots[0].begin(), slots[0].begin() + 11), "KORVANEL   ");
    for (size_t i = keep; i < slots.size(); ++i) {
      EXPECT_TRUE(slots[i] == (std::array<uint8_t, 32>{})) << "slot " << i;
    }
  }

  // Compares the card with itself in two ways: fsck must find nothing, and the free count stored
  // in FSInfo (offset 488) must equal the number of zero entries in the first FAT copy. The second
  // check catches a count that was not updated along with the FAT.
  void ExpectCardConsistent() {
    FsckResult fsck = image_.Fsck();
    EXPECT_TRUE(fsck.Clean()) << fsck.output;
    ImageLayout l = image_.Layout();
    uint32_t freeCount = image_.Le32At(l.fsInfoSector * 512ull + 488);
    std::vector<uint8_t> fat = image_.ReadAt(l.FatOffset(0), l.fatSectors * 512ull);
    uint32_t used = 0;
    // Cluster numbers begin at 2, so the last one is dataClusters + 1: with 100 data clusters the
    // loop covers 2 to 101. Entries 0 and 1 are reserved and would spoil the count.
    for (uint32_t n = 2; n <= l.dataClusters + 1; ++n) {
      // An entry is four bytes, and a cluster is free only when all of them are zero; joining them
      // with OR avoids having to assemble the number.
      used += (fat[4 * n] | fat[4 * n + 1] | fat[4 * n + 2] | fat[4 * n + 3]) != 0 ? 1 : 0;
    }
    EXPECT_EQ(freeCount, l.dataClusters - used);
  }

  // A card seeded the way the format leaves it, plus clutter in front of the profile.
  void SeedClutteredCard(const std::string& profileContent) {
    // The order matters, because what comes before the profile is what gets freed below it. With
    // the 512-byte clusters of a 16-slot root, the folder takes 1 cluster, the songs 2 and 1, and
    // the notes 3: seven clusters that the clean can free. A failed ASSERT leaves only this
    // helper, not the calling test.
    ASSERT_TRUE(image_.MakeDir("::/Music Folder"));  // long name + short entry
    ASSERT_TRUE(image_.AddFile("::/Music Folder/first song.wav", std::string(700, '1')));
    ASSERT_TRUE(image_.AddFile("::/Music Folder/SECOND.WAV", std::string(300, '2')));
    ASSERT_TRUE(image_.AddFile("::/NOTES.TXT", std::string(1200, 'n')));
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", profileContent));
    ASSERT_TRUE(image_.AddFile("::/AFTER.TXT", "after"));
    ASSERT_TRUE(image_.Fsck().Clean());
  }

  // Built on the directory inherited from the base, which exists before this member and outlives
  // it.
  FatImage image_{dir_};
};

// An empty profile path means a plain format, so PROFILE.INI goes too. The nested folder makes the
// removal descend two levels, and the empty file has no cluster at all, so its entry must be
// dropped without following a chain.
TEST_F(ProfileReorderTest, FormatLeavesOnlyTheLabelAndFreesEveryCluster) {
  ASSERT_TRUE(image_.Make());
  SeedClutteredCard(kProfileText);
  ASSERT_TRUE(image_.MakeDir("::/Music Folder/Inner"));
  ASSERT_TRUE(image_.AddFile("::/Music Folder/Inner/DEEP.TXT", std::string(2000, 'd')));
  ASSERT_TRUE(image_.AddFile("::/EMPTY.TXT", ""));
  auto disk = NewDisk();
  ASSERT_TRUE(Clean(*disk, ""));
  // The session ends before the image is examined, so the checks see what it finally left on the
  // card.
  disk.reset();

  EXPECT_TRUE(image_.ListAll().empty());
  ExpectOnlyLabel(1);
  ExpectCardConsistent();
  // The next-free hint points at the lowest cluster the clean freed.
  EXPECT_LE(image_.Le32At(image_.Layout().fsInfoSector * 512ull + 492), 3u);
}

TEST_F(ProfileReorderTest, TransferPutsTheProfileFirstInTheLowestFreeCluster) {
  ASSERT_TRUE(image_.Make());
  SeedClutteredCard(kProfileText);
  ImageLayout layout = image_.Layout();
  int profileSlot = image_.FindSlot(layout.rootCluster, RawName("PROFILE.INI"));
  // Slot 1 is where the profile has to end up, so a start above 1 proves that the directory entry
  // really moves.
  ASSERT_GT(profileSlot, 1);
  uint32_t oldCluster = FatImage::SlotCluster(image_.RootSlots()[profileSlot]);

  auto disk = NewDisk();
  ASSERT_TRUE(disk->Mount(image_.Path()));
  RootCleanup root(*disk);
  auto before = image_.RootSlots();
  ASSERT_TRUE(root.PlaceProfileFirst("/home/user/field.kvprof"));
  // Placing the profile only rearranges the directory held in memory; the card still has the old
  // order at this point.
  EXPECT_TRUE(script_->writeOffsets.empty());

  // Has to come before the move: removing the folder is what frees cluster 3, the cluster the
  // profile then moves into.
  ASSERT_TRUE(root.RemoveAllButProfile("/home/user/field.kvprof"));
  EXPECT_TRUE(root.MoveFatForFile("PROFILE.INI"));
  ASSERT_TRUE(root.WriteRootDir());
  disk.reset();

  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), kProfileText);
  // Two slots are in use now: the label, then the profile.
  ExpectOnlyLabel(2);
  uint32_t newCluster = FatImage::SlotCluster(image_.RootSlots()[1]);
  EXPECT_EQ(newCluster, 3u);  // the freed folder's cluster, right after the root
  EXPECT_LT(newCluster, oldCluster);
  // The cluster the profile came from must be released as well, or it would stay allocated with
  // nothing pointing at it.
  EXPECT_EQ(image_.FatEntry(oldCluster), 0u);
  ExpectCardConsistent();
  // The whole pane is compared, from the volume line of the mount to the closing text, so an
  // extra, missing or reordered message fails the test.
  EXPECT_EQ(Pane(), kPaneOpen + "Volume id:      KORVANEL   \n" +
                        "\nPlace profile.ini first in directory"
                        "\nRemove files after profile.ini"
                        "\nMove data for file PROFILE.INI" +
                        kPaneClose);
}

// A profile longer than one cluster: just over 9000 bytes in clusters of 4096 needs three. Only
// the first cluster is copied to the lower place, and its new FAT entry takes over the link to the
// second.
TEST_F(ProfileReorderTest, OnlyTheFirstClusterOfALongProfileMoves) {
  ASSERT_TRUE(image_.Make(FatImageOptions::Clustered(8, 270000)));
  std::string longProfile;
  // The lines are numbered so that no two are alike; a lost or swapped cluster therefore changes
  // the text read back at the end.
  for (int i = 0; longProfile.size() < 9000; ++i) longProfile += "line " + std::to_string(i) + "\n";
  SeedClutteredCard(longProfile);
  ImageLayout layout = image_.Layout();
  ASSERT_EQ(layout.ClusterBytes(), 4096u);
  int profileSlot = image_.FindSlot(layout.rootCluster, RawName("PROFILE.INI"));
  uint32_t oldFirst = FatImage::SlotCluster(image_.RootSlots()[profileSlot]);
  // The FAT entry of the first cluster holds the number of the second, which is the link that has
  // to survive the move.
  uint32_t second = image_.FatEntry(oldFirst);

  auto disk = NewDisk();
  ASSERT_EQ(disk->Mount(image_.Path()), true);
  // A slot is 32 bytes, so a root cluster of 4096 bytes holds 4096 / 32 = 128 of them.
  EXPECT_EQ(disk->Root()->SlotCount(), 128u);
  // Clean mounts the image itself, so the mount made for the slot count is closed first.
  disk->Close();
  ASSERT_TRUE(Clean(*disk, "field.kvprof"));
  disk.reset();

  uint32_t newFirst = FatImage::SlotCluster(image_.RootSlots()[1]);
  EXPECT_EQ(newFirst, 3u);
  EXPECT_EQ(image_.FatEntry(newFirst), second);  // the rest of the chain stays where it was
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), longProfile);
  ExpectOnlyLabel(2);
  ExpectCardConsistent();
}

// The profile already stands in slot 1 with the lowest possible cluster, and the only other file
// owns no cluster. The directory still has to be written to drop that file, but the FAT has
// nothing to change.
TEST_F(ProfileReorderTest, CardAlreadyInShapeEndsWellWithoutWritingTheFat) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", kProfileText));
  ASSERT_TRUE(image_.AddFile("::/EMPTY.TXT", ""));  // no clusters to free
  // The first 4096 bytes of the FAT are 1024 entries, which include the root, the profile and the
  // clusters right behind them.
  std::vector<uint8_t> fatBefore = image_.ReadAt(image_.Layout().FatOffset(0), 4096);

  auto disk = NewDisk();
  ASSERT_TRUE(disk->Mount(image_.Path()));
  RootCleanup root(*disk);
  // Drops what the mount printed, so the comparison below starts with the first cleaning step.
  pane_.Clear();
  ASSERT_TRUE(root.PlaceProfileFirst("p.kvprof"));
  EXPECT_TRUE(root.RemoveAllButProfile("p.kvprof"));
  EXPECT_TRUE(script_->writeOffsets.empty());
  // The profile sits right after the root directory: nothing lower is free.
  EXPECT_FALSE(root.MoveFatForFile("PROFILE.INI"));
  EXPECT_TRUE(script_->writeOffsets.empty());
  // Writing succeeds although the move returned false: a profile that stays put is a normal result
  // here, not an error.
  ASSERT_TRUE(root.WriteRootDir());
  EXPECT_EQ(pane_.Text(),
            "\nPlace profile.ini first in directory\nRemove files after profile.ini"
            "\nMove data for file PROFILE.INI");
  disk.reset();

  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  EXPECT_EQ(image_.ReadAt(image_.Layout().FatOffset(0), 4096), fatBefore);
  ExpectCardConsistent();
}

TEST_F(ProfileReorderTest, FreshFormatWithNothingToCleanEndsWell) {
  ASSERT_TRUE(image_.Make());
  auto disk = NewDisk();
  // With no profile path, Clean skips placing and moving, so this covers removal and writing
  // alone. Finding nothing to remove must still count as success, since false would stop the
  // pipeline.
  EXPECT_TRUE(Clean(*disk, ""));
  disk.reset();
  ExpectOnlyLabel(1);
  ExpectCardConsistent();
}

TEST_F(ProfileReorderTest, MissingProfileIsReportedAndRemoveFallsBackToTheLabel) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/OTHER.INI", "x"));
  ASSERT_TRUE(image_.AddFile("::/MORE.TXT", "y"));
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Mount(image_.Path()));
  RootCleanup root(*disk);
  pane_.Clear();
  // An empty path is turned down silently. Only a path that was given starts the step, with its
  // heading and, here, the message that no profile was found.
  EXPECT_FALSE(root.PlaceProfileFirst(""));
  EXPECT_EQ(pane_.Text(), "");
  EXPECT_FALSE(root.PlaceProfileFirst("p.kvprof"));
  EXPECT_EQ(pane_.Text(), "\nPlace profile.ini first in directory\nProfile.ini not found");
  pane_.Clear();
  // Without a profile the removal keeps the label alone and still succeeds, so both files go.
  EXPECT_TRUE(root.RemoveAllButProfile("p.kvprof"));
  EXPECT_EQ(pane_.Text(), "\nRemove files after profile.ini\nNo Profile.ini ");
  EXPECT_TRUE(root.WriteRootDir());
  pane_.Clear();
  // The directory no longer holds a file of this name, which is reported in the pane as well as by
  // the false return.
  EXPECT_FALSE(root.MoveFatForFile("PROFILE.INI"));
  EXPECT_EQ(pane_.Text(), "\nMove data for file PROFILE.INI\nNo file to move PROFILE.INI");
  disk.reset();
  EXPECT_TRUE(image_.ListAll().empty());
  ExpectCardConsistent();
}

// Two rules for names meet here. Placing and removing accept PROFILE1.TXT because it starts with
// PROFILE, while the move looks for exactly the name it is given.
TEST_F(ProfileReorderTest, AnyNameStartingWithProfileCountsAndMoveMatchesTheExactName) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/A.TXT", std::string(600, 'a')));
  ASSERT_TRUE(image_.AddFile("::/PROFILE1.TXT", "one"));
  ASSERT_TRUE(image_.AddFile("::/B.TXT", "b"));
  auto disk = NewDisk();
  ASSERT_TRUE(disk->Mount(image_.Path()));
  RootCleanup root(*disk);
  ASSERT_TRUE(root.PlaceProfileFirst("p"));
  ASSERT_TRUE(root.RemoveAllButProfile("p"));
  // PROFILE.INI is not on this card: the entry that was kept is PROFILE1.TXT, and a matching start
  // is not enough for the move.
  EXPECT_FALSE(root.MoveFatForFile("PROFILE.INI"));
  EXPECT_TRUE(root.MoveFatForFile("PROFILE1.TXT"));
  ASSERT_TRUE(root.WriteRootDir());
  disk.reset();
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE1.TXT"}));
  EXPECT_EQ(image_.Type("::/PROFILE1.TXT"), "one");
  // The 600 bytes of A.TXT take two clusters of 512, starting at 3, right after the root. Once
  // they are freed, the profile moves down to 3.
  EXPECT_EQ(FatImage::SlotCluster(image_.RootSlots()[1]), 3u);
  ExpectCardConsistent();
}

TEST_F(ProfileReorderTest, DeletedFolderEntryNeverFreesTheClustersItOnceHad) {
  // A deleted folder whose old cluster now belongs to the profile.
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.MakeDir("::/OLD"));
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", kProfileText));
  ASSERT_TRUE(image_.AddFile("::/X.TXT", "x"));
  ImageLayout layout = image_.Layout();
  int oldSlot = image_.FindSlot(layout.rootCluster, RawName("OLD"));
  int profileSlot = image_.FindSlot(layout.rootCluster, RawName("PROFILE.INI"));
  ASSERT_EQ(oldSlot, 1);
  ASSERT_EQ(profileSlot, 2);
  uint32_t oldCluster = FatImage::SlotCluster(image_.RootSlots()[oldSlot]);
  uint32_t profileCluster = FatImage::SlotCluster(image_.RootSlots()[profileSlot]);
  // Byte position of the folder's slot: the start of the root cluster plus 32 bytes for each slot
  // before it, here 32 × 1.
  uint64_t slotAt = layout.ClusterOffset(layout.rootCluster) + 32ull * oldSlot;
  // 0xE5 as the first name byte marks a slot as deleted, while the rest of it, the cluster number
  // included, stays readable.
  image_.WriteAt(slotAt, {0xE5});
  // Offset 26 holds the low 16 bits of an entry's first cluster. From here on the deleted slot
  // names the profile's own cluster, so a clean that followed it would free the profile's data.
  image_.PutLe16At(slotAt + 26, static_cast<uint16_t>(profileCluster));
  // The folder's former cluster is made free in both FAT copies, and the FSInfo count goes up by
  // one to match. Otherwise fsck would complain about the seeded card before the clean has even
  // run.
  image_.SetFatEntry(oldCluster, 0, 0);
  image_.SetFatEntry(oldCluster, 0, 1);
  uint64_t freeAt = layout.fsInfoSector * 512ull + 488;
  image_.PutLe32At(freeAt, image_.Le32At(freeAt) + 1);
  ASSERT_TRUE(image_.Fsck().Clean()) << image_.Fsck().output;

  auto disk = NewDisk();
  ASSERT_TRUE(Clean(*disk, "p.kvprof"));
  disk.reset();
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), kProfileText);
  // The folder's old cluster is the lowest free one, so the profile moves there with its text
  // intact.
  EXPECT_EQ(FatImage::SlotCluster(image_.RootSlots()[1]), oldCluster);
  ExpectCardConsistent();
}

// A first name byte above 0x7F belongs to a live file: only 0x00 and 0xE5 mark a slot as free. The
// file's entry and its two clusters of 512 bytes (900 bytes) must go like those of a plain ASCII
// name.
TEST_F(ProfileReorderTest, NamesInTheCardCodePageAreFreedToo) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", kProfileText));
  ASSERT_TRUE(image_.AddFile("::/\xc3\x84mlaut.txt", std::string(900, 'u')));  // first byte 0x8E
  bool found = false;
  for (const auto& slot : image_.RootSlots()) {
    // Attribute 0x0F marks a piece of a long name, whose first byte is a sequence number, so such
    // slots are left out. The check makes sure the tool really stored the byte this test depends
    // on.
    if (slot[0] == 0x8E && slot[11] != 0x0F) found = true;
  }
  ASSERT_TRUE(found);
  auto disk = NewDisk();
  ASSERT_TRUE(Clean(*disk, "p.kvprof"));
  disk.reset();
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  ExpectCardConsistent();
}

TEST_F(ProfileReorderTest, FullRootClusterIsClearedWithFreeSlots) {
  ASSERT_TRUE(image_.Make());
  // The label and 15 files fill the root's 16 slots: the second-to-last one is live.
  for (int i = 1; i <= 15; ++i)
    ASSERT_TRUE(image_.AddFile("::/F" + std::to_string(i) + ".TXT", "f"));
  // A full directory cluster has no zero slot to mark the end, so the clean has to stop at the end
  // of the cluster. This makes sure that the seeding got that far.
  ASSERT_NE(image_.RootSlots()[14][0], 0);
  auto disk = NewDisk();
  ASSERT_TRUE(Clean(*disk, ""));
  disk.reset();
  EXPECT_TRUE(image_.ListAll().empty());
  ExpectOnlyLabel(1);
  ExpectCardConsistent();
}

TEST_F(ProfileReorderTest, FolderSpanningSeveralClustersIsFreedWhole) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.MakeDir("::/BIG"));
  // With its two dot entries the folder holds 42 slots. At 16 slots to a cluster of 512 bytes that
  // takes three clusters, all of which have to be freed.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(image_.AddFile("::/BIG/F" + std::to_string(i), "x"));
  uint32_t big = FatImage::SlotCluster(image_.RootSlots()[1]);
  // Two steps along the chain: the entry of the second cluster must hold the number of a third,
  // not the end mark.
  ASSERT_NE(image_.FatEntry(image_.FatEntry(big)), 0x0FFFFFFFu);  // three clusters at least
  auto disk = NewDisk();
  ASSERT_TRUE(Clean(*disk, ""));
  disk.reset();
  EXPECT_TRUE(image_.ListAll().empty());
  ExpectCardConsistent();
}

TEST_F(ProfileReorderTest, FolderThatLeadsBackIsClearedOnceAndTheRootSurvives) {
  struct Case {
    const char* name;
    bool toRoot;  // else to its own parent folder
  };
  for (Case c : {Case{"to the root", true}, Case{"to its parent", false}}) {
    SCOPED_TRACE(c.name);
    // Each case starts on a new image, because the one before left a damaged folder behind.
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.MakeDir("::/SUB"));
    ASSERT_TRUE(image_.MakeDir("::/SUB/LOOP"));
    ASSERT_TRUE(image_.AddFile("::/SUB/DATA.BIN", std::string(1000, 'z')));
    ImageLayout layout = image_.Layout();
    uint32_t sub = FatImage::SlotCluster(image_.RootSlots()[1]);
    int loopSlot = image_.FindSlot(sub, RawName("LOOP"));
    // Slots 0 and 1 of a folder are its dot entries, so a real entry cannot come before slot 2.
    ASSERT_GE(loopSlot, 2);
    uint32_t loop = FatImage::SlotCluster(image_.ClusterSlots(sub)[loopSlot]);
    uint64_t at = layout.ClusterOffset(sub) + 32ull * loopSlot;
    uint32_t target = c.toRoot ? layout.rootCluster : sub;
    // A first cluster is stored in two halves, the low 16 bits at offset 26 and the high 16 at
    // offset 20. Both are set, so that LOOP now starts at the root or at SUB.
    image_.PutLe16At(at + 26, static_cast<uint16_t>(target));
    image_.PutLe16At(at + 20, static_cast<uint16_t>(target >> 16));
    // No entry points at LOOP's own cluster any more, so it is freed in both FAT copies. That
    // leaves the shared chain as the damage to be found.
    image_.SetFatEntry(loop, 0, 0);
    image_.SetFatEntry(loop, 0, 1);

    // A folder that shares its cluster with the root or an ancestor is a damaged card:
    // the clean names it and writes nothing.
    auto before = ReadBytes(image_.Path());
    auto disk = NewDisk();
    pane_.Clear();
    EXPECT_FALSE(Clean(*disk, ""));
    EXPECT_NE(pane_.Text().find("The cluster chain of SUB/LOOP is shared with another entry"),
              std::string::npos)
        << pane_.Text();
    disk.reset();
    // The whole image is compared byte for byte, so even a write to the FSInfo sector would show.
    EXPECT_EQ(ReadBytes(image_.Path()), before);
  }
}

// The directory goes to the card before the FAT. When the FAT write fails, the removed files are
// already gone from the directory and their clusters are merely lost, whereas the opposite order
// could leave live entries pointing at freed clusters.
TEST_F(ProfileReorderTest, FailedFatWriteIsReportedAfterTheDirectoryAndLeavesOnlyLostClusters) {
  struct Case {
    std::string profile;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"p.kvprof", "\nRemoveAll(ButProfile): Write FAT failed!"},
      {"", "\nRemoveAllButProfile: Write FAT failed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    ASSERT_TRUE(image_.Make());
    SeedClutteredCard(kProfileText);
    // A new script for each case drops the write failure set up by the case before.
    script_ = std::make_shared<DeviceScript>();
    auto disk = NewDisk();
    ASSERT_TRUE(disk->Mount(image_.Path()));
    RootCleanup root(*disk);
    if (!c.profile.empty()) {
      ASSERT_TRUE(root.PlaceProfileFirst(c.profile));
    }
    // Removal itself writes nothing, so the third write, the one set to fail below, falls within
    // WriteRootDir.
    ASSERT_TRUE(root.RemoveAllButProfile(c.profile));
    // Writes: the FSInfo count marked unknown, the root directory's sector, then the FAT.
    script_->Fail(DeviceOp::Write, 3, EIO);
    pane_.Clear();
    EXPECT_FALSE(root.WriteRootDir());
    EXPECT_NE(pane_.Text().find(c.message), std::string::npos) << pane_.Text();
    EXPECT_NE(pane_.Text().find(kFormatAgain), std::string::npos);
    disk.reset();
    // Allocated clusters without an owner and an unknown free count are the damage to be expected
    // here. Anything else fsck reports, such as a bad chain or a broken entry, fails the test.
    for (const std::string& line : image_.Fsck().complaints) {
      if (line.find("Reclaimed") != std::string::npos ||
          line.find("unused cluster") != std::string::npos)
        continue;
      // The advisory free count is marked unknown until the last write.
      if (line.find("Free cluster summary uninitialized") != std::string::npos ||
          line.find("Leaving filesystem unchanged") != std::string::npos)
        continue;
      ADD_FAILURE() << line;
    }
  }
}

TEST_F(ProfileReorderTest, UnreadableFolderStopsTheRemovalBeforeAnythingIsWritten) {
  // Its files' clusters would stay allocated with nothing pointing at them.
  ASSERT_TRUE(image_.Make());
  SeedClutteredCard(kProfileText);
  auto disk = NewDisk();
  // The mount makes reads of its own, so the failure is set up only after it, for one read beyond
  // those counted so far.
  ASSERT_TRUE(disk->Mount(image_.Path()));
  script_->Fail(DeviceOp::Read, script_->calls[DeviceOp::Read] + 1, EIO);  // the folder
  pane_.Clear();
  RootCleanup root(*disk);
  EXPECT_FALSE(root.RemoveAllButProfile(""));
  // A position of 0 means that the pane starts with the read error; EIO shows up as code 5.
  EXPECT_EQ(pane_.Text().find("\nPC_read_sectors: Read failed at 0: 0x00000005\n"), 0u);
  EXPECT_TRUE(script_->writeOffsets.empty());
  disk.reset();
  EXPECT_TRUE(image_.Fsck().Clean());
  // Everything seeded is still there: the folder, its two songs, the notes, the profile and
  // AFTER.TXT.
  EXPECT_EQ(image_.ListAll().size(), 6u);
}

}  // namespace
}  // namespace tk6200::test
