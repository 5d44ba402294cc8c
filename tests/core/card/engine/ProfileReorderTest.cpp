/*
 * Tests the clean stage that empties a card, or empties it around a profile. PlaceProfileFirst
 * reorders the root slots in memory, RemoveAllButProfile frees the other entries' clusters and
 * writes the FAT if something was freed, MoveFatForFile brings the profile's first cluster down to
 * the lowest free one, and WriteRootDir puts the slots on the card at last. An empty profile path
 * asks for the plain format, which keeps the label alone. Results are judged from outside the
 * engine, by fsck and the mtools listing, while the pane text and the device script show what it
 * reported and wrote.
 */
#include <cerrno>

#include "EngineTestBase.h"
#include "card/engine/Fat32Dir.h"
#include "card/engine/Fat32Table.h"

namespace tk6200::test {
namespace {

// Short enough for a single cluster, so moving the first cluster moves the whole file.
const std::string kProfileText = "[profile]\nmode=1\n";

// Holds the image and the checks shared by the tests; the base class brings the scripted device,
// the pane and the temporary directory.
class ProfileReorderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
  }

  // The clean stage as the preparation pipeline runs it; false where it would stop.
  bool Clean(Fat32DiskCls& disk, const std::string& profile) {
    if (!disk.fat_mount(image_.Path())) return false;
    Fat32DirCls& root = *disk.RootDir();
    // The order of the steps is fixed. The removal clears what follows the profile, so the profile
    // has to be in slot 1 first, and the move can use a low cluster only once the removal has
    // freed it.
    if (!profile.empty() && !root.PlaceProfileFirst(profile)) return false;
    if (!root.RemoveAllButProfile(profile)) return false;
    // The result is dropped on purpose: false also means that no lower cluster was free, which is
    // a good end for a card already in shape.
    if (!profile.empty()) root.MoveFatForFile("PROFILE.INI");
    // Until this call the changed slots exist in memory only. Without it the card would keep its
    // old directory, whose entries point at clusters already freed.
    return root.WriteRootDir();
  }

  // Root directory slots from 1 on must all be free (all zero after a format).
  void ExpectOnlyLabel(size_t keep) {
    auto slots = image_.RootSlots();
    // A short name fills 11 bytes without a dot, so the label's 8 letters are followed by three
    // spaces.
    EXPECT_EQ(std::string(slots[0].begin(), slots[0].begin() + 11), "KORVANEL   ");
    // The parameter is the number of slots allowed to stay in use: 1 for the label, 2 for the
    // label and the profile. The rest must be zero in all 32 bytes, not merely marked as deleted.
    for (size_t i = keep; i < slots.size(); ++i) {
      EXPECT_TRUE(slots[i] == (std::array<uint8_t, 32>{})) << "slot " << i;
    }
  }

  // Compares the card with itself: fsck must find nothing, and the free count in FSInfo must match
  // a count made from the first FAT.
  void ExpectCardConsistent() {
    FsckResult fsck = image_.Fsck();
    EXPECT_TRUE(fsck.Clean()) << fsck.output;
    ImageLayout l = image_.Layout();
    uint32_t freeCount = image_.Le32At(l.fsInfoSector * 512ull + 488);
    std::vector<uint8_t> fat = image_.ReadAt(l.FatOffset(0), l.fatSectors * 512ull);
    uint32_t used = 0;
    for (uint32_t n = 2; n <= l.dataClusters + 1; ++n) {
      // An entry counts as used when one of its four bytes is not zero; its value does not matter
      // here. The root's own cluster is among the used ones.
      used += (fat[4 * n] | fat[4 * n + 1] | fat[4 * n + 2] | fat[4 * n + 3]) != 0 ? 1 : 0;
    }
    EXPECT_EQ(freeCount, l.dataClusters - used);
  }

  // A card seeded the way the format leaves it, plus clutter in front of the profile.
  void SeedClutteredCard(const std::string& profileContent) {
    // The folder comes first, so its cluster is the lowest that cleaning can free, and the profile
    // ends up behind several slots. A failed ASSERT leaves this helper only, not the test that
    // called it.
    ASSERT_TRUE(image_.MakeDir("::/Music Folder"));  // long name + short entry
    ASSERT_TRUE(image_.AddFile("::/Music Folder/first song.wav", std::string(700, '1')));
    ASSERT_TRUE(image_.AddFile("::/Music Folder/SECOND.WAV", std::string(300, '2')));
    ASSERT_TRUE(image_.AddFile("::/NOTES.TXT", std::string(1200, 'n')));
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", profileContent));
    ASSERT_TRUE(image_.AddFile("::/AFTER.TXT", "after"));
    ASSERT_TRUE(image_.Fsck().Clean());
  }

  FatImage image_{dir_};
};

TEST_F(ProfileReorderTest, FormatLeavesOnlyTheLabelAndFreesEveryCluster) {
  ASSERT_TRUE(image_.Make());
  SeedClutteredCard(kProfileText);
  // A folder within a folder: the removal has to go down more than one level to reach the clusters
  // of DEEP.TXT.
  ASSERT_TRUE(image_.MakeDir("::/Music Folder/Inner"));
  ASSERT_TRUE(image_.AddFile("::/Music Folder/Inner/DEEP.TXT", std::string(2000, 'd')));
  // An empty file has no cluster; its start cluster is 0 and there is no chain to follow.
  ASSERT_TRUE(image_.AddFile("::/EMPTY.TXT", ""));
  auto disk = NewDisk();
  ASSERT_TRUE(Clean(*disk, ""));
  // The one cluster still in use is the root directory's.
  EXPECT_EQ(disk->FatTable()->CountFreeClusters(), disk->Boot().dataClusterCount - 1);
  // Destroys the disk before the image is looked at from outside, so that nothing is still held
  // open by the engine.
  disk.reset();

  EXPECT_TRUE(image_.ListAll().empty());
  ExpectOnlyLabel(1);
  ExpectCardConsistent();
  // The next-free hint: with the root in cluster 2, cluster 3 is the lowest free one.
  EXPECT_EQ(image_.Le32At(image_.Layout().fsInfoSector * 512ull + 492), 3u);
}

TEST_F(ProfileReorderTest, TransferPutsTheProfileFirstInTheLowestFreeCluster) {
  ASSERT_TRUE(image_.Make());
  SeedClutteredCard(kProfileText);
  ImageLayout layout = image_.Layout();
  int profileSlot = image_.FindSlot(layout.rootCluster, RawName("PROFILE.INI"));
  // In slot 1 the profile would already be in place and the shift checked below would have nothing
  // to show.
  ASSERT_GT(profileSlot, 1);
  uint32_t oldCluster = FatImage::SlotCluster(image_.RootSlots()[profileSlot]);

  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  Fat32DirCls& root = *disk->RootDir();
  Fat32SlotList before = root.Slots();
  // The path names a file on the computer, yet the entry moved is PROFILE.INI. Tests below pass
  // other paths with the same result; what counts is that the path is not empty.
  ASSERT_TRUE(root.PlaceProfileFirst("/home/user/field.kvprof"));
  // The profile moved to slot 1, the slots before it shifted by one, the rest stayed.
  EXPECT_EQ(root.Slots()[0], before[0]);
  EXPECT_EQ(root.Slots()[1], before[profileSlot]);
  // Example: with the profile in slot 4, the old slots 1, 2 and 3 are now 2, 3 and 4, and slot 5
  // is where it was. The order of the shifted slots is kept, so a long name stays in front of its
  // short entry.
  for (int k = 1; k < profileSlot; ++k) EXPECT_EQ(root.Slots()[k + 1], before[k]) << k;
  for (size_t k = profileSlot + 1; k < before.size(); ++k) EXPECT_EQ(root.Slots()[k], before[k]);
  // Placing changes the slots in memory and writes nothing.
  EXPECT_TRUE(script_->writeOffsets.empty());

  ASSERT_TRUE(root.RemoveAllButProfile("/home/user/field.kvprof"));
  EXPECT_TRUE(root.MoveFatForFile("PROFILE.INI"));
  ASSERT_TRUE(root.WriteRootDir());
  disk.reset();

  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), kProfileText);
  ExpectOnlyLabel(2);
  uint32_t newCluster = FatImage::SlotCluster(image_.RootSlots()[1]);
  EXPECT_EQ(newCluster, 3u);  // the freed folder's cluster, right after the root
  EXPECT_LT(newCluster, oldCluster);
  // The cluster the profile has left must be given back, or the free count would be one short.
  EXPECT_EQ(image_.FatEntry(oldCluster), 0u);
  ExpectCardConsistent();
  EXPECT_EQ(Pane(), kPaneOpen + "Volume id:      KORVANEL   \n" +
                        "\nPlace profile.ini first in directory"
                        "\nRemove files after profile.ini"
                        "\nMove data for file PROFILE.INI" +
                        kPaneClose);
}

TEST_F(ProfileReorderTest, OnlyTheFirstClusterOfALongProfileMoves) {
  // Eight sectors to a cluster give 4096 bytes, so a profile of 9000 bytes needs three clusters.
  ASSERT_TRUE(image_.Make(FatImageOptions::Clustered(8, 270000)));
  std::string longProfile;
  for (int i = 0; longProfile.size() < 9000; ++i) longProfile += "line " + std::to_string(i) + "\n";
  SeedClutteredCard(longProfile);
  ImageLayout layout = image_.Layout();
  ASSERT_EQ(layout.ClusterBytes(), 4096u);
  int profileSlot = image_.FindSlot(layout.rootCluster, RawName("PROFILE.INI"));
  uint32_t oldFirst = FatImage::SlotCluster(image_.RootSlots()[profileSlot]);
  // The link from the first cluster to the second, noted before the move to compare it afterwards.
  uint32_t second = image_.FatEntry(oldFirst);

  auto disk = NewDisk();
  ASSERT_EQ(disk->fat_mount(image_.Path()), true);
  // 4096 bytes hold 128 slots of 32 bytes.
  EXPECT_EQ(disk->RootDir()->Slots().size(), 128u);
  // Clean mounts the image itself, so the first mount is closed; the same disk object has to stand
  // a second mount.
  disk->CloseDevice();
  ASSERT_TRUE(Clean(*disk, "field.kvprof"));
  disk.reset();

  uint32_t newFirst = FatImage::SlotCluster(image_.RootSlots()[1]);
  EXPECT_EQ(newFirst, 3u);
  // The new first cluster has taken over the old link. The chain now runs from cluster 3 to the
  // unchanged second and third clusters, and the text below still reads whole.
  EXPECT_EQ(image_.FatEntry(newFirst), second);  // the rest of the chain stays where it was
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), longProfile);
  ExpectOnlyLabel(2);
  ExpectCardConsistent();
}

TEST_F(ProfileReorderTest, CardAlreadyInShapeEndsWellWithoutWritingTheFat) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", kProfileText));
  ASSERT_TRUE(image_.AddFile("::/EMPTY.TXT", ""));  // no clusters to free
  // 4096 bytes cover the first 1024 FAT entries, which include those of both files.
  std::vector<uint8_t> fatBefore = image_.ReadAt(image_.Layout().FatOffset(0), 4096);

  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  Fat32DirCls& root = *disk->RootDir();
  pane_.Clear();
  ASSERT_TRUE(root.PlaceProfileFirst("p.kvprof"));
  // The entry of EMPTY.TXT goes but no cluster is freed, so the FAT is unchanged and is not
  // written.
  EXPECT_TRUE(root.RemoveAllButProfile("p.kvprof"));
  EXPECT_TRUE(script_->writeOffsets.empty());
  // The profile sits right after the root directory: nothing lower is free.
  EXPECT_FALSE(root.MoveFatForFile("PROFILE.INI"));
  EXPECT_TRUE(script_->writeOffsets.empty());
  // Still needed: the cleared entry of EMPTY.TXT is in memory only, and the listing below would
  // show the file otherwise.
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
  // Nothing but the label is there, so no cluster is freed. That must count as success, not as a
  // removal that failed.
  ASSERT_TRUE(image_.Make());
  auto disk = NewDisk();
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
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  Fat32DirCls& root = *disk->RootDir();
  pane_.Clear();
  // An empty path is turned down before a word reaches the pane; a path with no profile on the
  // card is announced first and then reported as not found.
  EXPECT_FALSE(root.PlaceProfileFirst(""));
  EXPECT_EQ(pane_.Text(), "");
  EXPECT_FALSE(root.PlaceProfileFirst("p.kvprof"));
  EXPECT_EQ(pane_.Text(), "\nPlace profile.ini first in directory\nProfile.ini not found");
  pane_.Clear();
  // With no profile in the slots the removal keeps the label and clears the rest, and still
  // returns true.
  EXPECT_TRUE(root.RemoveAllButProfile("p.kvprof"));
  EXPECT_EQ(pane_.Text(), "\nRemove files after profile.ini\nNo Profile.ini ");
  EXPECT_TRUE(root.WriteRootDir());
  pane_.Clear();
  EXPECT_FALSE(root.MoveFatForFile("PROFILE.INI"));
  EXPECT_EQ(pane_.Text(), "\nMove data for file PROFILE.INI\nNo file to move PROFILE.INI");
  disk.reset();
  EXPECT_TRUE(image_.ListAll().empty());
  ExpectCardConsistent();
}

TEST_F(ProfileReorderTest, AnyNameStartingWithProfileCountsAndMoveMatchesTheExactName) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/A.TXT", std::string(600, 'a')));
  // The placing looks for the start of the name, so PROFILE1.TXT is taken although its ending
  // differs.
  ASSERT_TRUE(image_.AddFile("::/PROFILE1.TXT", "one"));
  ASSERT_TRUE(image_.AddFile("::/B.TXT", "b"));
  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  Fat32DirCls& root = *disk->RootDir();
  ASSERT_TRUE(root.PlaceProfileFirst("p"));
  EXPECT_EQ(Fat32DirCls::ParseEntry(root.Slots()[1]).name, "PROFILE1.TXT");
  ASSERT_TRUE(root.RemoveAllButProfile("p"));
  // The move compares the whole name and finds no PROFILE.INI, so it changes nothing and leaves
  // the work to the next call.
  EXPECT_FALSE(root.MoveFatForFile("PROFILE.INI"));
  EXPECT_TRUE(root.MoveFatForFile("PROFILE1.TXT"));
  ASSERT_TRUE(root.WriteRootDir());
  disk.reset();
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE1.TXT"}));
  EXPECT_EQ(image_.Type("::/PROFILE1.TXT"), "one");
  // A.TXT came first and held clusters 3 and 4; the profile moves into the lower one.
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
  uint64_t slotAt = layout.ClusterOffset(layout.rootCluster) + 32ull * oldSlot;
  // 0xE5 in the first byte marks the entry as deleted. Its start cluster is then pointed at the
  // profile's cluster, as if that space had been given out again.
  image_.WriteAt(slotAt, {0xE5});
  image_.PutLe16At(slotAt + 26, static_cast<uint16_t>(profileCluster));
  // The folder's own cluster is freed in both FAT copies, and the FSInfo count goes up by 1 to
  // match; otherwise the fsck check before the clean would fail.
  image_.SetFatEntry(oldCluster, 0, 0);
  image_.SetFatEntry(oldCluster, 0, 1);
  uint64_t freeAt = layout.fsInfoSector * 512ull + 488;
  image_.PutLe32At(freeAt, image_.Le32At(freeAt) + 1);
  ASSERT_TRUE(image_.Fsck().Clean()) << image_.Fsck().output;

  auto disk = NewDisk();
  ASSERT_TRUE(Clean(*disk, "p.kvprof"));
  disk.reset();
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  // Had the removal followed the deleted entry, the profile's cluster would have been freed as
  // well.
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), kProfileText);
  // The folder's former cluster is free and lower, so the profile moves there.
  EXPECT_EQ(FatImage::SlotCluster(image_.RootSlots()[1]), oldCluster);
  ExpectCardConsistent();
}

TEST_F(ProfileReorderTest, DeletedFileAfterTheProfileIsClearedWithoutFreeing) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", kProfileText));
  ASSERT_TRUE(image_.AddFile("::/GONE.TXT", "gone"));
  ASSERT_TRUE(image_.AddFile("::/KEEP.TXT", "keep"));
  ASSERT_TRUE(image_.Delete("::/GONE.TXT"));
  // The deleted entry's old cluster, handed back to a live file by hand.
  uint32_t goneCluster = FatImage::SlotCluster(image_.RootSlots()[2]);
  // Slot 2 comes after the label and the profile; the check makes sure that the delete has left
  // its mark there.
  ASSERT_EQ(image_.RootSlots()[2][0], 0xE5);

  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  std::vector<uint32_t>& fat = disk->FatTable()->Entries();
  // Marks the cluster as used in the list alone. Freeing by the deleted entry would set it to 0,
  // which the check below would show.
  fat[goneCluster] = 0x0FFFFFFF;
  // A copy: the call clears the slots of the list it is given, so this test leaves the disk's own
  // root slots out of it.
  Fat32SlotList slots = disk->RootDir()->Slots();
  // Freed: only KEEP.TXT's one cluster, not the deleted entry's.
  EXPECT_EQ(disk->RootDir()->RemoveEntriesAfter(slots, 1), 1u);
  EXPECT_EQ(fat[goneCluster], 0x0FFFFFFFu);
  // A first byte of 0 means free, with nothing in use behind it. The mark 0xE5 of the deleted
  // entry has to go too.
  for (size_t i = 2; i < slots.size(); ++i) EXPECT_EQ(slots[i][0], 0u) << i;
}

TEST_F(ProfileReorderTest, StartAtOrPastTheLastSlotClearsNothing) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/A.TXT", "a"));
  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  Fat32SlotList slots = disk->RootDir()->Slots();
  std::vector<uint32_t> fat = disk->FatTable()->Entries();
  // Nothing follows the last slot, and the other two starts lie outside the list. The value -1
  // becomes the largest size_t, where start + 1 would wrap round to 0 and clear everything from
  // the label on.
  for (size_t start : {slots.size() - 1, slots.size(), static_cast<size_t>(-1)}) {
    EXPECT_EQ(disk->RootDir()->RemoveEntriesAfter(slots, start), 0u) << start;
  }
  EXPECT_EQ(slots, disk->RootDir()->Slots());
  EXPECT_EQ(fat, disk->FatTable()->Entries());
  // An empty list has no last slot, so size - 1 would wrap round as well.
  Fat32SlotList none;
  EXPECT_EQ(disk->RootDir()->RemoveEntriesAfter(none, 0), 0u);
}

TEST_F(ProfileReorderTest, NamesInTheCardCodePageAreFreedToo) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", kProfileText));
  // The capital letter is two bytes in UTF-8 and one byte, 0x8E, in the short name. Bytes from
  // 0x80 up are negative where char is signed, so a careless comparison could pass the entry over.
  ASSERT_TRUE(image_.AddFile("::/\xc3\x84mlaut.txt", std::string(900, 'u')));  // first byte 0x8E
  bool found = false;
  for (const auto& slot : image_.RootSlots()) {
    // The attribute 0x0F marks a part of a long name, whose first byte is a sequence number and
    // not a letter; such slots must not satisfy the search.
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
  // With the 16 slots filled there is no free slot to end the list, so the clearing has to stop at
  // the end of the cluster.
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
  // 40 files with the two entries "." and ".." make 42 slots. At 16 to a cluster that takes three
  // clusters.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(image_.AddFile("::/BIG/F" + std::to_string(i), "x"));
  uint32_t big = FatImage::SlotCluster(image_.RootSlots()[1]);
  // Follows two links: the entry of the folder's second cluster must not be the end mark, so there
  // is a third. A removal that read just the first cluster would leave the other files' clusters
  // allocated.
  ASSERT_NE(image_.FatEntry(image_.FatEntry(big)), 0x0FFFFFFFu);  // three clusters at least
  auto disk = NewDisk();
  ASSERT_TRUE(Clean(*disk, ""));
  disk.reset();
  EXPECT_TRUE(image_.ListAll().empty());
  ExpectCardConsistent();
}

// A folder entry leading back to the root or to its parent would send a simple recursion round
// without end, or free the root itself.
TEST_F(ProfileReorderTest, FolderThatLeadsBackIsClearedOnceAndTheRootSurvives) {
  struct Case {
    const char* name;
    bool toRoot;  // else to its own parent folder
  };
  for (Case c : {Case{"to the root", true}, Case{"to its parent", false}}) {
    SCOPED_TRACE(c.name);
    // Each round makes the image anew, since the one before has emptied it.
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.MakeDir("::/SUB"));
    ASSERT_TRUE(image_.MakeDir("::/SUB/LOOP"));
    ASSERT_TRUE(image_.AddFile("::/SUB/DATA.BIN", std::string(1000, 'z')));
    ImageLayout layout = image_.Layout();
    uint32_t sub = FatImage::SlotCluster(image_.RootSlots()[1]);
    int loopSlot = image_.FindSlot(sub, RawName("LOOP"));
    // Slots 0 and 1 of a folder are "." and "..", so a real entry starts at 2 or later.
    ASSERT_GE(loopSlot, 2);
    uint32_t loop = FatImage::SlotCluster(image_.ClusterSlots(sub)[loopSlot]);
    uint64_t at = layout.ClusterOffset(sub) + 32ull * loopSlot;
    uint32_t target = c.toRoot ? layout.rootCluster : sub;
    image_.PutLe16At(at + 26, static_cast<uint16_t>(target));
    image_.PutLe16At(at + 20, static_cast<uint16_t>(target >> 16));
    // After the change nothing points at LOOP's own cluster any more. It is freed in both copies,
    // or it would stay allocated after the clean.
    image_.SetFatEntry(loop, 0, 0);
    image_.SetFatEntry(loop, 0, 1);

    auto disk = NewDisk();
    ASSERT_TRUE(Clean(*disk, ""));
    disk.reset();
    // An entry of 0 would mark the root directory's cluster as free, and the next file could
    // overwrite the directory.
    EXPECT_NE(image_.FatEntry(layout.rootCluster), 0u);
    EXPECT_TRUE(image_.ListAll().empty());
    ExpectOnlyLabel(1);
    ExpectCardConsistent();
  }
}

TEST_F(ProfileReorderTest, FailedFatWriteInRemoveIsReported) {
  struct Case {
    std::string profile;
    std::string pane;
  };
  // On this image the first FAT copy starts at sector 32 and is 523 sectors long; the 5 is EIO.
  // Another image size would change these numbers.
  const std::string writeFailed =
      "\nPC_write_sectors: Write failed at sector: 32 count:523 "
      "length:0: 0x00000005 \n";
  // The two ways through the removal report differently: with a profile a heading comes first, and
  // the closing message has its own wording.
  const std::vector<Case> cases = {
      {"p.kvprof", "\nRemove files after profile.ini" + writeFailed +
                       "\nRemoveAll(ButProfile): Write FAT failed!"},
      {"", writeFailed + "\nRemoveAllButProfile: Write FAT failed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    ASSERT_TRUE(image_.Make());
    SeedClutteredCard(kProfileText);
    // A fresh script for each round starts its counts at zero, so write number 1 is this disk's
    // first. It must be in place before NewDisk is called.
    script_ = std::make_shared<DeviceScript>();
    script_->Fail(DeviceOp::Write, 1, EIO);
    auto disk = NewDisk();
    ASSERT_TRUE(disk->fat_mount(image_.Path()));
    if (!c.profile.empty()) {
      // Placing writes nothing, so the first write is still the removal's FAT write.
      ASSERT_TRUE(disk->RootDir()->PlaceProfileFirst(c.profile));
    }
    pane_.Clear();
    EXPECT_FALSE(disk->RootDir()->RemoveAllButProfile(c.profile));
    EXPECT_EQ(pane_.Text(), c.pane);
    disk.reset();
    ASSERT_TRUE(image_.Fsck().Clean());  // nothing reached the card
  }
}

TEST_F(ProfileReorderTest, FailedMoveStepsLeaveFatAndSlotAsTheyWere) {
  struct Case {
    const char* name;
    DeviceOp op;
  };
  // After the mount and the removal's FAT write, the move reads the data cluster and
  // writes it, then writes the FAT.
  for (Case c : {Case{"data read", DeviceOp::Read}, Case{"data write", DeviceOp::Write},
                 Case{"first FAT copy", DeviceOp::Write}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    SeedClutteredCard(kProfileText);
    script_ = std::make_shared<DeviceScript>();
    auto disk = NewDisk();
    ASSERT_TRUE(disk->fat_mount(image_.Path()));
    Fat32DirCls& root = *disk->RootDir();
    ASSERT_TRUE(root.PlaceProfileFirst("p"));
    ASSERT_TRUE(root.RemoveAllButProfile("p"));
    // The move's first write is the data cluster and its second the first FAT copy, so that case
    // fails one call later than the others.
    int extra = std::string(c.name) == "first FAT copy" ? 2 : 1;
    script_->Fail(c.op, script_->calls[c.op] + extra, EIO);
    // Taken after the removal, so the comparison shows the move's own effect on the list and the
    // slot.
    std::vector<uint32_t> fatBefore = disk->FatTable()->Entries();
    Fat32Slot slotBefore = root.Slots()[1];
    EXPECT_FALSE(root.MoveFatForFile("PROFILE.INI"));
    EXPECT_EQ(disk->FatTable()->Entries(), fatBefore);
    EXPECT_EQ(root.Slots()[1], slotBefore);
    // The fault has done its work; the directory write that follows must not run into one.
    script_->faults.clear();
    ASSERT_TRUE(root.WriteRootDir());
    disk.reset();
    // The entry still points at the old cluster, which the failed move has left allocated and
    // unchanged.
    EXPECT_EQ(image_.Type("::/PROFILE.INI"), kProfileText);
    ExpectCardConsistent();
  }
}

TEST_F(ProfileReorderTest, MoveWritesTheFatTwiceAndReportsOnlyAFailedSecondWrite) {
  ASSERT_TRUE(image_.Make());
  SeedClutteredCard(kProfileText);
  ImageLayout layout = image_.Layout();
  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  Fat32DirCls& root = *disk->RootDir();
  ASSERT_TRUE(root.PlaceProfileFirst("p"));
  ASSERT_TRUE(root.RemoveAllButProfile("p"));
  // Remembers how many writes the removal has made, so that just those of the move are compared.
  size_t writes = script_->writeOffsets.size();
  ASSERT_TRUE(root.MoveFatForFile("PROFILE.INI"));
  // Data cluster, then twice (both FAT copies and FSInfo).
  std::vector<int64_t> expected = {int64_t(layout.ClusterOffset(3))};
  for (int i = 0; i < 2; ++i) {
    expected.push_back(int64_t(layout.FatOffset(0)));
    expected.push_back(int64_t(layout.FatOffset(1)));
    expected.push_back(layout.fsInfoSector * 512);
  }
  EXPECT_EQ(
      std::vector<int64_t>(script_->writeOffsets.begin() + writes, script_->writeOffsets.end()),
      expected);

  // Moving again finds nothing lower; a failing second write is only logged.
  root.Slots()[1][26] = 9;  // pretend the profile starts at cluster 9 (it is free)
  disk->FatTable()->Entries()[9] = 0x0FFFFFFF;
  disk->FatTable()->Entries()[3] = 0;
  // Counting from here: 1 is the data cluster, 2 and 3 the FAT copies, 4 FSInfo, and 5 the first
  // FAT copy of the second round.
  script_->Fail(DeviceOp::Write, script_->calls[DeviceOp::Write] + 5, EIO);
  pane_.Clear();
  // The move still counts as done, because the data and the first round of FAT writes have reached
  // the card.
  EXPECT_TRUE(root.MoveFatForFile("PROFILE.INI"));
  EXPECT_EQ(pane_.Text(),
            "\nMove data for file PROFILE.INI\nPC_write_sectors: Write failed at "
            "sector: 32 count:523 length:0: 0x00000005 \n"
            "\nMoveFatForFile: Write FAT failed!");
}

}  // namespace
}  // namespace tk6200::test

namespace tk6200::test {
namespace {

TEST_F(ProfileReorderTest, UnreadableFolderStopsTheRemovalBeforeAnythingIsWritten) {
  // Its files' clusters would stay allocated with nothing pointing at them.
  ASSERT_TRUE(image_.Make());
  SeedClutteredCard(kProfileText);
  auto disk = NewDisk();
  ASSERT_TRUE(disk->fat_mount(image_.Path()));
  // The mount has already read the FAT and the root, so the next read is the folder's cluster.
  script_->Fail(DeviceOp::Read, script_->calls[DeviceOp::Read] + 1, EIO);  // the folder
  pane_.Clear();
  EXPECT_FALSE(disk->RootDir()->RemoveAllButProfile(""));
  EXPECT_EQ(pane_.Text(), "\nPC_read_sectors: Read failed at 0: 0x00000005\n");
  // The removal has to read the folders before it writes the FAT. A stop here leaves the card as
  // it was, though entries in memory may have changed.
  EXPECT_TRUE(script_->writeOffsets.empty());
  disk.reset();
  EXPECT_TRUE(image_.Fsck().Clean());
  // The six are the folder, its two songs, NOTES.TXT, PROFILE.INI and AFTER.TXT.
  EXPECT_EQ(image_.ListAll().size(), 6u);
}

}  // namespace
}  // namespace tk6200::test
