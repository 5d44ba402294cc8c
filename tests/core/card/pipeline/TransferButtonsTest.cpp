/*
 * Runs the play list and firmware transfers against a card image and checks what reaches the card,
 * what the user is asked and what the pane shows. A test makes the image first, then queues host
 * files in ui_.files and replies in ui_.answers before the call, since the transfer takes both
 * from there. Afterwards it compares ui_.shown and bytes read back from the image.
 */
#include <gtest/gtest.h>

#include "PipelineTestBase.h"
#include "ui/CardJobs.h"

namespace tk6200::test {
namespace {

using TransferButtonsTest = PipelineTest;

TEST_F(TransferButtonsTest, PlayListIsCopiedAndReplacedOnlyAfterYes) {
  ASSERT_TRUE(image_.Make());
  std::string list = HostFile("NIGHT.LST", std::string("REC00001.WAV\0\0\0\0", 16));

  ui_.files = {list};
  EXPECT_TRUE(ui::TransferPlayList(Choice(), Chosen(), ui_));
  EXPECT_TRUE(ui_.shown.empty());
  EXPECT_EQ(image_.Type("::/NIGHT.LST"), ReadText(list));

  // The new list differs from the card's copy in one digit, so the first 12 characters tell which
  // version the card holds after No and after Yes.
  WriteText(list, std::string("REC00002.WAV\0\0\0\0", 16));
  ui_.files = {list};
  ui_.answers = {MsgResult::kNo};
  EXPECT_FALSE(ui::TransferPlayList(Choice(), Chosen(), ui_));
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"Overwrite existing file on the memory card."}));
  EXPECT_EQ(image_.Type("::/NIGHT.LST").substr(0, 12), "REC00001.WAV");

  ui_.files = {list};
  ui_.answers = {MsgResult::kYes};
  EXPECT_TRUE(ui::TransferPlayList(Choice(), Chosen(), ui_));
  EXPECT_EQ(image_.Type("::/NIGHT.LST").substr(0, 12), "REC00002.WAV");
  EXPECT_TRUE(image_.Fsck().Clean());
}

TEST_F(TransferButtonsTest, GuardsComeBeforeTheFileDialog) {
  ASSERT_TRUE(image_.Make(FatImageOptions::Fat16()));
  const std::string kRefusal =
      "Memory card must have a filesystem of type FAT32!\r\nThe card holds FAT16. Format the "
      "card (Format) to make it FAT32 for the recorder; formatting erases everything on it.";
  EXPECT_FALSE(ui::TransferPlayList(CardChoice{}, Chosen(), ui_));
  EXPECT_FALSE(ui::TransferPlayList(Choice(), Chosen(), ui_));
  EXPECT_FALSE(ui::WriteFirmware(CardChoice{}, Chosen(), &pane_, ui_));
  EXPECT_FALSE(ui::WriteFirmware(Choice(), Chosen(), &pane_, ui_));
  // Each job is refused twice: with no device chosen, and with a FAT16 card, where the message
  // names the type found.
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"No device selected!", kRefusal,
                                                   "No device selected!", kRefusal}));
  EXPECT_EQ(pane_.Text(), "");
}

TEST_F(TransferButtonsTest, FirmwareLandsAtCardSector4096) {
  ASSERT_TRUE(image_.Make());
  std::string firmware(2500, '\0');
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>(i * 7 + 1);
  std::string path = HostFile("REC.TK6200", firmware);
  ui_.files = {path};

  EXPECT_TRUE(ui::WriteFirmware(Choice(), Chosen(), &pane_, ui_));
  // 2500 bytes fill four sectors and 452 bytes of a fifth. Reading six sectors also covers the 60
  // padding bytes and one whole sector after them, 572 zeros in all.
  auto written = image_.ReadAt(4096ull * 512, 3072);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 2500), firmware);
  EXPECT_EQ(std::vector<uint8_t>(written.begin() + 2500, written.end()),
            std::vector<uint8_t>(572, 0));
  EXPECT_NE(Pane().find("Transfer of " + path + " performed without errors."), std::string::npos)
      << Pane();
  EXPECT_TRUE(ui_.shown.empty());
}

}  // namespace
}  // namespace tk6200::test
