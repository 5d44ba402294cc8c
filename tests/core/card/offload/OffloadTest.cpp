/*
 * Offloads made-up cards into an archive folder and checks the copies, their folders and the
 * records beside them. A test fills a FAT image with recordings, Run() opens it and copies it, and
 * the results are compared with what mtools, sha256sum and a JSON reader see. Repeated runs in one
 * test share the archive, which is how the tests show that a stopped or finished offload is
 * continued without second copies. A derived fixture damages the FAT by hand before the run.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/Sha256.h"
#include "card/offload/ArchiveRegistry.h"
#include "card/offload/Offload.h"
#include "card/offload/UnarchivedFiles.h"
#include "core/datafiles/RecordingFixture.h"
#include "support/FatImage.h"
#include "support/TempDir.h"

namespace tk6200::test {
namespace {

namespace fs = std::filesystem;

// Makes one recording whose recorder block carries the name and the date as yymmddhhmmss; an empty
// date gives an undated one. The file is 288 bytes longer than the number of samples, so 3000
// samples give 3288 bytes. The same arguments must give the same bytes, since tests build a
// recording again to compare it with a copy.
std::string Recording(const std::string& name, const std::string& date, size_t samples) {
  BlockFields f;
  f.recorderName = name;
  f.date = date;
  const auto bytes = MakeRecording(f, 244, samples);
  return std::string(bytes.begin(), bytes.end());
}

class OffloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
    // The variable is pointed into the temporary folder, so that the archives remembered by a test
    // are kept apart from the user's own configuration. TearDown() puts the old value back, or
    // unsets it when savedConfig_ stayed empty.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    if (saved) savedConfig_ = saved;
    ::setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
    archive_ = dir_.File("archive");
  }
  void TearDown() override {
    if (savedConfig_.empty())
      ::unsetenv("XDG_CONFIG_HOME");
    else
      ::setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
  }

  // A night's card: recordings in the root and a folder (one with a long name), the
  // profile file, and a file without a recorder block.
  void MakeNightCard() {
    ASSERT_TRUE(image_.Make());
    // The order matters to the tests: files_[1] is taken as R0002.WAV when bytes are counted. The
    // contents kept here are also the number of files that the summaries are checked against.
    files_ = {
        {"::/R0001.WAV", Recording("R0001.WAV", "240501223000", 3000)},
        {"::/R0002.WAV", Recording("R0002.WAV", "240502031500", 700)},
        {"::/PROFILE.INI", std::string(64, 'p')},
        {"::/DATA/R0003.WAV", Recording("R0003.WAV", "240502130000", 5000)},
        {"::/DATA/Deep/Long name recording.wav", Recording("R0004.WAV", "", 100)},
        {"::/DATA/notes.txt", "seen a Nathusius' pipistrelle\n"},
    };
    // The folders come first, parent before child, because the files are added into them.
    ASSERT_TRUE(image_.MakeDir("::/DATA"));
    ASSERT_TRUE(image_.MakeDir("::/DATA/Deep"));
    for (const auto& [path, content] : files_) ASSERT_TRUE(image_.AddFile(path, content));
  }

  // Opens the card anew for each run, so that nothing read in an earlier run carries over. An
  // archive left empty in the options becomes archive_. A source that can't be opened is reported
  // as a test failure and gives an empty summary; ASSERT_NE can't be used here, as it needs a
  // function that returns void.
  OffloadSummary Run(const OffloadOptions& extra = {}, bool recover = false,
                     const OffloadProgress& progress = {}) {
    std::string error;
    auto source = OpenOffloadSource(image_.Path(), recover, &error);
    EXPECT_NE(source, nullptr) << error;
    if (!source) return {};
    OffloadOptions options = extra;
    if (options.archive.empty()) options.archive = archive_;
    return OffloadCard(*source, options, progress);
  }

  std::string Archived(const std::string& relative) { return ReadText(archive_ + "/" + relative); }
  bool Exists(const std::string& relative) {
    return fs::exists(PathFromUtf8(archive_ + "/" + relative));
  }

  // Every folder's SHA256SUMS as sha256sum -c judges it.
  void ExpectChecksumsPass() {
    // Counts the checksum files found, so that an archive without one fails instead of passing
    // with nothing checked.
    int folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator(archive_)) {
      if (entry.path().filename() != "SHA256SUMS") continue;
      ++folders;
      std::string out;
      // The command changes into the folder first because sha256sum looks up relative names from
      // where it runs. With --strict a badly formed line fails as well.
      EXPECT_EQ(RunCommand("cd " + ShellQuote(entry.path().parent_path().string()) +
                               " && sha256sum -c --strict SHA256SUMS",
                           &out),
                0)
          << out;
    }
    EXPECT_GT(folders, 0);
  }

  // The final names in the archive (no hidden temporary files).
  std::vector<std::string> FinalFiles() {
    std::vector<std::string> names;
    // A run killed early may not have made the archive yet; that counts as no files, where the
    // iterator would throw.
    if (!fs::exists(archive_)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(archive_))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
        names.push_back(fs::relative(entry.path(), archive_).generic_string());
    // Directory iteration has no fixed order; sorted lists can be compared between two runs.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  FatImage image_{dir_};
  std::string archive_;
  std::string savedConfig_;
  std::vector<std::pair<std::string, std::string>> files_;
};

TEST_F(OffloadTest, EveryFileArrivesWholeInItsNightAndIsRecorded) {
  MakeNightCard();
  // The whole image is kept and compared after the run, which shows that reading the card changed
  // not one byte of it.
  const std::string cardBefore = ReadText(image_.Path());
  OffloadSummary summary = Run();
  EXPECT_EQ(summary.copied, files_.size());
  EXPECT_EQ(summary.failed, 0u);
  EXPECT_TRUE(summary.problems.empty());
  // Recordings first, the rest after.
  EXPECT_EQ(summary.items.front().file.path, "/DATA/Deep/Long name recording.wav");
  EXPECT_EQ(summary.items.back().file.path, "/PROFILE.INI");

  // Recordings go by night, not by calendar day: 03:15 on May 2 is filed under May 1, while 13:00
  // on May 2 stays under May 2. Files without a usable date land in "undated". The folders of the
  // card are dropped, so DATA/Deep leaves no trace in the target.
  const std::map<std::string, std::string> where = {
      {"::/R0001.WAV", "KORVANEL/2024-05-01/R0001.WAV"},
      {"::/R0002.WAV", "KORVANEL/2024-05-01/R0002.WAV"},  // 03:15 belongs to the night before
      {"::/DATA/R0003.WAV", "KORVANEL/2024-05-02/R0003.WAV"},
      {"::/DATA/Deep/Long name recording.wav", "KORVANEL/undated/Long name recording.wav"},
      {"::/PROFILE.INI", "KORVANEL/undated/PROFILE.INI"},
      {"::/DATA/notes.txt", "KORVANEL/undated/notes.txt"},
  };
  for (const auto& [cardPath, relative] : where) {
    bool ok = false;
    const std::string onCard = image_.Type(cardPath, &ok);  // mtools reads the card
    ASSERT_TRUE(ok) << cardPath;
    EXPECT_EQ(Archived(relative), onCard) << relative;
  }
  ExpectChecksumsPass();
  EXPECT_EQ(ReadText(image_.Path()), cardBefore) << "the card was written";

  // offload.json as a JSON reader sees it.
  std::string out;
  ASSERT_EQ(
      RunCommand("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
                 "f=d[\"files\"][0]; print(d[\"card\"][\"label\"], d[\"card\"][\"serial\"]!=\"\", "
                 "f[\"source\"], f[\"size\"], f[\"clusters\"], f[\"recorded\"], f[\"position\"], "
                 "len(f[\"sha256\"]))' " +
                     ShellQuote(archive_ + "/KORVANEL/2024-05-01/offload.json"),
                 &out),
      0)
      << out;
  // The size is 3000 + 288 = 3288 bytes. Six clusters of 512 bytes hold 3072, so a seventh is
  // needed. The last number is the length of a SHA-256 in hex digits.
  EXPECT_EQ(out, "KORVANEL True /R0001.WAV 3288 7 2024-05-01T22:30:00 52.524267 13.40205 64\n");
}

TEST_F(OffloadTest, ASecondOffloadCopiesNothing) {
  MakeNightCard();
  ASSERT_EQ(Run().copied, files_.size());
  const auto before = FinalFiles();
  OffloadSummary again = Run();
  EXPECT_EQ(again.copied, 0u);
  EXPECT_EQ(again.alreadyArchived, files_.size());
  // The same list of names also rules out numbered second copies such as R0001-2.WAV.
  EXPECT_EQ(FinalFiles(), before);
}

// What a stop leaves at any point: hidden temporary files, copies under their names that
// the record does not list yet, or a record of part of the card. The next run completes
// without a second copy of anything.
TEST_F(OffloadTest, TheRunAfterAStopCompletesWithoutDuplicates) {
  MakeNightCard();
  ASSERT_EQ(Run().copied, files_.size());
  const auto complete = FinalFiles();

  // Renamed, but the records not written.
  for (const char* folder : {"2024-05-01", "2024-05-02", "undated"}) {
    // Without these two files the next run has no record to go by and must recognise the copies
    // themselves.
    fs::remove(archive_ + "/KORVANEL/" + folder + "/SHA256SUMS");
    fs::remove(archive_ + "/KORVANEL/" + folder + "/offload.json");
  }
  // One copy never renamed (its temporary file is left), one record without a line.
  fs::remove(archive_ + "/KORVANEL/2024-05-02/R0003.WAV");
  WriteText(archive_ + "/KORVANEL/2024-05-02/.R0003.WAV.123-0-1.tmp", "part");

  // R0003.WAV is the one file without a copy under its final name, so one is copied and the other
  // five are found. The equal lists show that the records were written again; the hidden temporary
  // file is left out of them by FinalFiles().
  OffloadSummary next = Run();
  EXPECT_EQ(next.copied, 1u);
  EXPECT_EQ(next.alreadyArchived, files_.size() - 1);
  EXPECT_EQ(FinalFiles(), complete);
  ExpectChecksumsPass();
}

#ifndef _WIN32  // fork and kill
// A real stop: the process is killed before each file in turn; nothing stands under a
// final name that is not whole and verified, and the next run completes.
TEST_F(OffloadTest, AKillBeforeAnyFileLeavesNoPartialFile) {
  MakeNightCard();
  // With six files k runs from 0 to 6. If no progress call reports filesDone equal to k, the child
  // finishes its offload and exits normally, and the checks below hold for that too.
  for (size_t k = 0; k <= files_.size(); ++k) {
    // Each round starts from nothing, or the copies of the round before would hide what this kill
    // leaves.
    fs::remove_all(archive_);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGKILL can't be caught, so no destructor or handler tidies up after the copy. A child that
    // gets through must leave by _exit: a normal return would run the rest of the test and the
    // fixture's destructors in a second process, on the folder that the parent still uses.
    if (child == 0) {
      Run({}, false, [k](const OffloadProgressInfo& info) {
        if (info.filesDone == k) ::kill(::getpid(), SIGKILL);
        return true;
      });
      ::_exit(0);
    }
    // The parent waits for the child to be gone before it looks at the archive.
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const std::string& name : FinalFiles()) {
      if (name.ends_with("SHA256SUMS") || name.ends_with("offload.json")) continue;
      // Only whole copies stand under a name.
      EXPECT_GT(ReadText(archive_ + "/" + name).size(), 4u) << name;
    }
    OffloadSummary next = Run();
    EXPECT_EQ(next.failed, 0u) << "kill before file " << k;
    // How the files divide between the two counts depends on where the kill fell, but their sum is
    // the whole card.
    EXPECT_EQ(next.copied + next.alreadyArchived, files_.size());
    ExpectChecksumsPass();
  }
}
#endif

TEST_F(OffloadTest, NamesFromATemplateAndCollisionsGetNumbers) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.MakeDir("::/A"));
  ASSERT_TRUE(image_.MakeDir("::/B"));
  const std::string first = Recording("R1.WAV", "240501223000", 300);
  const std::string second = Recording("R1.WAV", "240501223000", 400);
  ASSERT_TRUE(image_.AddFile("::/A/R1.WAV", first));
  ASSERT_TRUE(image_.AddFile("::/B/R1.WAV", second));
  OffloadOptions options;
  // The site stands where the volume label would, made fit for a folder name: the colon and the
  // slash each become an underscore and the space stays.
  options.site = "Oder: meadow/east";
  options.nameTemplate = "{date:%Y%m%d_%H%M%S}_{name}";
  OffloadSummary summary = Run(options);
  // Both recordings have the same name and date but differ in length, so both must be kept. The
  // second gets "-2" before its extension.
  ASSERT_EQ(summary.copied, 2u);
  EXPECT_EQ(Archived("Oder_ meadow_east/2024-05-01/20240501_223000_R1.WAV"), first);
  EXPECT_EQ(Archived("Oder_ meadow_east/2024-05-01/20240501_223000_R1-2.WAV"), second);
  // Again: both are found, nothing gets a third name.
  EXPECT_EQ(Run(options).alreadyArchived, 2u);
  EXPECT_FALSE(Exists("Oder_ meadow_east/2024-05-01/20240501_223000_R1-3.WAV"));

  // A template that would climb out of the archive is refused as a whole, with an error and no
  // copies.
  options.nameTemplate = "../{name}";
  OffloadSummary refused = Run(options);
  EXPECT_NE(refused.error, "");
  EXPECT_EQ(refused.copied, 0u);
}

TEST_F(OffloadTest, ADryRunWritesNothing) {
  MakeNightCard();
  OffloadOptions options;
  options.dryRun = true;
  OffloadSummary summary = Run(options);
  EXPECT_EQ(summary.items.size(), files_.size());
  EXPECT_EQ(summary.copied, 0u);
  // The plan is in the order of a real run, recordings first and by path: /DATA/Deep/... comes
  // before /DATA/R0003.WAV, which is therefore item 1. The targets are worked out although nothing
  // is written, not even the archive folder.
  EXPECT_EQ(summary.items[1].target, "KORVANEL/2024-05-02/R0003.WAV");
  EXPECT_FALSE(fs::exists(archive_));
}

TEST_F(OffloadTest, AFolderIsOffloadedLikeACard) {
  const std::string folder = dir_.File("mounted");
  fs::create_directories(folder + "/DATA");
  const std::string recording = Recording("R7.WAV", "240610213000", 900);
  WriteText(folder + "/DATA/R7.WAV", recording);
  std::string error;
  auto source = OpenOffloadSource(folder, false, &error);
  ASSERT_NE(source, nullptr) << error;
  OffloadOptions options;
  options.archive = archive_;
  OffloadSummary summary = OffloadCard(*source, options);
  EXPECT_EQ(summary.copied, 1u);
  // A folder has no volume label, so its own name "mounted" takes that place.
  EXPECT_EQ(Archived("mounted/2024-06-10/R7.WAV"), recording);
  ExpectChecksumsPass();
}

// The damaged cards of the field: a chain that loops, one that leaves the data area, two
// files that share clusters, and a recording whose entry was lost.
class DamagedOffloadTest : public OffloadTest {
 protected:
  void SetUp() override {
    OffloadTest::SetUp();
    // A skip in the base SetUp() returns from that function alone, so it has to be asked for here
    // before the image is made.
    if (IsSkipped()) return;
    ASSERT_TRUE(image_.Make());
    for (const char* name :
         {"LOOP.WAV", "OUT.WAV", "CROSSA.WAV", "CROSSB.WAV", "LOST.WAV", "WHOLE.WAV"})
      ASSERT_TRUE(image_.AddFile(std::string("::/") + name, Recording(name, "240501223000", 2000)));
  }
  // Looks in the first cluster of the root, which is enough for the label and the six short names
  // made above.
  uint32_t First(const std::string& name) {
    const uint32_t root = image_.Layout().rootCluster;
    return FatImage::SlotCluster(image_.ClusterSlots(root)[image_.FindSlot(root, RawName(name))]);
  }
  // Both FAT copies are changed, so that the damage is the same whichever one is read.
  void SetEntry(uint32_t cluster, uint32_t value) {
    for (uint32_t copy = 0; copy < 2; ++copy) image_.SetFatEntry(cluster, value, copy);
  }
  // Follows the chain up to its end mark, 0x0FFFFFF8 or above. It doesn't return on a chain that
  // loops, so call it on a file that is still intact.
  uint32_t Last(uint32_t first) {
    while (image_.FatEntry(first) < 0x0FFFFFF8) first = image_.FatEntry(first);
    return first;
  }
  // The pointer leads into the summary and is good as long as that is neither changed nor
  // destroyed; null when no item has the path.
  const OffloadItem* Item(const OffloadSummary& s, const std::string& path) {
    for (const OffloadItem& item : s.items)
      if (item.file.path == path) return &item;
    return nullptr;
  }
};

TEST_F(DamagedOffloadTest, DamagedFilesAreNamedAndCopiedAsFarAsReadable) {
  // First + 1 is the file's second cluster because the files were added to a fresh card and lie in
  // one piece.
  SetEntry(First("LOOP.WAV") + 1, First("LOOP.WAV"));  // the second cluster leads back
  SetEntry(First("OUT.WAV"), 0x0FFFFFF0);              // not a cluster of the data area
  SetEntry(Last(First("CROSSA.WAV")), First("CROSSB.WAV"));
  // LOST.WAV's entry is deleted, its clusters stay in use.
  const uint32_t root = image_.Layout().rootCluster;
  const int slot = image_.FindSlot(root, RawName("LOST.WAV"));
  // 0xE5 in the first byte of a 32-byte slot marks it as deleted. The FAT isn't touched, so the
  // chain remains allocated with no entry that leads to it.
  image_.WriteAt(image_.Layout().ClusterOffset(root) + 32ull * static_cast<uint64_t>(slot), {0xE5});
  bool ok = false;
  const std::string whole = image_.Type("::/WHOLE.WAV", &ok);
  ASSERT_TRUE(ok);
  const std::string lost = Recording("LOST.WAV", "240501223000", 2000);
  const std::string cardBefore = ReadText(image_.Path());

  OffloadSummary summary = Run({}, /*recover=*/true);
  EXPECT_EQ(ReadText(image_.Path()), cardBefore) << "the card was written";
  // Each recording has 2000 + 288 = 2288 bytes in five clusters of 512. The loop gives two
  // clusters before it repeats, 1024 bytes, and the chain that leaves the data area gives its
  // first, 512. The cross-linked files still reach their full size. The damage is compared by its
  // beginning because a cluster number follows in the cross-link text.
  const struct {
    const char* path;
    const char* damage;
    uint64_t bytes;
  } expected[] = {
      {"/LOOP.WAV", "its chain loops", 1024},
      {"/OUT.WAV", "its chain leaves the data area", 512},
      {"/CROSSA.WAV", "it is cross-linked with another file at cluster", 2288},
      {"/CROSSB.WAV", "it is cross-linked with another file at cluster", 2288},
  };
  for (const auto& e : expected) {
    const OffloadItem* item = Item(summary, e.path);
    ASSERT_NE(item, nullptr) << e.path;
    EXPECT_EQ(item->result, OffloadResult::kCopied) << e.path;
    EXPECT_TRUE(item->file.damage.starts_with(e.damage)) << e.path << ": " << item->file.damage;
    // Damaged files are kept out of the night folders although their dates are readable.
    EXPECT_EQ(item->target, std::string("KORVANEL/damaged") + e.path);
    EXPECT_EQ(ReadText(archive_ + "/" + item->target).size(), e.bytes) << e.path;
  }
  EXPECT_EQ(Archived("KORVANEL/2024-05-01/WHOLE.WAV"), whole);
  const OffloadItem* recovered = nullptr;
  for (const OffloadItem& item : summary.items)
    if (item.file.recovered) recovered = &item;
  ASSERT_NE(recovered, nullptr);
  EXPECT_EQ(recovered->target,
            "KORVANEL/recovered/CLUSTER" + std::to_string(recovered->file.firstCluster) + ".WAV");
  // Five clusters hold 2560 bytes and the recording 2288, so equality also means that the 272
  // bytes of slack at the end were left out.
  EXPECT_EQ(Archived(recovered->target), lost);
  EXPECT_EQ(summary.damaged, 4u);
  EXPECT_EQ(summary.recovered, 1u);
  ExpectChecksumsPass();
  // The reason stands in the record of the damaged folder.
  EXPECT_NE(Archived("KORVANEL/damaged/offload.json").find("its chain loops"), std::string::npos);

  // Without --recover the lost chain is left alone.
  fs::remove_all(archive_);
  OffloadSummary plain = Run();
  EXPECT_EQ(plain.recovered, 0u);
}

TEST_F(OffloadTest, TheEraseCountKnowsWhatTheArchivesHold) {
  MakeNightCard();
  std::string error;
  auto source = OpenCardSource(image_.Path(), false, &error);
  ASSERT_NE(source, nullptr);
  // PROFILE.INI is the program's own file and not counted.
  UnarchivedFiles before = CountUnarchived(*source, {archive_});
  EXPECT_EQ(before.files, files_.size() - 1);
  ASSERT_EQ(Run().copied, files_.size());
  EXPECT_EQ(CountUnarchived(*source, {archive_}).files, 0u);
  // A copy that was changed in the archive no longer counts.
  WriteText(archive_ + "/KORVANEL/2024-05-01/R0002.WAV", "changed");
  UnarchivedFiles after = CountUnarchived(*source, {archive_});
  EXPECT_EQ(after.files, 1u);
  // R0002.WAV has 700 + 288 = 988 bytes. They are counted by the size on the card, not by that of
  // the changed copy.
  EXPECT_EQ(after.bytes, files_[1].second.size());

  EXPECT_TRUE(KnownArchives().empty());
  ASSERT_EQ(RememberArchive(archive_), 0);
  // The same folder with a slash at its end is accepted but must not become a second entry.
  ASSERT_EQ(RememberArchive(archive_ + "/"), 0);
  EXPECT_EQ(KnownArchives(), std::vector<std::string>{archive_});
}

}  // namespace
}  // namespace tk6200::test
