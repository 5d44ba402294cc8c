/*
 * Runs the profile collection logic with a scripted person for the dialogs and a scripted profile
 * editor that hands out names. Each test opens a collection, empty or from a file, queues editor
 * names, files and answers, calls the actions and then compares lines, selection, buttons,
 * messages and written files. The queues are emptied by the logic as it asks, so they have to be
 * filled before the action that uses them. An empty queue stands for a person who cancels or gives
 * no answer.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "profiles/ProfileFiles.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ui/profiles/ProfileCollectionLogic.h"

namespace tk6200::test {
namespace {

using Lines = std::vector<std::string>;

// The collection dialog driven without widgets; the profile editor is a script of names
// (nullopt: the person cancels the editor).
class ProfileCollectionLogicTest : public ::testing::Test {
 protected:
  // The lambda captures this and changes the fixture's own queue and counter, so a test can alter
  // the script at any time after construction. Returning false means the editor was cancelled;
  // returning true means the record now carries the new name.
  ProfileCollectionLogicTest()
      : logic_(person_, [this](ProfileRec& record) {
          // Counted before anything else, so cancelled runs count too and a test can tell whether
          // the editor opened at all.
          ++editorRuns_;
          // A used-up script cancels. This also ends the round when the logic sends the person
          // back to the editor more often than a test planned for.
          if (editorNames_.empty()) return false;
          std::optional<std::string> name = editorNames_.front();
          editorNames_.pop_front();
          if (!name) return false;
          SetProfileName(record, *name);
          return true;
        }) {}

  // Each name is queued right before the AddNew that takes it, so names left over from earlier
  // would be used first.
  void AddNamed(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      editorNames_.push_back(name);
      logic_.AddNew();
    }
  }
  // The two adds share one state, because both depend on room in the collection; Edit, Delete and
  // Save share the other.
  static CollectionButtonStates Only(bool adds, bool lineTools) {
    return {adds, adds, lineTools, lineTools, lineTools};
  }
  // Reads the names back from the file on disk, so a test compares what was really written and not
  // what the logic still holds.
  Lines SavedNames(const std::string& path) {
    ProfileCollectionData data = ReadProfileCollection(path);
    Lines names;
    for (const ProfileRec& record : data.records) names.push_back(ProfileDisplayName(record));
    return names;
  }

  TempDir dir_;
  ScriptedInteraction person_;
  std::deque<std::optional<std::string>> editorNames_;
  int editorRuns_ = 0;
  // Has to stay the last member: it is built with person_, and its editor lambda works on
  // editorNames_ and editorRuns_, which must exist before it and outlive it.
  ui::ProfileCollectionLogic logic_;
};

TEST_F(ProfileCollectionLogicTest, NewCollectionAsksForAFileNameAndAnEmptyOneWritesNothing) {
  EXPECT_EQ(logic_.OpenCollection(""), "");
  EXPECT_TRUE(logic_.Lines().empty());
  EXPECT_EQ(logic_.Buttons(), Only(true, false));
  EXPECT_EQ(logic_.Title(), "TK6200 recording profile file");

  // The file dialog cancelled: the dialog stays open and nothing is written.
  EXPECT_FALSE(logic_.SaveFile());
  ASSERT_EQ(person_.fileRequests.size(), 1u);
  EXPECT_TRUE(person_.fileRequests[0].save);
  EXPECT_EQ(person_.fileRequests[0].defaultExtension, "kvprof");
  EXPECT_EQ(person_.fileRequests[0].initialName, "");

  const std::string path = dir_.File("empty.kvprof");
  person_.files = {path};
  EXPECT_TRUE(logic_.SaveFile());
  // A collection without profiles is written as a file of zero bytes, with no header or filler
  // records.
  EXPECT_TRUE(ReadBytes(path).empty());
  EXPECT_TRUE(person_.shown.empty());
}

TEST_F(ProfileCollectionLogicTest, EditKeepsThePlaceAndLeavesNoSelectionWithTheButtonsAsTheyWere) {
  logic_.OpenCollection("");
  AddNamed({"A", "B", "C", "D", "E"});
  ASSERT_EQ(logic_.Lines(), (Lines{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(logic_.Selected(), std::nullopt);

  logic_.SelectionChanged(2);
  EXPECT_EQ(logic_.Buttons(), Only(true, true));
  editorNames_ = {"RENAMED"};
  logic_.Edit();
  EXPECT_EQ(logic_.Lines(), (Lines{"A", "B", "RENAMED", "D", "E"}));
  EXPECT_EQ(logic_.Selected(), std::nullopt);
  // Edit, Delete and Save stay enabled here although no line is selected. Button states are
  // therefore no proof of a selection, and each action has to check for one itself, as the next
  // Edit shows.
  EXPECT_EQ(logic_.Buttons(), Only(true, true));

  const int runs = editorRuns_;
  logic_.Edit();  // nothing selected: the editor does not open
  EXPECT_EQ(editorRuns_, runs);

  AddNamed({"F"});
  const std::string path = dir_.File("five.kvprof");
  person_.files = {path};
  ASSERT_TRUE(logic_.SaveFile());
  EXPECT_EQ(SavedNames(path), (Lines{"A", "B", "RENAMED", "D", "E", "F"}));
  EXPECT_EQ(logic_.Title(), "TK6200 recording profile file");  // still new: Save file ends it
}

TEST_F(ProfileCollectionLogicTest, ANameTakenByAnotherProfileSendsThePersonBackToTheEditor) {
  logic_.OpenCollection("");
  AddNamed({"PIP", "NOC"});
  logic_.SelectionChanged(1);
  // Its own name is no clash; another profile's is.
  editorNames_ = {"PIP", "NOC"};
  // The editor runs twice for this one call. PIP belongs to the other line and is refused with the
  // message; NOC, the line's own name, is accepted, so the list ends up unchanged.
  logic_.Edit();
  ASSERT_EQ(person_.Texts(),
            (Lines{"The collection has a profile named PIP already.\nGive this profile another "
                   "name."}));
  EXPECT_EQ(logic_.Lines(), (Lines{"PIP", "NOC"}));

  editorNames_ = {"NOC", std::nullopt};  // then cancelled: nothing added
  logic_.AddNew();
  EXPECT_EQ(logic_.Lines(), (Lines{"PIP", "NOC"}));
  // One message from the Edit above and one from this AddNew; the cancelled second run adds none.
  EXPECT_EQ(person_.shown.size(), 2u);
}

TEST_F(ProfileCollectionLogicTest, TenProfilesDisableTheAddsUntilOneIsDeleted) {
  logic_.OpenCollection("");
  AddNamed({"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10"});
  ASSERT_EQ(logic_.Lines().size(), 10u);
  EXPECT_EQ(logic_.Buttons(), Only(false, false));
  // The counter must not move: at ten profiles AddNew stops before the editor opens, so nobody
  // fills in a profile that can't be kept.
  const int runs = editorRuns_;
  logic_.AddNew();
  EXPECT_EQ(editorRuns_, runs);

  logic_.SelectionChanged(4);
  person_.answers = {MsgResult::kNo};
  logic_.Delete();
  EXPECT_EQ(logic_.Lines().size(), 10u);
  EXPECT_EQ(person_.Texts().back(), "Delete the profile P5 from the collection?");
  EXPECT_EQ(person_.shown.back().buttons, MsgButtons::kYesNo);

  person_.answers = {MsgResult::kYes};
  logic_.Delete();
  EXPECT_EQ(logic_.Lines().size(), 9u);
  // The lines behind the deleted one move up: P6 was at index 5 and is now at 4.
  EXPECT_EQ(logic_.Lines()[4], "P6");
  EXPECT_EQ(logic_.Selected(), std::nullopt);
  EXPECT_EQ(logic_.Buttons(), Only(true, false));
}

// What a face sees and presses through the list-editor interface: the group's buttons in
// their order, a press by position, and a double click that edits the line's profile.
TEST_F(ProfileCollectionLogicTest, TheGroupButtonsAndADoubleClickReachTheirActions) {
  logic_.OpenCollection("");
  ui::ListEditorLogic& face = logic_;
  Lines texts;
  for (const ui::ListEditorButton& button : face.GroupButtons()) texts.push_back(button.text);
  EXPECT_EQ(texts, (Lines{"Add new", "Add saved", "Edit", "Delete", "Save"}));

  editorNames_ = {"FIRST", "SECOND"};
  face.PressGroupButton(0);
  face.PressGroupButton(0);
  EXPECT_EQ(face.Lines(), (Lines{"FIRST", "SECOND"}));
  EXPECT_FALSE(face.GroupButtons()[2].enabled);  // Edit needs a selected line

  editorNames_ = {"RENAMED"};
  face.LineActivated(1);
  EXPECT_EQ(face.Lines(), (Lines{"FIRST", "RENAMED"}));
  // Two runs for the adds and one for the double click.
  EXPECT_EQ(editorRuns_, 3);

  face.SelectionChanged(0);
  person_.answers = {MsgResult::kYes};
  face.PressGroupButton(3);  // Delete
  EXPECT_EQ(face.Lines(), (Lines{"RENAMED"}));
}

TEST_F(ProfileCollectionLogicTest, DeletingTheLastProfileLeavesAnEmptyCollectionThatSaves) {
  const std::string path = dir_.File("one.kvprof");
  ASSERT_EQ(WriteProfileCollection(path, std::vector<ProfileRec>{DefaultProfile()}), "");
  EXPECT_EQ(logic_.OpenCollection(path), "");
  EXPECT_EQ(logic_.Title(), "TK6200 recording profile file - " + path);
  logic_.SelectionChanged(0);
  person_.answers = {MsgResult::kYes};
  logic_.Delete();
  EXPECT_TRUE(logic_.Lines().empty());
  EXPECT_EQ(logic_.Buttons(), Only(true, false));
  // The index was valid before the Delete. A face may still report it, and it must not be taken as
  // a selection in an empty list.
  logic_.SelectionChanged(0);  // a line that no longer exists selects nothing
  EXPECT_EQ(logic_.Selected(), std::nullopt);

  // An opened file is saved without a question.
  EXPECT_TRUE(logic_.SaveFile());
  EXPECT_TRUE(person_.fileRequests.empty());
  EXPECT_TRUE(ReadBytes(path).empty());
}

TEST_F(ProfileCollectionLogicTest, CancelAsksOnlyWhenSomethingChanged) {
  struct Case {
    const char* name;
    bool change;
    // An empty queue leaves the question unanswered. That counts like kNo: the dialog stays open,
    // and only kYes drops the changes.
    std::deque<MsgResult> answers;
    bool mayClose;
    size_t questions;
  };
  for (const Case& c : {Case{"nothing changed", false, {}, true, 0},
                        Case{"changed, keep working", true, {MsgResult::kNo}, false, 1},
                        Case{"changed, no answer", true, {}, false, 1},
                        Case{"changed, drop them", true, {MsgResult::kYes}, true, 1}}) {
    SCOPED_TRACE(c.name);
    person_ = ScriptedInteraction{};
    // A logic of its own for each case, with an editor that accepts at once; with a shared one the
    // unsaved changes of one case would carry over into the next.
    ui::ProfileCollectionLogic logic(person_, [](ProfileRec& record) {
      SetProfileName(record, "NEW");
      return true;
    });
    logic.OpenCollection("");
    if (c.change) logic.AddNew();
    EXPECT_EQ(logic.HasUnsavedChanges(), c.change);
    person_.answers = c.answers;
    EXPECT_EQ(logic.MayClose(), c.mayClose);
    // ASSERT, because shown[0] is read below and must exist.
    ASSERT_EQ(person_.shown.size(), c.questions);
    if (c.questions == 0) continue;
    EXPECT_EQ(person_.shown[0].text,
              "The changes to the new profile collection are not saved.\nClose without saving "
              "them?");
    EXPECT_EQ(person_.shown[0].buttons, MsgButtons::kYesNo);
  }
}

TEST_F(ProfileCollectionLogicTest, ASavedCollectionClosesWithoutAQuestion) {
  logic_.OpenCollection("");
  AddNamed({"A"});
  person_.files = {dir_.File("a.kvprof")};
  ASSERT_TRUE(logic_.SaveFile());
  // Saving resets the change mark, so closing afterwards needs no answer; none is queued here.
  EXPECT_FALSE(logic_.HasUnsavedChanges());
  EXPECT_TRUE(logic_.MayClose());
  EXPECT_TRUE(person_.shown.empty());
}

TEST_F(ProfileCollectionLogicTest, AFailedWriteKeepsTheDialogOpenWithItsChanges) {
  logic_.OpenCollection("");
  AddNamed({"A"});
  // The folder "missing" is never created, so the write has to fail.
  const std::string path = dir_.File("missing/folder.kvprof");
  person_.files = {path};
  EXPECT_FALSE(logic_.SaveFile());
  EXPECT_EQ(person_.Texts(), (Lines{"Can not write to file " + path + " !"}));
  EXPECT_TRUE(logic_.HasUnsavedChanges());
  // A name that could not be written does not become the collection's file; the title still shows
  // a new collection.
  EXPECT_EQ(logic_.Title(), "TK6200 recording profile file");
  // The next try offers the name just chosen.
  person_.files.clear();
  // With no file queued the dialog is cancelled, but its request is recorded all the same, and the
  // offered name can be read from it.
  EXPECT_FALSE(logic_.SaveFile());
  ASSERT_EQ(person_.fileRequests.size(), 2u);
  EXPECT_EQ(person_.fileRequests[1].initialName, path);
}

TEST_F(ProfileCollectionLogicTest, AWrongFileIsToldAndReplacedWithoutAsking) {
  const std::string path = dir_.File("bad.kvprof");
  WriteBytes(path, std::vector<uint8_t>(100, 7));
  EXPECT_EQ(logic_.OpenCollection(path), "Unable to read file " + path + " - wrong format!");
  EXPECT_TRUE(logic_.Lines().empty());
  // The refused file still gives the collection its path, so saving asks for no name and replaces
  // the 100 bytes with an empty collection.
  EXPECT_TRUE(logic_.SaveFile());
  EXPECT_TRUE(person_.fileRequests.empty());
  EXPECT_TRUE(ReadBytes(path).empty());
}

TEST_F(ProfileCollectionLogicTest, AddSavedAndSaveGoThroughSingleProfileFiles) {
  logic_.OpenCollection("");
  ProfileRec saved = DefaultProfile();
  SetProfileName(saved, "SAVED");
  const std::string single = dir_.File("one.kvspro");
  ASSERT_EQ(WriteSingleProfile(single, saved), "");
  const std::string wrong = dir_.File("wrong.kvspro");
  WriteBytes(wrong, std::vector<uint8_t>(33, 1));

  // One file for each of the two AddSaved calls, in this order: the first call meets the wrong
  // file, the second the good one.
  person_.files = {wrong, single};
  logic_.AddSaved();
  EXPECT_EQ(person_.Texts(), (Lines{"Unable to read file " + wrong + " - wrong format!"}));
  EXPECT_TRUE(logic_.Lines().empty());
  // A refused file must not count as a change, or closing would ask about nothing.
  EXPECT_FALSE(logic_.HasUnsavedChanges());
  logic_.AddSaved();
  EXPECT_EQ(logic_.Lines(), (Lines{"SAVED"}));
  EXPECT_EQ(person_.fileRequests[0].defaultExtension, "kvspro");
  EXPECT_FALSE(person_.fileRequests[0].save);
  EXPECT_TRUE(logic_.HasUnsavedChanges());

  logic_.SaveProfile();  // nothing selected: no file dialog
  // Both requests come from the AddSaved calls; SaveProfile has added none.
  EXPECT_EQ(person_.fileRequests.size(), 2u);
  logic_.SelectionChanged(0);
  const std::string copy = dir_.File("copy.kvspro");
  person_.files = {copy};
  logic_.SaveProfile();
  // Equal bytes show that loading a profile into the collection and saving it again loses or
  // alters nothing.
  EXPECT_EQ(ReadBytes(copy), ReadBytes(single));
  EXPECT_EQ(logic_.Selected(), 0u);  // the selection stays
  // Compared as a whole and not bit by bit, so a further option such as kAllowMultiSelect would
  // fail here too.
  EXPECT_EQ(person_.fileRequests.back().options, unsigned{kOverwritePrompt | kHideReadOnly});
}

TEST_F(ProfileCollectionLogicTest, AProfileFromTheFileManagerStartsANewCollectionThatAsksOnCancel) {
  ProfileRec saved = DefaultProfile();
  SetProfileName(saved, "OPENED");
  const std::string single = dir_.File("opened.kvspro");
  ASSERT_EQ(WriteSingleProfile(single, saved), "");
  EXPECT_EQ(logic_.StartWithSavedProfile(single), "");
  EXPECT_EQ(logic_.Lines(), (Lines{"OPENED"}));
  // The title names no path: the opened file holds a single profile and does not become the file
  // of the collection.
  EXPECT_EQ(logic_.Title(), "TK6200 recording profile file");
  // No answer is queued, so the question stays open and closing is refused. That a question comes
  // at all shows that the loaded profile counts as an unsaved change.
  EXPECT_FALSE(logic_.MayClose());
  EXPECT_EQ(person_.shown.size(), 1u);
}

}  // namespace
}  // namespace tk6200::test
