/*
 * Drives format, profile transfer and tidy from the question to the closing message and checks
 * what each leaves on the image. A test queues the answers, and the chosen files where needed, in
 * ui_ before the call, then reads the shown texts, the pane and the recorded pauses. Several
 * refusals are proved by comparing the whole image with its bytes from before. Tests that call a
 * job more than once clear the shown texts or the pane where old output could satisfy a later
 * check.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PipelineTestBase.h"
#include "ui/CardJobs.h"

namespace tk6200::test {
namespace {

using PrepareCardTest = PipelineTest;

const std::string kConfirmTail = " will erase all data on it!\r\n Start format?";

TEST_F(PrepareCardTest, FormatLeavesOnlyTheLabel) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.MakeDir("::/FOLDER"));
  ASSERT_TRUE(image_.AddFile("::/FOLDER/A long file name.txt", std::string(3000, 'a')));
  ASSERT_TRUE(image_.AddFile("::/REC00001.WAV", std::string(1500, 'r')));
  ui_.answers = {MsgResult::kYes};

  EXPECT_TRUE(ui::PrepareCard(Choice(), "", &pane_, ui_));

  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[0].text, "Format of " + Choice().text + kConfirmTail);
  EXPECT_EQ(ui_.shown[0].buttons, MsgButtons::kYesNo);
  EXPECT_EQ(ui_.shown[1].text, "Please remove disk/memory card!");
  EXPECT_TRUE(image_.ListAll().empty());
  auto slots = image_.RootSlots();
  EXPECT_EQ(std::string(slots[0].begin(), slots[0].begin() + 11), "KORVANEL   ");
  EXPECT_EQ(slots[0][11], 0x08);
  // A first byte of 0 ends the directory, so the label is its only entry.
  EXPECT_EQ(slots[1][0], 0x00);
  EXPECT_TRUE(image_.Fsck().Clean()) << image_.Fsck().output;
  EXPECT_EQ(ui_.waitDepth, 0);
  // In order: the format wait, a further 1000 ms, the clean wait and the flush wait. The hook
  // records them, so the test does not sleep.
  EXPECT_EQ(pauses_, (std::vector<int>{4000, 1000, 2000, 400}));
  ExpectInOrder({"\nHH:MM:SS Format started!", "\nFormating disk/memory card in ",
                 "\nHH:MM:SS Please wait (format) 4000 ms", "\nHH:MM:SS Clean started!",
                 "\nPlease wait!", "Volume id:      KORVANEL",
                 "\nHH:MM:SS Please wait (clean) 2000 ms", "\nPlease remove disk/memory card!",
                 "\nHH:MM:SS Please wait (flushing)400 ms"});
  // The log file holds the clean stage only.
  EXPECT_EQ(LogFile().rfind("\nHH:MM:SS Clean started!\n", 0), 0u) << LogFile();
}

TEST_F(PrepareCardTest, TransferFilePutsTheProfileFirstAtClusterThree) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/OLD.TXT", "old"));
  // Zero bytes and a 1 among the text make the content binary, so a copy that treated it as text
  // or stopped at a zero would show.
  std::string collection(96, '\0');
  collection.replace(0, 4, "Bats");
  collection[10] = 1;
  std::string profile = HostFile("field.kvprof", collection);
  ui_.files = {profile};
  ui_.answers = {MsgResult::kYes};

  EXPECT_TRUE(ui::TransferProfile(Choice(), Chosen(), &pane_, ui_));
  EXPECT_EQ(ui_.Texts().back(), "Please remove disk/memory card!");
  auto slots = image_.RootSlots();
  EXPECT_EQ(slots[0][11], 0x08);
  EXPECT_EQ(std::string(slots[1].begin(), slots[1].begin() + 11), "PROFILE INI");
  // Cluster 2 holds the root, so 3 is the first one free for data.
  EXPECT_EQ(FatImage::SlotCluster(slots[1]), 3u);
  EXPECT_EQ(slots[2][0], 0x00);
  bool ok = false;
  EXPECT_EQ(image_.Type("::/PROFILE.INI", &ok), collection);
  EXPECT_TRUE(ok);
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  EXPECT_TRUE(image_.Fsck().Clean()) << image_.Fsck().output;
  ExpectInOrder({"PROFILE.INI created from " + profile + ".", "\nHH:MM:SS Clean started!",
                 "\nPlace profile.ini first in directory", "\nRemove files after profile.ini",
                 "\nMove data for file PROFILE.INI", "\nHH:MM:SS Please wait (clean) 2000 ms",
                 "\nPlease remove disk/memory card!"});
}

TEST_F(PrepareCardTest, AnsweringNoChangesNothing) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/KEEP.TXT", "keep"));
  // Written beforehand to show that a refused question neither empties nor extends the log.
  WriteText(LogFilePath(), "earlier log");
  auto before = ReadBytes(image_.Path());
  ui_.answers = {MsgResult::kNo};

  EXPECT_FALSE(ui::PrepareCard(Choice(), "", &pane_, ui_));

  EXPECT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ReadBytes(image_.Path()), before);
  EXPECT_EQ(pane_.Text(), "");
  EXPECT_EQ(ReadText(LogFilePath()), "earlier log");
  // The question comes before the wait state, so No leaves it untouched.
  EXPECT_EQ(ui_.waitBegins, 0);
}

// A FAT16 card passes the guard of Format (formatting makes it FAT32); one too small for
// FAT32 is told so after the question, and nothing is written.
TEST_F(PrepareCardTest, GuardMessages) {
  ASSERT_TRUE(image_.Make(FatImageOptions::Fat16()));
  const auto before = ReadBytes(image_.Path());
  const std::string tooSmall = "Format failed!\r\nThe card " + image_.Path() +
                               " holds 15 MiB: too small for FAT32, which the recorder needs (at "
                               "least 33 MiB). Nothing was written; use a larger card.";
  // An empty choice is refused without a question. The next call asks first and then fails on the
  // size, which makes three texts: the refusal, the question and the size message.
  EXPECT_FALSE(ui::PrepareCard(CardChoice{}, "", &pane_, ui_));
  ui_.answers = {MsgResult::kYes};
  EXPECT_FALSE(ui::PrepareCard(Choice(), "", &pane_, ui_));
  ASSERT_EQ(ui_.Texts().size(), 3u);
  EXPECT_EQ(ui_.Texts()[0], "No device selected!");
  EXPECT_EQ(ui_.Texts()[2], tooSmall);

  // "Transfer file" checks for a card before the file dialog, the file after it.
  ui_.shown.clear();
  EXPECT_FALSE(ui::TransferProfile(CardChoice{}, Chosen(), &pane_, ui_));
  // The file exists and can be read but is empty, so it is refused for its content; no question is
  // shown before that.
  ui_.files = {HostFile("p.kvprof", "")};
  EXPECT_FALSE(ui::TransferProfile(Choice(), Chosen(), &pane_, ui_));
  ASSERT_EQ(ui_.Texts().size(), 2u);
  EXPECT_EQ(ui_.Texts()[0], "No device selected!");
  EXPECT_NE(ui_.Texts()[1].find("is no profile collection"), std::string::npos);
  // Covers all four attempts above, as the copy was taken before the first.
  EXPECT_EQ(ReadBytes(image_.Path()), before);

  // Tidy keeps refusing a card that is no FAT32, with the hint to format it.
  ui_.shown.clear();
  // Refused before any question: the hint is the only text shown.
  EXPECT_FALSE(ui::TidyCard(Choice(), &pane_, ui_));
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{
                             "Memory card must have a file system of type FAT32!\r\nThe card "
                             "holds FAT16. Format the card (Format) to make it FAT32 for the "
                             "recorder; formatting erases everything on it."}));
}

// A FAT16 card large enough for FAT32 (as cards up to 2 GB come from the shop) and an
// unformatted one are formatted after the same question; fsck.fat then finds FAT32.
TEST_F(PrepareCardTest, Fat16AndBlankCardsAreFormattedAfterTheQuestion) {
  for (bool blank : {false, true}) {
    SCOPED_TRACE(blank ? "blank" : "FAT16");
    FatImageOptions options = FatImageOptions::Fat16();
    // 60000 KiB is about 58 MiB, above the 33 MiB that FAT32 needs here. With 4 sectors, or 2 KiB,
    // to a cluster it gives about 30000 clusters, which is still within the range of FAT16.
    options.sizeKiB = 60000;
    options.sectorsPerCluster = 4;
    ASSERT_TRUE(image_.Make(options));
    // One MiB of zeros wipes the boot sector, both FATs and the root directory, so no file system
    // can be recognised.
    if (blank) image_.WriteAt(0, std::vector<uint8_t>(1 << 20, 0));
    ui_.shown.clear();
    // No comes first, so the format after it also shows that a refused question leaves the card
    // ready for another try.
    ui_.answers = {MsgResult::kNo};
    EXPECT_FALSE(ui::FormatCard(Choice(), &pane_, ui_));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].buttons, MsgButtons::kYesNo);
    ui_.shown.clear();
    ui_.answers = {MsgResult::kYes};
    EXPECT_TRUE(ui::FormatCard(Choice(), &pane_, ui_));
    EXPECT_EQ(GetCardFileSystem(image_.Path()), "FAT32");
    auto fsck = image_.Fsck();
    EXPECT_TRUE(fsck.Clean()) << fsck.output;
  }
}

TEST_F(PrepareCardTest, ProfileThatIsNoReadableFileIsRefusedBeforeTheCardIsTouched) {
  ASSERT_TRUE(image_.Make());
  auto before = ReadBytes(image_.Path());
  std::string fifo = dir_.File("pipe.kvprof");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The first path was never created; the second exists but is a pipe, whose opening could block
  // for want of a writer.
  for (const std::string& path : {dir_.File("deleted.kvprof"), fifo}) {
    SCOPED_TRACE(path);
    ui_.shown.clear();
    // A Yes is waiting, so only the check of the file can stop the format.
    ui_.answers = {MsgResult::kYes};
    EXPECT_FALSE(ui::PrepareCard(Choice(), path, &pane_, ui_));
    // The quoted words first, then the reason and what to do.
    EXPECT_EQ(ui_.Texts().back().rfind("Unable to read file '" + path + "'! ", 0), 0u)
        << ui_.Texts().back();
    EXPECT_EQ(Pane().find("Format started!"), std::string::npos);
  }
  EXPECT_EQ(ReadBytes(image_.Path()), before);
}
// Values in range are used as given: 500 and 7 become the first and third pause. 100000 and 0 are
// not accepted and give the defaults of 4000 and 2000. The other two pauses do not depend on these
// variables. Both names are in the base class's list, so TearDown restores them.
TEST_F(PrepareCardTest, PausesComeFromTheEnvironment) {
  struct Case {
    const char* format;
    const char* clean;
    std::vector<int> expected;
  } cases[] = {
      {"500", "7", {500, 1000, 7, 400}},
      {"100000", "0", {4000, 1000, 2000, 400}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(image_.Make());
    ::setenv("TK6200_FORMAT_SLEEP", c.format, 1);
    ::setenv("TK6200_CLEAN_SLEEP", c.clean, 1);
    pauses_.clear();
    pane_.Clear();
    ui_.answers = {MsgResult::kYes};
    EXPECT_TRUE(ui::PrepareCard(Choice(), "", &pane_, ui_));
    EXPECT_EQ(pauses_, c.expected);
    EXPECT_NE(Pane().find("Please wait (format) " + std::to_string(c.expected[0]) + " ms"),
              std::string::npos);
  }
}

TEST_F(PrepareCardTest, TidyBringsAFilledCardIntoShape) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.MakeDir("::/Sub"));
  ASSERT_TRUE(image_.MakeDir("::/Sub/Deeper"));
  ASSERT_TRUE(image_.AddFile("::/Sub/Deeper/Note with long name.txt", std::string(2000, 'n')));
  ASSERT_TRUE(image_.AddFile("::/BIG.BIN", std::string(5000, 'b')));
  // An empty file owns no cluster, so there is no chain to free for it.
  ASSERT_TRUE(image_.AddFile("::/EMPTY.TXT", ""));
  ASSERT_TRUE(image_.AddFile("::/GONE.TXT", "gone"));
  // Leaves a slot marked as deleted in the root, which the tidy has to cope with among the live
  // ones.
  ASSERT_TRUE(image_.Delete("::/GONE.TXT"));
  const std::string profile(64, 'p');
  // Added last, so its entry and data start out behind the others; the tidy must bring them to
  // slot 1 and cluster 3.
  ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", profile));
  ui_.answers = {MsgResult::kYes};

  EXPECT_TRUE(ui::TidyCard(Choice(), &pane_, ui_));

  EXPECT_EQ(ui_.Texts().back(), "Please remove disk/memory card!");
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  auto slots = image_.RootSlots();
  EXPECT_EQ(slots[0][11], 0x08);
  EXPECT_EQ(std::string(slots[1].begin(), slots[1].begin() + 11), "PROFILE INI");
  EXPECT_EQ(FatImage::SlotCluster(slots[1]), 3u);
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), profile);
  auto fsck = image_.Fsck();
  EXPECT_TRUE(fsck.Clean()) << fsck.output;
}

// With no profile to move to the front, everything but the label goes, and the job still counts as
// done.
TEST_F(PrepareCardTest, TidyWithoutProfileKeepsOnlyTheLabel) {
  ASSERT_TRUE(image_.Make());
  ASSERT_TRUE(image_.AddFile("::/A.TXT", "a"));
  ui_.answers = {MsgResult::kYes};
  EXPECT_TRUE(ui::TidyCard(Choice(), &pane_, ui_));
  EXPECT_TRUE(image_.ListAll().empty());
  EXPECT_TRUE(image_.Fsck().Clean());
}

TEST_F(PrepareCardTest, CardThatCannotBeMountedGivesClearFailed) {
  // A FAT32 card whose FAT entry 1 was cleared passes the file-system check but not the
  // mount.
  ASSERT_TRUE(image_.Make());
  // Clears entry 1 in the first FAT only. The boot sector is untouched, so the card still looks
  // like FAT32.
  image_.SetFatEntry(1, 0, 0);
  ui_.answers = {MsgResult::kYes};
  EXPECT_FALSE(ui::TidyCard(Choice(), &pane_, ui_));
  EXPECT_EQ(ui_.Texts().back(),
            "Clear failed!\r\nThe card's file system cannot be read (see the log): the card may "
            "be damaged or failing. Format it, or use another card.");
  // The pane gets the closing line even after a failure, while the last message shown to the
  // person is the failure itself.
  ExpectInOrder({"Clean started!", "\nPlease remove disk/memory card!"});
}

}  // namespace
}  // namespace tk6200::test
