/*
 * Drives the play list logic without widgets: a scripted person supplies file names and answers
 * beforehand, the logic takes them when it opens a dialog, and the tests then read its lines,
 * selection, button states and the messages shown. Since the script is consumed as the logic asks,
 * answers must be queued before the call that needs them. Saved lists are compared as bytes in a
 * temporary folder. One test goes through the general list-editor interface instead of the
 * concrete class.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ui/playlist/PlayListLogic.h"

namespace tk6200::test {
namespace {

using Lines = std::vector<std::string>;

// Several files of one "Add", as the scripted file dialog takes them.
std::string Several(const Lines& names) {
  std::string text;
  // Line breaks stand between the paths and not after the last one: {"A", "B"} becomes "/rec/A", a
  // line break, "/rec/B".
  for (const std::string& name : names) text += (text.empty() ? "" : "\n") + ("/rec/" + name);
  return text;
}

class PlayListLogicTest : public ::testing::Test {
 protected:
  void Add(const Lines& names) {
    // The names are queued first because the logic asks for them during Add itself.
    person_.files.push_back(Several(names));
    logic_.Add();
  }
  static PlayListButtonStates States(bool add, bool remove, bool up, bool down) {
    return {add, remove, up, down};
  }

  TempDir dir_;
  // Must stay above logic_: members are built in the order of their declaration, and logic_ is
  // built on this object. Files and answers put in later still reach the logic.
  ScriptedInteraction person_;
  ui::PlayListLogic logic_{person_};
};

TEST_F(PlayListLogicTest, ANewListOffersOnlyAddAndAsksForANameOnSave) {
  EXPECT_TRUE(logic_.Lines().empty());
  EXPECT_EQ(logic_.Buttons(), States(true, false, false, false));
  EXPECT_EQ(logic_.AddToolTip(), "");
  EXPECT_EQ(logic_.Title(), "TK6200 Play list file");

  Add({"A.WAV", "B.WAV", "C.WAV"});
  EXPECT_EQ(logic_.Lines(), (Lines{"A.WAV", "B.WAV", "C.WAV"}));
  EXPECT_EQ(logic_.Selected(), std::nullopt);
  EXPECT_EQ(person_.fileRequests[0].defaultExtension, "WAV");
  EXPECT_NE(person_.fileRequests[0].options & kAllowMultiSelect, 0u);

  // The Add has used up the only queued answer, so the name dialog finds none.
  EXPECT_FALSE(logic_.SaveFile());  // the name dialog cancelled
  const std::string path = dir_.File("three.LST");
  person_.files = {path};
  ASSERT_TRUE(logic_.SaveFile());
  // The file has 16 bytes for each entry: the name from the first byte on, the rest zero. For the
  // second entry, i = 1, 'B' goes to byte 16 and ".WAV" to bytes 17 to 20, while 21 to 31 stay
  // zero.
  std::vector<uint8_t> expected(48, 0);
  for (size_t i = 0; i < 3; ++i) {
    expected[16 * i] = static_cast<uint8_t>('A' + i);
    for (size_t k = 0; k < 4; ++k) expected[16 * i + 1 + k] = static_cast<uint8_t>(".WAV"[k]);
  }
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(person_.fileRequests.back().defaultExtension, "LST");
}

TEST_F(PlayListLogicTest, MovesKeepTheMovedLineSelectedAndStopAtTheEnds) {
  struct Case {
    const char* name;
    size_t selected;
    bool up;
    Lines after;
    size_t selectedAfter;
    PlayListButtonStates buttons;
  };
  const Case cases[] = {
      {"first down", 0, false, {"B", "A", "C"}, 1, States(true, true, true, true)},
      {"last up", 2, true, {"A", "C", "B"}, 1, States(true, true, true, true)},
      {"second up", 1, true, {"B", "A", "C"}, 0, States(true, true, false, true)},
      {"second down", 1, false, {"A", "C", "B"}, 2, States(true, true, true, false)},
      {"first up: no move", 0, true, {"A", "B", "C"}, 0, States(true, true, false, true)},
      {"last down: no move", 2, false, {"A", "B", "C"}, 2, States(true, true, true, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Script and logic are both new for each case, so every move starts from A, B, C and not from
    // the order the case before left.
    person_ = ScriptedInteraction{};
    ui::PlayListLogic logic(person_);
    person_.files = {Several({"A", "B", "C"})};
    logic.Add();
    logic.SelectionChanged(c.selected);
    if (c.up)
      logic.MoveUp();
    else
      logic.MoveDown();
    EXPECT_EQ(logic.Lines(), c.after);
    EXPECT_EQ(logic.Selected(), c.selectedAfter);
    EXPECT_EQ(logic.Buttons(), c.buttons);
    // Holds for the two "no move" cases as well, because the Add before the move is already a
    // change.
    EXPECT_EQ(logic.HasUnsavedChanges(), true);
  }
}

TEST_F(PlayListLogicTest, DeletingTheLastLineLeavesOnlyAdd) {
  Add({"ONLY.WAV"});
  logic_.Delete();  // nothing selected: nothing happens
  EXPECT_EQ(logic_.Lines().size(), 1u);
  logic_.SelectionChanged(0);
  // A single line is the first and the last at once, so it can be deleted but moved neither way.
  EXPECT_EQ(logic_.Buttons(), States(true, true, false, false));
  logic_.Delete();
  EXPECT_TRUE(logic_.Lines().empty());
  EXPECT_EQ(logic_.Selected(), std::nullopt);
  EXPECT_EQ(logic_.Buttons(), States(true, false, false, false));
  // Without lines there is also no selection; both moves have to cope with that and leave the list
  // empty.
  logic_.MoveUp();
  logic_.MoveDown();
  EXPECT_TRUE(logic_.Lines().empty());
}

TEST_F(PlayListLogicTest, AFullListTakesNoMoreAndSaysHowManyWereAdded) {
  Lines names;
  // Starting at 1000 keeps the names equally long, F1000.WAV to F1250.WAV, so the 251st is refused
  // for the full list and not for its length.
  for (int i = 0; i < 251; ++i) names.push_back("F" + std::to_string(1000 + i) + ".WAV");
  Add(names);
  EXPECT_EQ(logic_.Lines().size(), 250u);
  EXPECT_EQ(person_.Texts(),
            (Lines{"A play list holds at most 250 files.\n250 of 251 files were added."}));
  EXPECT_FALSE(logic_.Buttons().add);
  EXPECT_EQ(logic_.AddToolTip(), "A play list holds at most 250 files.");
  // Index 249 is the last of the 250 lines. Removing it makes room for one file, which must bring
  // Add back and clear its tool tip.
  logic_.SelectionChanged(249);
  logic_.Delete();
  EXPECT_TRUE(logic_.Buttons().add);
  EXPECT_EQ(logic_.AddToolTip(), "");
}

// What a face sees and presses through the list-editor interface: the group's buttons in
// their order with their states and reasons, and a press by position.
TEST_F(PlayListLogicTest, TheGroupButtonsAreAddDeleteMoveUpMoveDownInThatOrder) {
  ui::ListEditorLogic& face = logic_;
  auto texts = [&] {
    Lines shown;
    for (const ui::ListEditorButton& button : face.GroupButtons()) shown.push_back(button.text);
    return shown;
  };
  EXPECT_EQ(texts(), (Lines{"Add", "Delete", "Move Up", "Move Down"}));

  person_.files.push_back(Several({"A.WAV", "B.WAV"}));
  face.PressGroupButton(0);
  EXPECT_EQ(face.Lines(), (Lines{"A.WAV", "B.WAV"}));
  face.LineActivated(1);  // a double click only selects
  EXPECT_EQ(face.Selected(), 1u);
  const std::vector<ui::ListEditorButton> buttons = face.GroupButtons();
  EXPECT_TRUE(buttons[0].enabled && buttons[1].enabled && buttons[2].enabled);
  EXPECT_FALSE(buttons[3].enabled);
  face.PressGroupButton(2);  // Move Up
  EXPECT_EQ(face.Lines(), (Lines{"B.WAV", "A.WAV"}));
  face.PressGroupButton(3);  // Move Down
  EXPECT_EQ(face.Lines(), (Lines{"A.WAV", "B.WAV"}));
  face.PressGroupButton(1);  // Delete
  EXPECT_EQ(face.Lines(), (Lines{"A.WAV"}));
  face.PressGroupButton(4);  // no such button: nothing happens
  EXPECT_EQ(face.Lines(), (Lines{"A.WAV"}));

  // One line is still in the list, so 249 more fill it to exactly 250. Add has to be off as soon
  // as the list is full, not only after a file was turned away.
  Lines many;
  for (int i = 0; i < 249; ++i) many.push_back("F" + std::to_string(1000 + i) + ".WAV");
  person_.files.push_back(Several(many));
  face.PressGroupButton(0);
  EXPECT_FALSE(face.GroupButtons()[0].enabled);
  EXPECT_EQ(face.GroupButtons()[0].toolTip, "A play list holds at most 250 files.");
}

TEST_F(PlayListLogicTest, ARefusedNameStopsTheAddThere) {
  // The name in the middle has 22 characters, more than the 16 bytes of an entry. What came before
  // it stays in the list; C.WAV would fit but is no longer tried.
  Add({"A.WAV", "MUCH_TOO_LONG_NAME.WAV", "C.WAV"});
  EXPECT_EQ(logic_.Lines(), (Lines{"A.WAV"}));
  ASSERT_EQ(person_.shown.size(), 1u);
  EXPECT_NE(person_.shown[0].text.find("MUCH_TOO_LONG_NAME.WAV"), std::string::npos);
}

TEST_F(PlayListLogicTest, CancelAsksOnlyWhenSomethingChanged) {
  struct Case {
    const char* name;
    bool change;
    std::deque<MsgResult> answers;
    bool mayClose;
    size_t questions;
  };
  for (const Case& c : {Case{"nothing changed", false, {}, true, 0},
                        Case{"changed, keep working", true, {MsgResult::kNo}, false, 1},
                        Case{"changed, drop them", true, {MsgResult::kYes}, true, 1}}) {
    SCOPED_TRACE(c.name);
    person_ = ScriptedInteraction{};
    ui::PlayListLogic logic(person_);
    if (c.change) {
      person_.files = {"/rec/A.WAV"};
      logic.Add();
    }
    // Queued after the Add, so the question from MayClose is the one that takes the answer.
    person_.answers = c.answers;
    EXPECT_EQ(logic.MayClose(), c.mayClose);
    ASSERT_EQ(person_.shown.size(), c.questions);
    if (c.questions == 0) continue;
    EXPECT_EQ(person_.shown[0].text,
              "The changes to the new play list are not saved.\nClose without saving them?");
    EXPECT_EQ(person_.shown[0].buttons, MsgButtons::kYesNo);
  }
}

TEST_F(PlayListLogicTest, AnOpenedFileIsNamedInTheTitleAndReplacedWithoutAsking) {
  const std::string path = dir_.File("night.LST");
  // 24 bytes are one and a half entries of 16, so the content is no whole number of entries.
  WriteBytes(path, std::vector<uint8_t>(24, 'x'));
  EXPECT_EQ(logic_.OpenPlayList(path), "Unable to read file " + path + " - wrong format!");
  // The path is kept although its content was refused. That is why SaveFile further down writes to
  // it without a file dialog.
  EXPECT_EQ(logic_.Title(), "TK6200 Play list file - " + path);
  Add({"A.WAV"});
  logic_.SelectionChanged(0);
  ASSERT_TRUE(logic_.SaveFile());
  EXPECT_EQ(person_.fileRequests.size(), 1u);  // only the Add
  // The one new entry replaces all 24 old bytes; nothing of the old content is left behind it.
  EXPECT_EQ(ReadBytes(path).size(), 16u);
}

TEST_F(PlayListLogicTest, AMissingFileStartsANewListNamedAfterItAndAFailedWriteStaysOpen) {
  // The folder does not exist, which serves both halves of the test: opening finds no file, and
  // writing to the same path fails.
  const std::string path = dir_.File("no/such/folder.LST");
  EXPECT_EQ(logic_.OpenPlayList(path), "");
  EXPECT_EQ(logic_.Title(), "TK6200 Play list file");
  Add({"A.WAV"});
  person_.files = {path};
  EXPECT_FALSE(logic_.SaveFile());
  // The title does not show the path, but the name dialog still offers it as the starting name.
  EXPECT_EQ(person_.fileRequests.back().initialName, path);
  EXPECT_EQ(person_.Texts(), (Lines{"Can not write to file " + path + " !"}));
  // After the failed write the lines and the unsaved state are as before, so the person can try
  // another name.
  EXPECT_EQ(logic_.Lines(), (Lines{"A.WAV"}));
  EXPECT_TRUE(logic_.HasUnsavedChanges());
}

}  // namespace
}  // namespace tk6200::test
