/*
 * Runs the FAT model against real image files: the allocation table, the directory reader and the
 * volume check. Each test makes a fresh image, often writes FAT entries or directory slots into it
 * by hand, and then opens it through RecordingSectors, which passes transfers on and notes every
 * write. The boot sector is decoded first, since the table is built from it and the directory from
 * both. Results are compared with the raw image bytes, and in the checker tests with the verdict
 * of fsck.fat, which serves as an independent second opinion.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/fat/AllocationTable.h"
#include "card/fat/BootSector.h"
#include "card/fat/Directory.h"
#include "card/fat/VolumeCheck.h"
#include "platform/OpenCardDevice.h"
#include "support/FatImage.h"
#include "support/TempDir.h"

namespace tk6200::test {
namespace {

using fat::ChainFault;
using fat::FindingKind;

// Sector transfers on an image, every write recorded as (first sector, count).
class RecordingSectors : public fat::SectorIo {
 public:
  // io_ works on *device_, so device_ has to be set first. The members are declared in that order
  // too, which destroys io_ before the device it uses.
  explicit RecordingSectors(const std::string& path) {
    OpenResult opened = OpenImageDevice(path, true);
    device_ = std::move(opened.device);
    io_ = std::make_unique<fat::DeviceSectors>(*device_);
  }
  uint16_t ReadSectors(uint32_t sector, uint32_t count, void* buffer) override {
    ++reads;
    return io_->ReadSectors(sector, count, buffer);
  }
  // Noted before the transfer, so a write that fails is listed as well.
  uint16_t WriteSectors(uint32_t sector, uint32_t count, const void* buffer) override {
    writes.push_back({sector, count});
    return io_->WriteSectors(sector, count, buffer);
  }
  // Goes to io_ directly and so leaves the read count untouched.
  fat::BootSector Boot() {
    fat::Sector s{};
    io_->ReadSectors(0, 1, s.data());
    return fat::DecodeBootSector(s.data());
  }
  std::vector<std::pair<uint32_t, uint32_t>> writes;
  int reads = 0;

 private:
  std::unique_ptr<BlockDevice> device_;
  std::unique_ptr<fat::DeviceSectors> io_;
};

// Opens the image anew on each call and closes it on return, so the check sees the file as it
// stands after the last change.
std::vector<fat::Finding> Check(const std::string& path) {
  RecordingSectors io(path);
  return fat::CheckVolume(io);
}

// Joins the texts of the findings, not their kinds, each followed by "; ". Used in failure
// messages and to search for a wording; no findings give an empty string.
std::string Kinds(const std::vector<fat::Finding>& findings) {
  std::string text;
  for (const auto& f : findings) text += f.text + "; ";
  return text;
}

class FatModelTest : public ::testing::Test {
 protected:
  void SetUp() override { TK6200_SKIP_WITHOUT_FAT_TOOLS(); }
  // Declared before image_, which is built from it and must be gone before the folder is.
  TempDir dir_;
  FatImage image_{dir_};
};

TEST_F(FatModelTest, ChangedFatSectorsAloneGoToEveryCopyAndFsInfoStaysTrue) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/A.TXT", std::string(3000, 'a')));
  ImageLayout l = image_.Layout();
  // Byte 488 of the FSInfo sector holds the count of free clusters.
  uint32_t freeBefore = image_.Le32At(l.fsInfoSector * 512ull + 488);
  {
    // The block ends the use of the device before the image is checked and read again below.
    RecordingSectors io(image_.Path());
    fat::BootSector boot = io.Boot();
    fat::AllocationTable table(io, boot);
    std::vector<uint32_t> chain = table.AllocateChain(3);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(table.FreeCount(), freeBefore - 3);
    ASSERT_EQ(table.WriteChanges(), 0);
    // One FAT sector changed: one write of one sector per copy.
    ASSERT_EQ(io.writes.size(), 2u);
    // An entry takes 4 bytes, so a 512-byte sector holds 128 of them: cluster 127 lies in the
    // first FAT sector, cluster 128 in the second. The same sector of the second copy comes
    // fatSectors later.
    EXPECT_EQ(io.writes[0].first, l.reservedSectors + chain[0] * 4 / 512);
    EXPECT_EQ(io.writes[1].first, io.writes[0].first + l.fatSectors);
    EXPECT_EQ(io.writes[0].second, 1u);
    // WriteChanges wrote FAT sectors alone, as the two recorded writes show; the free count on the
    // card is brought up to date only by this separate call.
    ASSERT_EQ(table.WriteFsInfo(), 0);
  }
  // The new chain is lost (no entry names it); nothing else is wrong.
  auto findings = Check(image_.Path());
  EXPECT_TRUE(fat::FindingsOtherThan(findings, FindingKind::kLostClusters).empty())
      << Kinds(findings);
  EXPECT_EQ(image_.Le32At(l.fsInfoSector * 512ull + 488), freeBefore - 3);
}

TEST_F(FatModelTest, MirroringOffReadsAndWritesTheActiveCopyOnly) {
  ASSERT_TRUE(image_.Make());
  ImageLayout l = image_.Layout();
  // In the field at byte 40, bit 7 turns mirroring off and the low four bits name the active copy.
  image_.PutLe16At(40, 0x0081);  // only FAT 1 in use
  // Set in copy 1 only. Copy 0 still holds zero there, so the value read below can have come from
  // nowhere else.
  image_.SetFatEntry(20, 0x0FFFFFFF, 1);
  RecordingSectors io(image_.Path());
  fat::BootSector boot = io.Boot();
  fat::AllocationTable table(io, boot);
  EXPECT_EQ(table.Entry(20), 0x0FFFFFFFu);
  table.Set(21, 0x0FFFFFFF);
  ASSERT_EQ(table.WriteChanges(), 0);
  ASSERT_EQ(io.writes.size(), 1u);
  EXPECT_EQ(io.writes[0].first, l.reservedSectors + l.fatSectors);
  EXPECT_EQ(image_.FatEntry(21, 0), 0u);
}

TEST_F(FatModelTest, ReservedTopBitsAreMaskedOnReadAndKeptOnWrite) {
  ASSERT_TRUE(image_.Make());
  // The stored value is 0xF000001F; its low 28 bits give 31, the next cluster. The entry after it,
  // 0xAFFFFFFF, is an end mark once masked.
  image_.SetFatEntry(30, 0xF0000000 | 31, 0);
  image_.SetFatEntry(31, 0xA0000000 | 0x0FFFFFFF, 0);
  RecordingSectors io(image_.Path());
  fat::BootSector boot = io.Boot();
  fat::AllocationTable table(io, boot);
  fat::ChainWalk walk = table.Chain(30);
  EXPECT_TRUE(walk.Ok());
  EXPECT_EQ(walk.clusters, (std::vector<uint32_t>{30, 31}));
  // Freeing the cluster clears the low 28 bits only, so 0xF000001F becomes 0xF0000000.
  table.Set(30, 0);
  ASSERT_EQ(table.WriteChanges(), 0);
  EXPECT_EQ(image_.FatEntry(30, 0), 0xF0000000u);
  // The reserved bits were put into copy 0 alone; copy 1 has them now because the changed sector
  // is written whole to both copies.
  EXPECT_EQ(image_.FatEntry(30, 1), 0xF0000000u);
}

TEST_F(FatModelTest, ChainWalksStopAtEveryKindOfDamage) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    ChainFault fault;
    // Number of clusters the walk must return; 0 means the length is not compared.
    size_t length;
  };
  // Values from 0x0FFFFFF8 up end a chain. 0x0FFFFFF0 is below that and far past the last cluster,
  // and cluster 1 does not exist, so both leave the data area. The cluster holding the bad value
  // still counts in the length.
  std::vector<Case> cases = {
      {"ends", {{10, 11}, {11, 0x0FFFFFF8}}, ChainFault::kNone, 2},
      {"loops", {{10, 11}, {11, 10}}, ChainFault::kLoops, 0},
      {"leaves the data area", {{10, 0x0FFFFFF0}}, ChainFault::kLeavesDataArea, 1},
      {"points at cluster 1", {{10, 1}}, ChainFault::kLeavesDataArea, 1},
      {"runs into a free cluster", {{10, 11}, {11, 0}}, ChainFault::kRunsIntoFree, 2},
  };
  // Chains of n clusters from 10 on whose last entry holds `last`: loops found on either
  // side of the length from which the walk keeps a set of the clusters passed.
  auto chain = [](uint32_t n, uint32_t last) {
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    // Links each cluster to the next; the last gets its value after the loop. chain(3, 10) gives
    // 10 to 11, 11 to 12 and 12 back to 10.
    for (uint32_t c = 10; c < 10 + n - 1; ++c) entries.emplace_back(c, c + 1);
    entries.emplace_back(10 + n - 1, last);
    return entries;
  };
  for (uint32_t n : {31u, 32u, 33u, 100u}) {
    cases.push_back({"long chain ends", chain(n, 0x0FFFFFFF), ChainFault::kNone, n});
    // A loop must be noticed before a cluster is listed twice, so the length is n for each of the
    // three ways to loop. With n = 31 the last cluster is 40, and it points at 10, 39 or itself.
    cases.push_back({"long chain loops to its start", chain(n, 10), ChainFault::kLoops, n});
    cases.push_back({"long chain loops into its end", chain(n, 10 + n - 2), ChainFault::kLoops, n});
    cases.push_back({"long chain loops onto itself", chain(n, 10 + n - 1), ChainFault::kLoops, n});
  }
  for (const Case& c : cases) {
    // The names repeat for each n, so the entry count tells the cases apart.
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.entries.size()) + " entries");
    // A new image for each case, or links left by the one before would lengthen the chain.
    ASSERT_TRUE(image_.Make());
    for (auto [cluster, value] : c.entries) image_.SetFatEntry(cluster, value, 0);
    RecordingSectors io(image_.Path());
    fat::BootSector boot = io.Boot();
    fat::AllocationTable table(io, boot);
    fat::ChainWalk walk = table.Chain(10);
    EXPECT_EQ(walk.fault, c.fault);
    if (c.length != 0) {
      EXPECT_EQ(walk.clusters.size(), c.length);
    }
  }
}

// Raw slots written into the root cluster after the label.
void PutRootSlots(FatImage& image, const std::vector<std::array<uint8_t, 32>>& slots) {
  ImageLayout l = image.Layout();
  std::vector<uint8_t> bytes;
  for (const auto& s : slots) bytes.insert(bytes.end(), s.begin(), s.end());
  // Starts 32 bytes into the cluster, which leaves the label in slot 0 alone. Listings therefore
  // show the label first and these slots after it.
  image.WriteAt(l.ClusterOffset(l.rootCluster) + 32, bytes);
}

// Everything but the name and the archive attribute stays zero, so the entry is an empty file with
// no cluster.
std::array<uint8_t, 32> ShortSlot(const std::string& raw11) {
  std::array<uint8_t, 32> s{};
  std::memcpy(s.data(), raw11.data(), 11);
  s[11] = 0x20;
  return s;
}

std::array<uint8_t, 32> LongPiece(uint8_t order, uint8_t checksum, const std::u16string& text) {
  std::array<uint8_t, 32> s{};
  s[0] = order;
  s[11] = 0x0F;
  s[13] = checksum;
  static constexpr size_t kUnits[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (size_t k = 0; k < 13; ++k) {
    // The text, then one zero unit, then 0xFFFF up to the thirteenth. A text of 13 units or more
    // leaves no room for the zero.
    char16_t u = k < text.size() ? text[k] : (k == text.size() ? 0 : 0xFFFF);
    s[kUnits[k]] = static_cast<uint8_t>(u);
    s[kUnits[k] + 1] = static_cast<uint8_t>(u >> 8);
  }
  return s;
}

TEST_F(FatModelTest, LongNamePiecesAreCheckedBeforeTheyAreUsed) {
  const std::string raw = "LONGNA~1TXT";
  fat::ShortField field;
  std::memcpy(field.data(), raw.data(), 11);
  // The checksum of the short name ties the pieces to the entry that follows them; a piece with
  // another sum belongs to some other file.
  const uint8_t sum = fat::ShortNameChecksum(field);
  struct Case {
    const char* name;
    std::vector<std::array<uint8_t, 32>> slots;
    std::u16string longName;
    size_t orphans;
  };
  // The order byte is the piece number plus 0x40 on the last piece, which is stored first. So 0x55
  // is piece 21, past the 20 that 255 characters can need, and 0x40 and 0x20 both name piece 0. In
  // the case "out of order", 0x41 announces a single piece, so the piece 2 after it cannot belong.
  // One bad piece spoils the whole set, and its pieces all count as orphans.
  const std::vector<Case> cases = {
      {"valid", {LongPiece(0x41, sum, u"long name.txt"), ShortSlot(raw)}, u"long name.txt", 0},
      {"order 0 after the last piece",
       {LongPiece(0x41, sum, u"long name.txt"), LongPiece(0x20, sum, u"x"), ShortSlot(raw)},
       u"",
       2},
      {"order 0 alone", {LongPiece(0x40, sum, u"zero"), ShortSlot(raw)}, u"", 1},
      {"order beyond 20", {LongPiece(0x55, sum, u"big"), ShortSlot(raw)}, u"", 1},
      {"wrong checksum",
       {LongPiece(0x41, static_cast<uint8_t>(sum + 1), u"x"), ShortSlot(raw)},
       u"",
       1},
      {"out of order",
       {LongPiece(0x41, sum, u"one"), LongPiece(0x02, sum, u"two"), ShortSlot(raw)},
       u"",
       2},
      {"piece without its last-piece flag", {LongPiece(0x01, sum, u"one"), ShortSlot(raw)}, u"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    PutRootSlots(image_, c.slots);
    RecordingSectors io(image_.Path());
    fat::BootSector boot = io.Boot();
    fat::AllocationTable table(io, boot);
    fat::Directory root(io, boot, table);
    ASSERT_EQ(root.Load(boot.rootCluster), fat::DirLoad::kOk);
    fat::DirListing listing = root.List();
    // Damaged pieces cost the file its long name, not its entry: it stays listed under the short
    // name.
    ASSERT_EQ(listing.entries.size(), 2u);  // the label and the file
    EXPECT_EQ(listing.entries[1].longName, c.longName);
    EXPECT_EQ(listing.entries[1].ShortName(), "LONGNA~1.TXT");
    EXPECT_EQ(listing.orphanPieces.size(), c.orphans);
  }
}

// A first byte of 0xE5 marks a deleted entry, so a name that really begins with it is stored with
// 0x05 instead. This reader turns it back.
TEST_F(FatModelTest, NameStartingWithE5IsReadFromItsEscape) {
  ASSERT_TRUE(image_.Make());
  std::string raw =
      "\x05"
      "ABC    TXT";
  PutRootSlots(image_, {ShortSlot(raw)});
  RecordingSectors io(image_.Path());
  fat::BootSector boot = io.Boot();
  fat::AllocationTable table(io, boot);
  fat::Directory root(io, boot, table);
  ASSERT_EQ(root.Load(boot.rootCluster), fat::DirLoad::kOk);
  EXPECT_EQ(root.List().entries.at(1).ShortName(),
            "\xE5"
            "ABC.TXT");
}

// Changes one byte of B.TXT's 8.3 name in the root.
void PutNameByte(FatImage& im, size_t index, uint8_t byte) {
  // Finds the slot by the name as it is now, so a second change to the same file would no longer
  // find it under B.TXT.
  int b = im.FindSlot(im.Layout().rootCluster, RawName("B.TXT"));
  uint64_t at = im.Layout().ClusterOffset(im.Layout().rootCluster) + 32ull * b + index;
  im.WriteAt(at, std::vector<uint8_t>{byte});
}

TEST_F(FatModelTest, CheckerFindsWhatIsWrongAndNothingOnAToolMadeCard) {
  struct Case {
    const char* name;
    std::function<void(FatImage&)> damage;
    FindingKind kind;
  };
  // Each case breaks one thing and names the kind of finding it must cause. Damage to chains goes
  // into both FAT copies, except where a difference between the copies is itself the fault.
  // Changing byte 0 of B.TXT to 'A' makes a second A.TXT in the root.
  const std::vector<Case> cases = {
      {"cross-linked files",
       [](FatImage& im) {
         auto slots = im.RootSlots();
         int a = im.FindSlot(im.Layout().rootCluster, RawName("A.TXT"));
         int b = im.FindSlot(im.Layout().rootCluster, RawName("B.TXT"));
         uint64_t at = im.Layout().ClusterOffset(im.Layout().rootCluster) + 32ull * b;
         uint32_t cluster = FatImage::SlotCluster(slots[a]);
         // Gives B.TXT the first cluster of A.TXT, so two entries claim one chain. Only the low
         // half of the cluster number is written, which is enough for the low numbers of a nearly
         // empty card.
         im.PutLe16At(at + 26, static_cast<uint16_t>(cluster));
       },
       FindingKind::kCrossLink},
      {"chain that loops",
       [](FatImage& im) {
         uint32_t c = FatImage::SlotCluster(
             im.RootSlots()[im.FindSlot(im.Layout().rootCluster, RawName("A.TXT"))]);
         // A.TXT has 1500 bytes and so spans three 512-byte clusters; its second one now points
         // back at its first.
         im.SetFatEntry(c + 1, c, 0);
         im.SetFatEntry(c + 1, c, 1);
       },
       FindingKind::kBrokenChain},
      {"lost cluster",
       [](FatImage& im) {
         // Cluster 5000 lies far beyond the few clusters the files use, so it is in use with no
         // entry leading to it.
         im.SetFatEntry(5000, 0x0FFFFFFF, 0);
         im.SetFatEntry(5000, 0x0FFFFFFF, 1);
       },
       FindingKind::kLostClusters},
      {"FAT copies differ on a used chain",
       [](FatImage& im) {
         uint32_t c = FatImage::SlotCluster(
             im.RootSlots()[im.FindSlot(im.Layout().rootCluster, RawName("A.TXT"))]);
         // Copy 1 now ends the file after its first cluster, while copy 0 still leads on to the
         // next.
         im.SetFatEntry(c, 0x0FFFFFF8, 1);
       },
       FindingKind::kFatCopiesDiffer},
      {"free count wrong",
       [](FatImage& im) { im.PutLe32At(im.Layout().fsInfoSector * 512ull + 488, 7); },
       FindingKind::kFreeCountWrong},
      {"two entries of one name in a folder", [](FatImage& im) { PutNameByte(im, 0, 'A'); },
       FindingKind::kBadEntry},
      {"a character no FAT name may hold", [](FatImage& im) { PutNameByte(im, 1, '?'); },
       FindingKind::kBadEntry},
      {"a name that starts with a blank", [](FatImage& im) { PutNameByte(im, 0, ' '); },
       FindingKind::kBadEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.AddFile("::/A.TXT", std::string(1500, 'a')));
    ASSERT_TRUE(image_.AddFile("::/B.TXT", std::string(700, 'b')));
    ASSERT_TRUE(image_.MakeDir("::/Sub Folder"));
    ASSERT_TRUE(image_.AddFile("::/Sub Folder/C.TXT", "c"));
    // The card must pass before the damage, so that whatever is found afterwards comes from the
    // damage.
    EXPECT_TRUE(Check(image_.Path()).empty()) << Kinds(Check(image_.Path()));
    c.damage(image_);
    auto findings = Check(image_.Path());
    bool found = false;
    // One fault may cause several findings, so the expected kind has only to be among them.
    for (const auto& f : findings) found = found || f.kind == c.kind;
    EXPECT_TRUE(found) << Kinds(findings);
    FsckResult fsck = image_.Fsck();  // the peer sees a fault too
    EXPECT_FALSE(fsck.Clean()) << fsck.output;
  }
}

// The table is scanned a FAT sector at a time and a sector of free entries is skipped
// whole: entries at the edges of a sector, at the end of the data area and past it, and
// free entries with reserved bits must all be counted as fsck.fat counts them.
TEST_F(FatModelTest, FreeAndLostClustersAreCountedAtSectorEdgesAndTheEndOfTheDataArea) {
  ASSERT_TRUE(image_.Make());
  const ImageLayout l = image_.Layout();
  // Clusters are numbered from 2, so n data clusters end at n + 1.
  const uint32_t last = l.dataClusters + 1;
  const uint32_t fatEntries = l.fatSectors * 128;
  // The cases that write past the data area need at least one FAT entry beyond the last cluster.
  ASSERT_GT(fatEntries, last + 1) << "the FAT of the test card has no room past its data area";
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> entries;  // cluster, value
    uint32_t lost;                                       // what the check must report
    uint32_t taken;                                      // data clusters no longer free
  };
  // A FAT sector holds 128 entries, so 127 and 128 lie on either side of an edge. Entries past the
  // data area stand for no cluster and change neither count. 0xF0000000 is free, as its low 28
  // bits are zero. The bad-cluster mark 0x0FFFFFF7 takes a cluster out of the free count without
  // making it lost.
  const std::vector<Case> cases = {
      {"ends of chains on both sides of a FAT sector edge",
       {{127, 0x0FFFFFFF}, {128, 0x0FFFFFFF}},
       2,
       2},
      {"the last cluster of the data area", {{last, 0x0FFFFFFF}}, 1, 1},
      {"values past the data area in the FAT's last sector",
       {{last + 1, 0x0FFFFFFF}, {fatEntries - 1, 0x12345}},
       0,
       0},
      {"free entries with reserved bits set", {{200, 0xF0000000}, {4000, 0x10000000}}, 0, 0},
      {"a bad cluster", {{300, 0x0FFFFFF7}}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    uint32_t freeBefore = 0;
    {
      RecordingSectors io(image_.Path());
      fat::BootSector boot = io.Boot();
      freeBefore = fat::AllocationTable(io, boot).CountFree();
    }
    EXPECT_EQ(freeBefore, l.dataClusters - 1);  // all but the root's cluster
    for (const auto& [cluster, value] : c.entries) {
      // Both copies get the value, so that no difference between them is reported on top.
      image_.SetFatEntry(cluster, value, 0);
      image_.SetFatEntry(cluster, value, 1);
    }
    RecordingSectors io(image_.Path());
    fat::BootSector boot = io.Boot();
    EXPECT_EQ(fat::AllocationTable(io, boot).CountFree(), freeBefore - c.taken);
    std::optional<uint32_t> counted;  // the check's own count, which the card check shows
    const auto findings = fat::CheckVolume(io, &counted);
    EXPECT_EQ(counted, std::optional<uint32_t>(freeBefore - c.taken));
    // Stays empty when no clusters are reported lost, which is what a case with lost = 0 expects.
    std::string lost;
    for (const auto& f : findings)
      if (f.kind == FindingKind::kLostClusters) lost = f.text;
    EXPECT_EQ(lost, c.lost == 0 ? "" : std::to_string(c.lost) + " lost clusters")
        << Kinds(findings);
    // fsck.fat counts the same clusters in use.
    const std::string fsck = image_.Fsck().output;
    EXPECT_EQ(fsck.find("Reclaimed") != std::string::npos, c.lost != 0) << fsck;
  }
}

TEST_F(FatModelTest, CheckerCountsNoFreeSpaceOnAFatItCannotReadWhole) {
  ASSERT_TRUE(image_.Make());
  const ImageLayout l = image_.Layout();
  // The card ends in the middle of the first FAT copy.
  ASSERT_EQ(::truncate(image_.Path().c_str(), (l.reservedSectors + l.fatSectors / 2) * 512), 0);
  RecordingSectors io(image_.Path());
  // A start value that no count would give by chance: if it is still 7 afterwards, the check
  // neither stored a partial count nor reset it.
  std::optional<uint32_t> counted = 7;
  const auto findings = fat::CheckVolume(io, &counted);
  EXPECT_NE(Kinds(findings).find("the FAT cannot be read"), std::string::npos) << Kinds(findings);
  EXPECT_EQ(counted, std::optional<uint32_t>(7)) << "a partial count is never given";
}

TEST_F(FatModelTest, CheckerWalksThirtyThousandNestedFoldersWithoutRecursion) {
  ASSERT_TRUE(image_.Make());
  // At this depth a checker that called itself for each folder would need 30000 nested calls and
  // could run out of stack.
  image_.MakeNestedFolders(30000);
  // Shows first that the image itself is sound, so a finding below would be the checker's own
  // mistake.
  ASSERT_TRUE(image_.Fsck().Clean()) << image_.Fsck().output;
  auto findings = Check(image_.Path());
  EXPECT_TRUE(findings.empty()) << Kinds(findings);
}

}  // namespace
}  // namespace tk6200::test
