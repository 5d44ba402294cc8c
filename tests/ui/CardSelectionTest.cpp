/*
 * Checks how a card's file system decides what the main window allows. CheckCardSelection judges
 * the path, ButtonStatesFor turns that judgement into button states, and SelectCard joins both and
 * shows the refusal; the tests take them in that order and end with the text of the card check.
 * Cards are image files in a temporary folder, so a card taken out is simply a path where no file
 * was made. The tests that build FAT images skip when the tools for it are absent.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/FatImage.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ui/CardSelection.h"

namespace tk6200::test {
namespace {

// What a chosen card does to the main window: the message, whether it stays chosen for
// Format, and which transfer buttons it leaves enabled.
TEST(CardSelectionTest, ChosenCardsAreJudgedByTheirFileSystem) {
  TK6200_SKIP_WITHOUT_FAT_TOOLS();
  TempDir dir;
  FatImage fat32(dir, "fat32.img");
  ASSERT_TRUE(fat32.Make());
  FatImage fat16(dir, "fat16.img");
  ASSERT_TRUE(fat16.Make(FatImageOptions::Fat16()));
  // A wiped card: zeros only.
  WriteBytes(dir.File("wiped.img"), std::vector<uint8_t>(1 << 20, 0));

  struct Case {
    const char* name;
    std::string root;
    // The two flags are separate: a FAT32 card is not marked formattable here, and a missing card
    // has neither flag.
    bool fat32;
    bool formattable;
    const char* problemStart;
  };
  for (const Case& c : {
           Case{"FAT32 card", fat32.Path(), true, false, ""},
           Case{"FAT16 card from the shop", fat16.Path(), false, true, ui::kNotFat32OnSelection},
           Case{"wiped card", dir.File("wiped.img"), false, true, ui::kNotFat32OnSelection},
           Case{"card taken out", dir.File("gone.img"), false, false, "Can not open memory card"},
       }) {
    SCOPED_TRACE(c.name);
    const ui::CardSelectionCheck check = ui::CheckCardSelection(c.root);
    EXPECT_EQ(check.Fat32(), c.fat32);
    EXPECT_EQ(check.formattable, c.formattable);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(check.problem.rfind(c.problemStart, 0), 0u) << check.problem;
    if (!c.fat32) {
      EXPECT_NE(check.problem.find(c.root), std::string::npos) << check.problem;
    }
  }
}

TEST(CardSelectionTest, TransfersOtherThanTheProfileWantFat32) {
  struct Case {
    bool selected, fat32;
    bool file, firmware, list;
  };
  // All four combinations: the file transfer follows the selection alone, while firmware and list
  // need a selected card that is also FAT32.
  for (const Case& c :
       {Case{false, false, false, false, false}, Case{false, true, false, false, false},
        Case{true, false, true, false, false}, Case{true, true, true, true, true}}) {
    SCOPED_TRACE(std::to_string(c.selected) + "/" + std::to_string(c.fat32));
    const ui::CardButtonStates states = ui::ButtonStatesFor(c.selected, c.fat32);
    EXPECT_EQ(states.transferFile, c.file);
    EXPECT_EQ(states.transferFirmware, c.firmware);
    EXPECT_EQ(states.transferList, c.list);
    // The file buttons do not depend on the card.
    EXPECT_TRUE(states.info);
    EXPECT_TRUE(states.cleanFile);
  }
}

// A choice in the selector as both main windows take it: the refusal box, whether the
// card stays chosen, and the buttons it leaves enabled.
TEST(CardSelectionTest, ChoosingACardRefusesWhatTheTransfersCannotTake) {
  TK6200_SKIP_WITHOUT_FAT_TOOLS();
  TempDir dir;
  FatImage fat32(dir, "fat32.img");
  ASSERT_TRUE(fat32.Make());
  FatImage fat16(dir, "fat16.img");
  ASSERT_TRUE(fat16.Make(FatImageOptions::Fat16()));

  struct Case {
    const char* name;
    // No value stands for an empty selector, which is not an error: no box appears and the
    // selection is kept, but the transfers are disabled.
    std::optional<std::string> root;
    bool box, kept, file, firmware;
  };
  for (const Case& c : {
           Case{"nothing chosen", std::nullopt, false, true, false, false},
           Case{"FAT32 card", fat32.Path(), false, true, true, true},
           Case{"FAT16 card: kept for Format", fat16.Path(), true, true, true, false},
           Case{"card taken out", dir.File("gone.img"), true, false, false, false},
       }) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction ui;
    const ui::CardSelectionOutcome outcome = ui::SelectCard(c.root, ui);
    ASSERT_EQ(ui.shown.size(), c.box ? 1u : 0u);
    if (c.box) {
      // The root can be dereferenced here because the one case without a root expects no box.
      EXPECT_EQ(ui.shown[0].text, ui::CheckCardSelection(*c.root).problem);
      EXPECT_EQ(ui.shown[0].buttons, MsgButtons::kOk);
    }
    EXPECT_EQ(outcome.keepSelection, c.kept);
    EXPECT_EQ(outcome.buttons.transferFile, c.file);
    EXPECT_EQ(outcome.buttons.transferFirmware, c.firmware);
    // The list transfer shares the firmware column, as both have the same requirement: the FAT16
    // card gives false for both but true for the file transfer.
    EXPECT_EQ(outcome.buttons.transferList, c.firmware);
    EXPECT_TRUE(outcome.buttons.info);
    EXPECT_TRUE(outcome.buttons.cleanFile);
  }
}

TEST(CardSelectionTest, CardCheckNamesLabelAndPath) {
  TK6200_SKIP_WITHOUT_FAT_TOOLS();
  TempDir dir;
  FatImage labelled(dir, "labelled.img");
  ASSERT_TRUE(labelled.Make());
  // A card that cannot be read has no label to name.
  const std::string gone = dir.File("gone.img");
  // The same path goes to the readiness check and to the line, and the expected prefix contains
  // it, so the label is tested together with the path it belongs to.
  for (const auto& [root, label] :
       {std::pair{labelled.Path(), "KORVANEL"}, std::pair{gone, "no label"}}) {
    const std::string line = ui::CardCheckLines(CheckCardReadiness(root), root);
    EXPECT_EQ(line.rfind(std::string("Card check of ") + label + " (" + root + "): ", 0), 0u)
        << line;
  }
}

}  // namespace
}  // namespace tk6200::test
