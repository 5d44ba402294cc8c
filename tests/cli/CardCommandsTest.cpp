/*
 * Runs the tool's card commands against card image files and checks exit codes, messages and what
 * is left on the image. Most tests make an image, add files, call Tk6200() with arguments and
 * scripted answers, and then read the image back through the FatImage helpers. The test of a card
 * that changes during a question calls cli::RunTk6200 directly, because it needs its own input
 * stream. The last test makes its card with the tool's own mkimage command. Exit code 0 stands for
 * success, 1 for a refused, declined or failed command, and 2 for a flag the command does not
 * take.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <streambuf>
#include <utility>

#include "CliRunner.h"
#include "core/card/pipeline/PipelineTestBase.h"

namespace tk6200::test {
namespace {

using test::Tk6200;

class CardCommandsTest : public PipelineTest {};

// A terminal whose person, before typing the answer, lets something else write to the card.
class AnswerAfter : public std::streambuf {
 public:
  AnswerAfter(std::function<void()> meanwhile, std::string answer)
      : meanwhile_(std::move(meanwhile)), answer_(std::move(answer)) {}

 protected:
  // Called when the command first reads its answer, which is after the question was asked.
  // std::exchange empties meanwhile_ before running it, so the change happens once. The first call
  // hands out the whole answer and the next one reports end of input. The answer must not be
  // empty, since its first character is returned.
  int_type underflow() override {
    if (meanwhile_) std::exchange(meanwhile_, nullptr)();
    if (given_) return traits_type::eof();
    given_ = true;
    setg(answer_.data(), answer_.data(), answer_.data() + answer_.size());
    return traits_type::to_int_type(answer_[0]);
  }

 private:
  std::function<void()> meanwhile_;
  std::string answer_;
  bool given_ = false;
};

// The card is checked when the question is asked; one written to while the question waits
// (the recorder's card swapped in, a file copied on) is refused as it now is.
TEST_F(CardCommandsTest, CardChangedWhileTheQuestionWaitsIsLeftAsItIs) {
  for (const char* command : {"format", "tidy"}) {
    SCOPED_TRACE(command);
    // Each command starts from a newly made image, so the file added in the first round does not
    // reach the second.
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", std::string(96, 'p')));
    std::vector<uint8_t> changed;
    AnswerAfter terminal(
        [&] {
          ASSERT_TRUE(image_.AddFile("::/NOTES.TXT", "written while the question waited"));
          // Taken after the new file is in place; comparing with it later shows that the command
          // itself wrote nothing. The answer is "y", so the refusal cannot come from a declined
          // question.
          changed = ReadBytes(image_.Path());
        },
        "y\n");
    std::istream in(&terminal);
    std::ostringstream out, err;
    const char* argv[] = {"tk6200", command, image_.Path().c_str()};
    EXPECT_EQ(cli::RunTk6200(3, argv, out, err, in), 1);
    EXPECT_NE(err.str().find("The memory card changed since it was checked: nothing was "
                             "written. Start again."),
              std::string::npos)
        << err.str();
    EXPECT_EQ(ReadBytes(image_.Path()), changed);
    EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI", "::/NOTES.TXT"}));
  }
}

TEST_F(CardCommandsTest, FormatAsksUnlessYesIsGiven) {
  ASSERT_TRUE(image_.Make());
  // The four bytes of "keep" are the "(4 bytes)" in the question below.
  ASSERT_TRUE(image_.AddFile("::/KEEP.TXT", "keep"));

  // KEEP.TXT is in no offload archive: that question comes first.
  const std::string eraseQuestion =
      "The card holds 1 recordings (4 bytes) that are in no offload archive. They would be "
      "erased.\nErase them? [y/N] ";
  // The first answer accepts the erasing and the second declines the format, so both questions
  // appear and the file stays.
  auto declined = Tk6200({"format", image_.Path()}, "y\nn\n");
  EXPECT_EQ(declined.code, 1);
  EXPECT_EQ(declined.err, eraseQuestion + "Format of " + Choice().text +
                              " will erase all data on it!\r\n Start format? [y/N] ");
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/KEEP.TXT"}));

  auto accepted = Tk6200({"format", image_.Path()}, "y\ny\n");
  EXPECT_EQ(accepted.code, 0) << accepted.err;
  EXPECT_NE(accepted.out.find(" Format started!"), std::string::npos);
  EXPECT_TRUE(accepted.err.ends_with("Please remove disk/memory card!\n")) << accepted.err;
  EXPECT_TRUE(image_.ListAll().empty());

  // With no scripted answer the command ends with 1, like a declined one.
  auto noInput = Tk6200({"format", image_.Path()});
  EXPECT_EQ(noInput.code, 1);
}

TEST_F(CardCommandsTest, NoPausesTakesEveryCardPauseAwayForThatRunOnly) {
  ASSERT_TRUE(image_.Make());
  std::string profile = HostFile("bats.kvprof", std::string(32, 'p'));
  ASSERT_EQ(Tk6200({"transfer-profile", image_.Path(), profile, "--yes", "--no-pauses"}).code, 0);
  // The pauses are still requested, but with length 0. Without this check an empty list would pass
  // the loop and prove nothing.
  ASSERT_FALSE(pauses_.empty());
  for (int ms : pauses_) EXPECT_EQ(ms, 0);
  // The next run without the flag pauses again: open, format, clean and flush waits.
  pauses_.clear();
  ASSERT_EQ(Tk6200({"tidy", image_.Path(), "--yes"}).code, 0);
  EXPECT_NE(std::find(pauses_.begin(), pauses_.end(), 1000), pauses_.end());
  EXPECT_NE(std::find(pauses_.begin(), pauses_.end(), 2000), pauses_.end());
  EXPECT_NE(std::find(pauses_.begin(), pauses_.end(), 400), pauses_.end());
  EXPECT_EQ(Tk6200({"info", "--no-pauses", profile}).code, 2);  // not a card command
}

TEST_F(CardCommandsTest, TransferProfileTidyAndTransferList) {
  ASSERT_TRUE(image_.Make());
  // One 32-byte record: the name at the start, the rest NUL.
  std::string collection(32, '\0');
  collection.replace(0, 4, "Bats");
  std::string profile = HostFile("bats.kvprof", collection);

  auto transfer = Tk6200({"transfer-profile", image_.Path(), profile, "--yes"});
  EXPECT_EQ(transfer.code, 0) << transfer.err;
  EXPECT_EQ(image_.Type("::/PROFILE.INI"), collection);

  // The explicit length keeps the padding: 5 characters and 11 NULs make 16 bytes, where a plain
  // literal would end at the first NUL.
  std::string list = HostFile("PLAY.LST", std::string("A.WAV\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(Tk6200({"transfer-list", image_.Path(), list}).code, 0);
  // The first transfer found no PLAY.LST and asked nothing. This one finds it and gets no answer,
  // which counts as No; with "--yes" the same transfer goes through.
  auto again = Tk6200({"transfer-list", image_.Path(), list});
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.err, "Overwrite existing file on the memory card. [y/N] \n");
  EXPECT_EQ(Tk6200({"transfer-list", image_.Path(), list, "--yes"}).code, 0);
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI", "::/PLAY.LST"}));

  auto tidy = Tk6200({"tidy", image_.Path(), "--yes"});
  EXPECT_EQ(tidy.code, 0) << tidy.err;
  // Tidying removes the play list and keeps the profile.
  EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  EXPECT_TRUE(image_.Fsck().Clean());
}

TEST_F(CardCommandsTest, FirmwareAndRefusals) {
  ASSERT_TRUE(image_.Make(FatImageOptions::Fat16()));
  std::string firmware = HostFile("NEW.TK6200", std::string(1024, 'f'));
  auto refused = Tk6200({"firmware", image_.Path(), firmware});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err,
            "Memory card must have a filesystem of type FAT32!\r\nThe card holds FAT16. Format "
            "the card (Format) to make it FAT32 for the recorder; formatting erases everything "
            "on it.\n");

  // The same firmware file is accepted once the image is made with the default options, so the
  // refusal above came from the FAT16 file system.
  ASSERT_TRUE(image_.Make());
  auto written = Tk6200({"firmware", image_.Path(), firmware});
  EXPECT_EQ(written.code, 0) << written.err;
  EXPECT_NE(written.out.find("Transfer of " + firmware + " performed without errors."),
            std::string::npos);
  // Read by position on the image, not through a file: 4096 * 512 is byte 2,097,152, and all 1024
  // firmware bytes must be there.
  auto bytes = image_.ReadAt(4096ull * 512, 1024);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(1024, 'f'));

  // "--yes" rules out a declined question as the reason for the 1. The rfind from position 0 below
  // checks that the message starts with this text.
  auto missing = Tk6200({"format", dir_.File("no-such.img"), "--yes"});
  EXPECT_EQ(missing.code, 1);
  // A card that cannot be opened is not called a card without FAT32.
  EXPECT_EQ(missing.err.rfind("Can not open memory card " + dir_.File("no-such.img") +
                                  ": No such file or directory.",
                              0),
            0u)
      << missing.err;
}

}  // namespace
}  // namespace tk6200::test

namespace tk6200::test {
namespace {

// The whole preparation of a large card: an image made by mkimage, then "Transfer file".
TEST_F(CardCommandsTest, ThirtyTwoGigabyteImageIsPreparedAndStaysConsistent) {
  const std::string card = dir_.File("big.img");
  auto made = Tk6200({"mkimage", card, "--size", "32G"});
  ASSERT_EQ(made.code, 0) << made.err;
  std::string collection(320, '\0');
  // Ten records of 32 bytes make the 320; each starts with its own letter, from 'A' at 0 to 'J' at
  // 288.
  for (int i = 0; i < 10; ++i) collection[static_cast<size_t>(i) * 32] = static_cast<char>('A' + i);
  std::string profile = HostFile("ten.kvprof", collection);

  auto transfer = Tk6200({"transfer-profile", card, profile, "--yes"});
  EXPECT_EQ(transfer.code, 0) << transfer.err;

  // Opens the image that mkimage wrote, without making a new one.
  FatImage big(dir_, "big.img");
  EXPECT_EQ(big.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
  EXPECT_EQ(big.Type("::/PROFILE.INI"), collection);
  auto slots = big.RootSlots();
  // Byte 11 of a directory slot holds its attributes, and 0x08 marks the volume label. The profile
  // follows in slot 1, starting at cluster 3, and a first byte of 0x00 in slot 2 ends the
  // directory.
  EXPECT_EQ(slots[0][11], 0x08);
  EXPECT_EQ(FatImage::SlotCluster(slots[1]), 3u);
  EXPECT_EQ(slots[2][0], 0x00);
  auto fsck = big.Fsck();
  EXPECT_TRUE(fsck.Clean()) << fsck.output;
}

}  // namespace
}  // namespace tk6200::test
