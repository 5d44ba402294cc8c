/*
 * Copies host files into the root folder of FAT32 images and checks the result byte by byte and
 * through mtools and fsck. The fixture makes a 40 MiB card in two ways, so its tests run once on
 * our format and once on that of mkfs.fat. HostFile() supplies the contents, CopyFileToCardRoot()
 * does the work, and the helpers read names, chains and free counts back without the code under
 * test. Refusals are checked by comparing the whole image before and after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <ctime>
#include <sstream>

#include "card/operations/CardRootFolder.h"
#include "card/operations/VolumeFormatService.h"
#include "support/FatImage.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using namespace tk6200::test;

constexpr uint64_t kMiB = 1024ull * 1024;

// How the card under test was made: by our format or by mkfs.fat.
enum class Maker { OurFormat, MkfsFat };

class CardRootFile : public ::testing::TestWithParam<Maker> {
 protected:
  void SetUp() override {
    if (!FatToolsAvailable()) GTEST_SKIP() << "dosfstools or mtools missing";
    card = dir.File("card.img");
    // 40 MiB: 512-byte clusters, 16 directory slots per cluster.
    MakeCard(card, 40 * kMiB);
  }

  // The assertions return from this function alone; both formats must leave the label in slot 0,
  // which the slot counts further down rely on.
  void MakeCard(const std::string& path, uint64_t bytes) {
    MakeSparseFile(path, bytes);
    if (GetParam() == Maker::OurFormat) {
      ASSERT_EQ(QuickFormatFat32(path, {}).returnValue, kFormatSuccess);
    } else {
      ASSERT_EQ(MakeFat(path, "-F 32 -n KORVANEL"), 0);
    }
  }

  // A host file of the given size with bytes that differ from cluster to cluster.
  std::string HostFile(const std::string& name, size_t size, char seed = 'a') {
    std::string bytes(size, '\0');
    // The i / 512 term moves the pattern on by one per cluster. Byte 0 is the seed itself, while
    // byte 512 is the seed plus (3584 + 1) % 23 = 20, so two neighbouring clusters written in the
    // wrong order show up in a comparison.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + (i * 7 + i / 512) % 23);
    std::string path = dir.File(name);
    WriteText(path, bytes);
    return path;
  }

  // The names mdir shows, long where there is one, one per line.
  std::string Names() {
    std::string out = Mtools("mdir", card, "-b ::");
    std::string names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // With -b mdir prints full paths such as "::/AFTER.TXT"; other lines are dropped and the
      // three leading characters cut off. The order is that of the directory, which the tests use
      // to see where an entry went.
      if (line.rfind("::/", 0) == 0) names += line.substr(3) + "\n";
    }
    return names;
  }

  std::string Mtype(const std::string& name) {
    return Mtools("mtype", card, ShellQuote("::" + name));
  }

  // The first cluster of the root entry with that 8.3 field (0 when none).
  uint32_t FirstCluster(const std::string& field) {
    ImageLayout g = ReadImageLayout(card);
    auto root = ReadImage(card, g.ClusterOffset(g.rootCluster), g.ClusterBytes());
    for (size_t at = 0; at + 32 <= root.size(); at += 32) {
      if (std::string(root.begin() + static_cast<long>(at),
                      root.begin() + static_cast<long>(at) + 11) == field)
        return root[at + 26] | (root[at + 27] << 8) | (root[at + 20] << 16) |
               (uint32_t{root[at + 21]} << 24);
    }
    return 0;
  }

  std::vector<uint8_t> WholeCard() { return ReadImage(card, 0, std::filesystem::file_size(card)); }

  // Reads the free cluster count that FAT32 keeps at offset 488 of the FSInfo sector. It is a
  // stored number, not one counted from the FAT, so a copy has to keep it up to date.
  uint32_t FsInfoFree() {
    ImageLayout g = ReadImageLayout(card);
    return ReadLe32(card, uint64_t{g.fsInfoSector} * g.bytesPerSector + 488);
  }

  TempDir dir;
  std::string card;
};

INSTANTIATE_TEST_SUITE_P(Cards, CardRootFile, ::testing::Values(Maker::OurFormat, Maker::MkfsFat),
                         [](const auto& param) {
                           return param.param == Maker::OurFormat ? "OurFormat" : "MkfsFat";
                         });

TEST_P(CardRootFile, ProfileOnAFreshCardTakesClusterThreeAndSlotOne) {
  std::string profile = HostFile("Lab.kvprof", 320);
  ASSERT_EQ(CopyFileToCardRoot(card, profile, "PROFILE.INI"), 0);
  EXPECT_EQ(FsckProblems(card), "");
  EXPECT_EQ(Mtype("PROFILE.INI"), ReadText(profile));
  ImageLayout g = ReadImageLayout(card);
  // 96 bytes are three slots of 32: the label, the new file and the end of the directory.
  auto root = ReadImage(card, g.ClusterOffset(g.rootCluster), 96);
  EXPECT_EQ(root[11], 0x08);  // slot 0: the label
  EXPECT_EQ(std::string(root.begin() + 32, root.begin() + 43), "PROFILE INI");
  // 0x20 is the archive attribute, as for an ordinary file.
  EXPECT_EQ(root[32 + 11], 0x20);
  // Clusters are numbered from 2 and the root takes the first, so 3 is the next one free.
  EXPECT_EQ(root[32 + 26] | (root[32 + 27] << 8) | (root[32 + 20] << 16), 3);
  EXPECT_EQ(ReadLe32(card, g.ClusterOffset(g.rootCluster) + 32 + 28), 320u);
  EXPECT_EQ(root[64], 0x00);  // the directory ends after it
  // 320 bytes fit into one cluster, so its FAT entry is an end mark at once.
  EXPECT_EQ(ImageFatEntry(card, g, 3), 0x0FFFFFFFu);
  EXPECT_TRUE(CardRootHasFile(card, "PROFILE.INI"));
  EXPECT_TRUE(CardRootHasFile(card, "profile.ini"));
  // A name that is merely the beginning of a stored one must not match.
  EXPECT_FALSE(CardRootHasFile(card, "PROFILE.IN"));
}

TEST_P(CardRootFile, NamesAreStoredSoThatMtoolsShowsThemAndReadsTheBytes) {
  // The names cover lower case, spaces, several dots, a leading dot, a letter outside ASCII and a
  // plus sign. The literal with that letter is split because "be" would otherwise be read as part
  // of the hex escape. The last name has 124 characters: at 13 per slot that is ten long-name
  // slots and one short entry.
  const std::string names[] = {
      "PROFILE.INI",
      "profile2.ini",
      "Play list 1.LST",
      "a.b.c.txt",
      ".hidden",
      "\xC3\xBC"
      "ber.lst",
      "x+y.wav",
      "Recording list one.lst",
      std::string(120, 'L') + ".lst",
  };
  size_t size = 10;
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    std::string host = HostFile("host" + std::to_string(size), size);
    ASSERT_EQ(CopyFileToCardRoot(card, host, name), 0);
    EXPECT_EQ(Mtype(name), ReadText(host));
    EXPECT_TRUE(CardRootHasFile(card, name));
    // The size also goes into the host file's name, so the step keeps the host files apart while
    // it varies their lengths.
    size += 777;
  }
  // New entries are expected behind the older ones, so the listing has the order of copying.
  std::string expected;
  for (const auto& name : names) expected += name + "\n";
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(FsckProblems(card), "");
}

TEST_P(CardRootFile, LongNamesSharingAPrefixGetTildeOneAndTildeTwo) {
  std::string one = HostFile("one", 100, 'a');
  std::string two = HostFile("two", 100, 'k');
  ASSERT_EQ(CopyFileToCardRoot(card, one, "Recording list one.lst"), 0);
  ASSERT_EQ(CopyFileToCardRoot(card, two, "Recording list two.lst"), 0);
  std::string listing = Mtools("mdir", card, "::");
  EXPECT_NE(listing.find("RECORD~1 LST"), std::string::npos) << listing;
  EXPECT_NE(listing.find("RECORD~2 LST"), std::string::npos) << listing;
  EXPECT_EQ(Mtype("Recording list two.lst"), ReadText(two));
  // Reading by alias shows that ~1 still belongs to the first file after the second was added.
  EXPECT_EQ(Mtype("RECORD~1.LST"), ReadText(one));
  // The alias names the file too.
  EXPECT_TRUE(CardRootHasFile(card, "record~2.lst"));
  EXPECT_EQ(FsckProblems(card), "");
}

TEST_P(CardRootFile, FileSizesAroundTheClusterSize) {
  ImageLayout g = ReadImageLayout(card);
  const size_t cluster = g.ClusterBytes();
  struct Case {
    const char* name;
    size_t size;
  };
  const Case cases[] = {{"EMPTY.DAT", 0},
                        {"ONE.DAT", 1},
                        {"CLUSTER.DAT", cluster},
                        {"CLUSTER1.DAT", cluster + 1},
                        {"MANY.DAT", 37 * cluster + 5},
                        {"BIG.DAT", 3 * kMiB + 17}};
  // Taken before the first copy; each file must then lower the count by exactly its own clusters.
  uint32_t freeBefore = FsInfoFree();
  uint32_t used = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string host = HostFile(c.name, c.size);
    ASSERT_EQ(CopyFileToCardRoot(card, host, c.name), 0);
    EXPECT_EQ(Mtype(c.name), ReadText(host));
    // Rounds up to whole clusters: 0 bytes take none, 512 take one, 513 take two, and 37 * 512 + 5
    // take 38.
    used += static_cast<uint32_t>((c.size + cluster - 1) / cluster);
    EXPECT_EQ(FsInfoFree(), freeBefore - used);
    EXPECT_EQ(FsckProblems(card), "");
  }
  // The empty file has no cluster at all.
  std::string listing = Mtools("mdir", card, "::EMPTY.DAT");
  EXPECT_NE(listing.find("EMPTY    DAT         0"), std::string::npos) << listing;
  // Both FAT copies agree.
  EXPECT_EQ(ReadImage(card, g.FatOffset(0), 8192), ReadImage(card, g.FatOffset(1), 8192));
}

TEST_P(CardRootFile, ClustersAreTakenFromTheFsInfoHintOnward) {
  // Three files, the middle one deleted by mtools: the copy starts where the card's
  // next-free hint says, without reading the FAT below it.
  ASSERT_EQ(Mcopy(card, HostFile("a", 3 * 512), "A.DAT"), 0);
  ASSERT_EQ(Mcopy(card, HostFile("b", 2 * 512), "B.DAT"), 0);
  ASSERT_EQ(Mcopy(card, HostFile("c", 512), "C.DAT"), 0);
  ImageLayout g = ReadImageLayout(card);
  ASSERT_EQ(g.ClusterBytes(), 512u);
  ASSERT_EQ(RunCommand("MTOOLS_SKIP_CHECK=1 mdel -i " + ShellQuote(card) + " ::B.DAT"), 0);
  // Offset 492 of the FSInfo sector is the next-free hint. Clusters start at 2, so a lower value
  // is raised to that.
  uint32_t hint = ReadLe32(card, uint64_t{g.fsInfoSector} * 512 + 492);
  if (hint < 2) hint = 2;
  std::vector<uint32_t> expected;
  // Collects the first four free clusters from the hint upward. This must happen before the copy,
  // which changes both the FAT and the hint.
  for (uint32_t cluster = hint; expected.size() < 4; ++cluster) {
    if (ImageFatEntry(card, g, cluster) == 0) expected.push_back(cluster);
  }

  std::string host = HostFile("d", 4 * 512);
  ASSERT_EQ(CopyFileToCardRoot(card, host, "D.DAT"), 0);
  EXPECT_EQ(Mtype("D.DAT"), ReadText(host));
  EXPECT_EQ(FsckProblems(card), "");
  std::vector<uint32_t> chain = {FirstCluster("D       DAT")};
  // The limit of ten ends the walk if the chain should loop; the comparison with four clusters
  // then fails.
  while (chain.size() < 10 && ImageFatEntry(card, g, chain.back()) < 0x0FFFFFF8)
    chain.push_back(ImageFatEntry(card, g, chain.back()));
  EXPECT_EQ(chain, expected);
  // FSInfo points past the clusters just taken.
  EXPECT_EQ(ReadLe32(card, uint64_t{g.fsInfoSector} * 512 + 492), expected.back() + 1);
}

TEST_P(CardRootFile, ReplacingAFileFreesItsOldChainAndReusesItsSlots) {
  std::string big = HostFile("big", 40 * 512, 'b');
  ASSERT_EQ(Mcopy(card, big, "Play List.LST"), 0);
  ASSERT_EQ(Mcopy(card, HostFile("after", 10), "AFTER.TXT"), 0);
  uint32_t freeWithBig = FsInfoFree();
  std::string small = HostFile("small", 700, 's');
  // Same name in other letter case replaces it.
  ASSERT_EQ(CopyFileToCardRoot(card, small, "play list.lst"), 0);
  EXPECT_EQ(FsckProblems(card), "");
  EXPECT_EQ(Mtype("play list.lst"), ReadText(small));
  // The old file gives back 40 clusters and the new one needs 2 for its 700 bytes, so 38 more are
  // free than before.
  EXPECT_EQ(FsInfoFree(), freeWithBig + 40 - 2);
  // The replaced file is still listed before AFTER.TXT, so it took over the slots of the old
  // entry, and it shows the letter case of the new name.
  EXPECT_EQ(Names(), "play list.lst\nAFTER.TXT\n");

  // A replacement that needs more slots than the old entry had goes elsewhere.
  std::string longer = HostFile("longer", 5, 'z');
  ASSERT_EQ(CopyFileToCardRoot(card, longer, "AFTER.TXT"), 0);
  ASSERT_EQ(CopyFileToCardRoot(card, longer, "after.txt"), 0);
  // The order is unchanged because AFTER.TXT was the last entry before it was replaced.
  EXPECT_EQ(Names(), "play list.lst\nafter.txt\n");
  EXPECT_EQ(FsckProblems(card), "");
}

TEST_P(CardRootFile, RootDirectoryBeyondItsFirstCluster) {
  // 20 files by mcopy fill more than the root's first cluster (16 slots).
  for (int i = 0; i < 20; ++i) {
    std::string name = "F" + std::to_string(i) + ".TXT";
    ASSERT_EQ(Mcopy(card, HostFile("h" + std::to_string(i), 30), name), 0);
  }
  ImageLayout g = ReadImageLayout(card);
  // The label and 20 short entries make 21 slots, so F19.TXT lies in slot 20, in the second
  // cluster. The check makes sure that mcopy has really extended the chain, as the rest of the
  // test depends on it.
  ASSERT_NE(ImageFatEntry(card, g, g.rootCluster), 0x0FFFFFFFu) << "root did not grow";
  // A file found in the second cluster is replaced there; a new one goes at the end.
  EXPECT_TRUE(CardRootHasFile(card, "F19.TXT"));
  std::string host = HostFile("new19", 2000, 'q');
  ASSERT_EQ(CopyFileToCardRoot(card, host, "f19.txt"), 0);
  EXPECT_EQ(Mtype("F19.TXT"), ReadText(host));
  ASSERT_EQ(CopyFileToCardRoot(card, host, "ONE MORE.TXT"), 0);
  EXPECT_EQ(Mtype("ONE MORE.TXT"), ReadText(host));
  EXPECT_EQ(FsckProblems(card), "");
  std::string names = Names();
  EXPECT_NE(names.find("F0.TXT\n"), std::string::npos);
  EXPECT_NE(names.find("ONE MORE.TXT\n"), std::string::npos);
}

TEST_P(CardRootFile, RootDirectoryGrowsByAClusterWhenFull) {
  // Two slots first, so that later three-slot entries straddle the cluster ends.
  ASSERT_EQ(CopyFileToCardRoot(card, HostFile("lead", 5), "Lead.lst"), 0);
  std::string expected = "Lead.lst\n";
  // The label has slot 0 and Lead.lst slots 1 and 2, so file i starts at slot 3 + 3 * i. File
  // number 4 takes slots 15 to 17 and is the first to cross from one cluster into the next.
  for (int i = 0; i < 40; ++i) {
    std::string name = "File number " + std::to_string(i) + ".lst";  // 3 slots each
    ASSERT_EQ(CopyFileToCardRoot(card, HostFile("g" + std::to_string(i), 50 + i), name), 0) << name;
    expected += name + "\n";
  }
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(FsckProblems(card), "");
  EXPECT_EQ(Mtype("File number 39.lst"), ReadText(dir.File("g39")));
  // 122 slots: the root chain has eight clusters of 16 slots.
  ImageLayout g = ReadImageLayout(card);
  // Starts at one for the root's first cluster and adds one for each link. Seven clusters would
  // give 112 slots, which is too few, and eight give 128.
  uint32_t clusters = 1;
  for (uint32_t c = g.rootCluster; ImageFatEntry(card, g, c) < 0x0FFFFFF8;
       c = ImageFatEntry(card, g, c))
    ++clusters;
  EXPECT_EQ(clusters, 8u);
}

TEST_P(CardRootFile, CardTooFullIsRefusedAndLeftAsItWas) {
  ImageLayout g = ReadImageLayout(card);
  uint64_t freeBytes = uint64_t{FsInfoFree()} * g.ClusterBytes();
  // The filler leaves exactly ten free clusters of 512 bytes. The image is kept after this, so
  // that it shows the full card.
  ASSERT_EQ(Mcopy(card, HostFile("filler", static_cast<size_t>(freeBytes - 10 * 512)), "FILL.BIN"),
            0);
  auto image = WholeCard();
  // One cluster more than is left. The refusal must come before the first write, or the image
  // would differ.
  std::string tooBig = HostFile("toobig", 11 * 512);
  EXPECT_EQ(CopyFileToCardRoot(card, tooBig, "TOOBIG.BIN"), ENOSPC);
  EXPECT_TRUE(WholeCard() == image) << "the card changed";
  EXPECT_EQ(FsckProblems(card), "");
  // Exactly what is left still fits.
  std::string fits = HostFile("fits", 10 * 512);
  EXPECT_EQ(CopyFileToCardRoot(card, fits, "FITS.BIN"), 0);
  EXPECT_EQ(FsInfoFree(), 0u);
  EXPECT_EQ(FsckProblems(card), "");
  // A replacement is written in full before the old file's clusters are freed, so that a
  // copy stopped half-way never loses the old file: on a full card it is refused.
  std::string replacement = HostFile("replacement", 10 * 512, 'r');
  // The ten clusters needed would be there if the old file were freed first; the refusal shows
  // that its space isn't counted.
  EXPECT_EQ(CopyFileToCardRoot(card, replacement, "FITS.BIN"), ENOSPC);
  EXPECT_EQ(Mtype("FITS.BIN"), ReadText(fits));
  EXPECT_EQ(FsckProblems(card), "");
}

TEST_P(CardRootFile, TimeStampsComeFromTheHostFile) {
  std::string host = HostFile("stamped", 10);
  // The month counts from 0, so 5 is June. With tm_isdst at -1 mktime works out summer time
  // itself, and the listing must show the same local time on whatever time zone the test runs. The
  // listing has no seconds, so those aren't checked.
  std::tm when{};
  when.tm_year = 2021 - 1900;
  when.tm_mon = 5;
  when.tm_mday = 15;
  when.tm_hour = 10;
  when.tm_min = 20;
  when.tm_sec = 30;
  when.tm_isdst = -1;
  utimbuf times{std::mktime(&when), std::mktime(&when)};
  ASSERT_EQ(::utime(host.c_str(), &times), 0);
  ASSERT_EQ(CopyFileToCardRoot(card, host, "STAMPED.TXT"), 0);
  std::string listing = Mtools("mdir", card, "::STAMPED.TXT");
  EXPECT_NE(listing.find("2021-06-15  10:20"), std::string::npos) << listing;
}

TEST_P(CardRootFile, RefusalsLeaveTheCardUntouched) {
  ASSERT_EQ(RunCommand("MTOOLS_SKIP_CHECK=1 mmd -i " + ShellQuote(card) + " ::Folder"), 0);
  ASSERT_EQ(Mcopy(card, HostFile("ro", 10), "LOCKED.TXT"), 0);
  ASSERT_EQ(RunCommand("MTOOLS_SKIP_CHECK=1 mattrib -i " + ShellQuote(card) + " +r ::LOCKED.TXT"),
            0);
  std::string host = HostFile("host", 100);
  // Taken after the folder and the locked file were made, as the state that each refusal has to
  // leave.
  auto image = WholeCard();
  struct Case {
    const char* what;
    std::string hostPath;
    std::string cardName;
    int error;
  };
  // Host files are refused for what they are, card names for what they contain or for what already
  // has that name. FOLDER and locked.txt are written in another letter case than on the card, so
  // the match must ignore case before it can refuse them.
  const Case cases[] = {
      {"no host file", dir.File("missing"), "NEW.TXT", ENOENT},
      {"host folder", dir.Path().string(), "NEW.TXT", EISDIR},
      {"forbidden character", host, "a:b.txt", EINVAL},
      {"trailing dot", host, "name.", EINVAL},
      {"empty name", host, "", EINVAL},
      {"folder of that name", host, "FOLDER", EISDIR},
      {"read-only file", host, "locked.txt", EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CopyFileToCardRoot(card, c.hostPath, c.cardName), c.error);
    EXPECT_TRUE(WholeCard() == image);
  }
  // A folder counts as present too, though its name can't be used for a copy.
  EXPECT_TRUE(CardRootHasFile(card, "folder"));
  EXPECT_EQ(FsckProblems(card), "");
}

TEST(CardRootFileVolumes, OnlyFat32CardsAreWritten) {
  if (!FatToolsAvailable()) GTEST_SKIP() << "dosfstools or mtools missing";
  TempDir dir;
  std::string host = dir.File("host");
  WriteText(host, "data");
  std::string fat16 = dir.File("fat16.img");
  MakeSparseFile(fat16, 16 * kMiB);
  ASSERT_EQ(MakeFat(fat16, "-F 16"), 0);
  std::string zeros = dir.File("zeros.img");
  MakeSparseFile(zeros, 16 * kMiB);
  std::string tiny = dir.File("tiny.img");
  MakeSparseFile(tiny, 100);
  // A FAT16 volume, an image without a boot sector and one shorter than a single sector are
  // refused alike with EINVAL, whereas a missing image gives ENOENT. The lookup has no error to
  // return and answers false in these cases.
  for (const auto& image : {fat16, zeros, tiny}) {
    SCOPED_TRACE(image);
    auto before = ReadImage(image, 0, std::filesystem::file_size(image));
    EXPECT_EQ(CopyFileToCardRoot(image, host, "X.TXT"), EINVAL);
    EXPECT_TRUE(ReadImage(image, 0, std::filesystem::file_size(image)) == before);
    EXPECT_FALSE(CardRootHasFile(image, "X.TXT"));
  }
  EXPECT_EQ(CopyFileToCardRoot(dir.File("none.img"), host, "X.TXT"), ENOENT);
  EXPECT_FALSE(CardRootHasFile(dir.File("none.img"), "X.TXT"));
}

}  // namespace
}  // namespace tk6200
