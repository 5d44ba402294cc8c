// The profile editor (lists, trigger times per sampling frequency, the six save checks)
// and the profile collection dialog (add, add saved, edit, delete, save, save file and
// the limit of ten).
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <optional>

#include "GuiFixtures.h"
#include "gui/controls/ComboBox.h"
#include "gui/profiles/ProfileCollectionDialog.h"
#include "gui/profiles/ProfileEditorDialog.h"
#include "profiles/ProfileFiles.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;
using test::Click;

namespace {

using Entries = QList<QPair<QString, int>>;

// Tests two dialogs: the editor, which changes a single profile record, and the collection, which
// holds up to ten of them. Editor tests run the real dialog around a record of their own, choose
// list entries by code and check that the record changes on an accepted save and on nothing else.
// Collection tests replace the nested editor through ScriptedCollection, so an edit is just a
// queued name. File choices and answers are queued in a scripted interaction before the click that
// needs them. Saved files go into one shared temporary folder under names that differ from test to
// test.
Entries EntriesOf(const controls::ComboBox* list) {
  Entries entries;
  for (int i = 0; i < list->count(); ++i)
    entries.append({list->itemText(i), list->itemData(i).toInt()});
  return entries;
}

// Picks the entry carrying a code as the user does.
void ChooseCode(controls::ComboBox* list, int code) {
  // findData gives -1 for a code without an entry. The check then leaves this helper before the
  // index is used, but it does not leave the calling test, which runs on although it is already
  // marked as failed.
  int index = list->findData(code);
  QVERIFY2(index >= 0, qPrintable(QStringLiteral("no entry with data %1").arg(code)));
  list->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user. Without
  // this line, slots that react to a user's choice would not run.
  emit list->activated(index);
}

// A default record with just the name changed. The name is given as the bytes the recorder stores,
// so a character outside ASCII must be written in its code page.
ProfileRec Named(const char* name) {
  ProfileRec record = DefaultProfile();
  SetProfileName(record, name);
  return record;
}

// The editor around a record, opened and shown.
struct Editor {
  test::ScriptedInteraction ui;
  // A copy of the starting record, which the dialog works on, so tests can compare it before and
  // after a save. It must stay declared before dialog, whose constructor receives it.
  ProfileRec record;
  ProfileEditorDialog dialog;
  explicit Editor(const ProfileRec& start) : record(start), dialog(ui, record) { dialog.show(); }
  controls::ComboBox* List(ProfileField field) { return dialog.List(field); }
  QString Shown(ProfileField field) { return List(field)->currentText(); }
  void Save() { Click(dialog.SaveButton()); }
};

// The collection dialog with the nested editor replaced: each run takes the next
// scripted name (nullopt: the user cancels).
class ScriptedCollection : public ProfileCollectionDialog {
 public:
  using ProfileCollectionDialog::ProfileCollectionDialog;
  // Answers are taken from the front, one per run. An empty queue counts as a cancel, just as
  // nullopt does.
  std::deque<std::optional<std::string>> editorAnswers;
  // The name each run started with, cancelled runs included, so tests can tell which record was
  // handed over and how often the editor was opened.
  std::vector<std::string> editorSaw;

 protected:
  // Stands in for the modal editor: true means saved, false means cancelled with the record left
  // as it was. With the answers "FIRST", nullopt, "SECOND" three runs return true, false, true.
  // Apart from the name the record is not changed.
  bool RunEditor(ProfileRec& record) override {
    // Noted before the name is overwritten below.
    editorSaw.push_back(ProfileName(record));
    // The test for empty has to come first, since front() must not be called on an empty deque.
    if (editorAnswers.empty() || !editorAnswers.front()) {
      if (!editorAnswers.empty()) editorAnswers.pop_front();
      return false;
    }
    SetProfileName(record, *editorAnswers.front());
    editorAnswers.pop_front();
    return true;
  }
};

QStringList Lines(const QListWidget* list) {
  QStringList lines;
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// Reads a file back through the program's own reader and keeps the names in file order, which is
// enough to check order and count.
std::vector<std::string> NamesInFile(const std::string& path) {
  std::vector<std::string> names;
  for (const ProfileRec& record : ReadProfileCollection(path).records)
    names.push_back(ProfileName(record));
  return names;
}

}  // namespace

class ProfilesTest : public QObject {
  Q_OBJECT

 private slots:
  void editorShowsTheDefaultRecord();
  void triggerTimeLists_data();
  void triggerTimeLists();
  void saveChecks_data();
  void saveChecks();
  void saveStoresEditedBytes();
  void cancelLeavesRecordUntouched();
  void recordingModeSwitchesAutoGroup();
  void storedCodesWithoutEntryStayUnselected();
  void namesInTheRecordersCodePage();
  void everyControlHasAnAccessibleName();

  void newCollectionButtons();
  void addNewAppendsUnselectedLine();
  void limitOfTen();
  void editKeepsPositionAndSaveFileReplaces();
  void doubleClickEdits();
  void addSaved_data();
  void addSaved();
  void saveSelectedProfile();
  void saveFileOfNewCollection();
  void saveFileCancelledClosesWithoutWriting();
  void saveFileFailureKeepsDialogOpen();
  void wrongFormatCollectionIsReplacedWithoutAsking();

 private:
  test::TempDir dir_;
};

void ProfilesTest::editorShowsTheDefaultRecord() {
  Editor e(DefaultProfile());
  QCOMPARE(e.dialog.windowTitle(), QStringLiteral("TK6200 recording profile"));
  QCOMPARE(e.dialog.NameField()->text(), QString());
  // Text as shown, not codes: this ties the default record's stored codes to what the user reads.
  const std::pair<ProfileField, const char*> shown[] = {
      {ProfileField::kTriggerCount, "1"},      {ProfileField::kPulseTime, "1"},
      {ProfileField::kWindowTime, "1"},        {ProfileField::kFileSpacingTime, "1"},
      {ProfileField::kRecordingMode, "Man"},   {ProfileField::kPreTriggerTime, "Off"},
      {ProfileField::kPostTriggerTime, "Man"}, {ProfileField::kTimeExpansion, "x 10"},
      {ProfileField::kReplayMode, "Man"},      {ProfileField::kSamplingFrequency, "300 kHz"},
      {ProfileField::kSaveMode, "Auto"},       {ProfileField::kTriggerSource, "Ext"},
      {ProfileField::kHpFilter, "Off"},        {ProfileField::kLedIntensity, "LED Int 3"}};
  for (const auto& [field, text] : shown) QCOMPARE(e.Shown(field), QString::fromUtf8(text));
  // The trigger sources are listed in the editor's own order.
  QCOMPARE(EntriesOf(e.List(ProfileField::kTriggerSource)),
           (Entries{{"HET", 1}, {"HF", 0}, {"Ext", 2}}));
  QCOMPARE(e.List(ProfileField::kSamplingFrequency)->count(), 14);
  // The default times, Off before and Man after, are an accepted pair, so the missing name is what
  // stops this save.
  e.Save();
  QCOMPARE(e.ui.Texts(), std::vector<std::string>{"Please enter a name for the profile!"});
  QVERIFY(e.dialog.isVisible());
  // A refused save must not have stored anything.
  QVERIFY(e.record == DefaultProfile());
}

// A name from a file made on Windows ("ü" is 0xFC) is shown as text and saved back as the
// same bytes; a typed character the recorder cannot store is refused.
void ProfilesTest::namesInTheRecordersCodePage() {
  // The escape ends before the "l", which is no hexadecimal digit. The name has exactly eight
  // characters, the most the field takes; in UTF-8 it would need nine bytes, so a limit counted in
  // those bytes would cut it.
  const ProfileRec original = Named("M\xFCllerXY");
  Editor e(original);
  QCOMPARE(e.dialog.NameField()->text(), QStringLiteral("MüllerXY"));
  e.Save();
  QVERIFY(e.ui.Texts().empty());
  // The whole record is compared, so opening and saving without an edit must change no field.
  QVERIFY(e.record == original);

  Editor typed(DefaultProfile());
  // Neither the first nor the last letter exists in Windows-1252; the message names the first one.
  typed.dialog.NameField()->setText(QStringLiteral("Łoś"));
  typed.Save();
  QCOMPARE(typed.ui.Texts(),
           std::vector<std::string>{"A profile name can not hold the character 'Ł' (the recorder "
                                    "stores names in Windows-1252)!"});
  QVERIFY(typed.record == DefaultProfile());
}

// A screen reader (and the live suite) finds each control by its label or its text.
void ProfilesTest::everyControlHasAnAccessibleName() {
  Editor e(Named("BATS"));
  QCOMPARE(test::UnnamedControls(e.dialog), QStringList());
  // The check above finds controls without a name but not with a wrong one, so some names are also
  // compared literally.
  QCOMPARE(e.List(ProfileField::kTimeExpansion)->accessibleName(),
           QStringLiteral("Time expansion"));
  QCOMPARE(e.dialog.NameField()->accessibleName(), QStringLiteral("Name"));
  test::ScriptedInteraction ui;
  ProfileCollectionDialog collection(ui);
  QCOMPARE(test::UnnamedControls(collection), QStringList());
  QCOMPARE(collection.AddNewButton()->accessibleName(), QStringLiteral("Add new"));
}

// A row gives a sampling frequency code and the complete pre-trigger list expected for it, as text
// and code. Comparing both matters at 768 kHz, where codes 2 and 3 have the same text.
void ProfilesTest::triggerTimeLists_data() {
  QTest::addColumn<int>("samplingCode");
  QTest::addColumn<Entries>("pre");
  // The entries from one second up, the same at the three higher frequencies tested here. At 32
  // kHz some of them round differently: code 7 reads 4 s instead of 3 s.
  const Entries tail = {{"  1 s", 5}, {"  2 s", 6},  {"  3 s", 7},  {"  5 s", 8},
                        {" 10 s", 9}, {" 20 s", 10}, {" 30 s", 11}, {" 50 s", 12}};
  // Codes 1 and 2 have no entry at this frequency, so a code is not the same as a position: code 3
  // stands at index 1.
  QTest::newRow("300 kHz") << 8 << (Entries{{"Off", 0}, {"0.4 s", 3}, {"0.7 s", 4}} + tail);
  QTest::newRow("32 kHz") << 0
                          << Entries{{"Off", 0},   {"  2 s", 6},  {"  4 s", 7},  {"  6 s", 8},
                                     {" 10 s", 9}, {" 20 s", 10}, {" 31 s", 11}, {" 51 s", 12}};
  // 200 ms and 300 ms need the same two blocks at 400 kHz: index 3 gets no entry.
  QTest::newRow("400 kHz") << 10 << (Entries{{"Off", 0}, {"0.3 s", 2}, {"0.7 s", 4}} + tail);
  // Two entries read "0.3 s": 256 ms and 341 ms.
  QTest::newRow("768 kHz")
      << 13 << (Entries{{"Off", 0}, {"0.2 s", 1}, {"0.3 s", 2}, {"0.3 s", 3}, {"0.5 s", 4}} + tail);
}

void ProfilesTest::triggerTimeLists() {
  QFETCH(int, samplingCode);
  QFETCH(Entries, pre);
  Editor e(Named("BATS"));
  // Choosing a frequency rebuilds both time lists, so it has to come before they are read.
  ChooseCode(e.List(ProfileField::kSamplingFrequency), samplingCode);
  QCOMPARE(EntriesOf(e.List(ProfileField::kPreTriggerTime)), pre);
  // The post-trigger list is the pre-trigger list with "Man" added at the end.
  QCOMPARE(EntriesOf(e.List(ProfileField::kPostTriggerTime)), (pre + Entries{{"Man", 13}}));
  // Both times must be chosen again.
  QCOMPARE(e.List(ProfileField::kPreTriggerTime)->currentIndex(), -1);
  QCOMPARE(e.List(ProfileField::kPostTriggerTime)->currentIndex(), -1);
  e.Save();
  // Both times are missing, yet one message appears: the pre-trigger time is checked first and the
  // save stops there.
  QCOMPARE(e.ui.Texts(), std::vector<std::string>{"A Pre trigger time must be selected!"});
}

// Besides the single failures, some rows break two rules at once to fix the order of the checks:
// missing times come before the name and before the rule on two Off times. An empty message means
// that the save is accepted.
void ProfilesTest::saveChecks_data() {
  QTest::addColumn<int>("pre");   // -1: no selection
  QTest::addColumn<int>("post");  // -1: no selection
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  // The lists offer only times consistent with the frequency; the consistency checks
  // themselves are the core's (ProfileEditorModelTest).
  QTest::newRow("no pre-trigger") << -1 << 13 << "BATS"
                                  << "A Pre trigger time must be selected!";
  QTest::newRow("no post-trigger") << 3 << -1 << "BATS"
                                   << "A Post trigger time must be selected!";
  // Code 0 is Off in both lists.
  QTest::newRow("both off") << 0 << 0 << "BATS"
                            << "Post trigger time and Pre trigger time may not both be OFF!";
  QTest::newRow("no name") << 0 << 13 << ""
                           << "Please enter a name for the profile!";
  QTest::newRow("selection before the name") << -1 << 13 << ""
                                             << "A Pre trigger time must be selected!";
  QTest::newRow("selection before both-off") << -1 << 0 << "BATS"
                                             << "A Pre trigger time must be selected!";
  // Off before the trigger is accepted when the post-trigger time is not Off too; 13 is "Man".
  QTest::newRow("off and manual accepted") << 0 << 13 << "BATS"
                                           << "";
  QTest::newRow("two times accepted") << 3 << 12 << "X"
                                      << "";
}

void ProfilesTest::saveChecks() {
  QFETCH(int, pre);
  QFETCH(int, post);
  QFETCH(QString, name);
  QFETCH(QString, message);
  Editor e(DefaultProfile());
  // Taken before any edit, for the comparison after a refused save.
  const ProfileRec before = e.record;
  e.dialog.NameField()->setText(name);
  // The frequency chosen again (300 kHz, as it was) leaves both times without a selection.
  ChooseCode(e.List(ProfileField::kSamplingFrequency), 8);
  const std::pair<ProfileField, int> times[] = {{ProfileField::kPreTriggerTime, pre},
                                                {ProfileField::kPostTriggerTime, post}};
  // Codes of -1 are skipped, which leaves that list without a selection. The other codes used in
  // the rows, 0, 3, 12 and 13, exist in the 300 kHz lists.
  for (const auto& [field, code] : times)
    if (code >= 0) ChooseCode(e.List(field), code);
  e.Save();
  if (message.isEmpty()) {
    QVERIFY(e.ui.shown.empty());
    QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(int(e.record.preTriggerTime), pre);
    QCOMPARE(int(e.record.postTriggerTime), post);
    QCOMPARE(QString::fromStdString(ProfileName(e.record)), name);
  } else {
    // Exactly one message, even for the rows that break two rules.
    QCOMPARE(e.ui.Texts(), std::vector<std::string>{message.toStdString()});
    QCOMPARE(e.ui.shown[0].buttons, MsgButtons::kOk);
    QVERIFY(e.dialog.isVisible());
    // The edited name must not reach the record when the save is refused.
    QVERIFY(e.record == before);
  }
}

// Checks byte by byte what a save writes and what it leaves alone. The reserved bytes get distinct
// values first, so that a lost or swapped byte shows up.
void ProfilesTest::saveStoresEditedBytes() {
  ProfileRec start = Named("OLD");
  start.triggerCount = 0;  // no entry: the list stays unselected and saves 255
  start.reserved14 = 0x55;
  start.reserved21[1] = 0x66;
  start.reserved26[0] = 0x77;
  start.reserved30 = 0x99;
  // Ten bytes with a zero in the middle, so a string copy would stop too early. The z's after the
  // zero are leftovers that show how far the save writes.
  std::memcpy(start.name, "OLD\0zzzzzz", 10);
  Editor e(start);
  QCOMPARE(e.List(ProfileField::kTriggerCount)->currentIndex(), -1);
  e.dialog.NameField()->clear();
  QTest::keyClicks(e.dialog.NameField(), QStringLiteral("NOCTULES1234"));
  ChooseCode(e.List(ProfileField::kLedIntensity), 7);
  ChooseCode(e.List(ProfileField::kTriggerSource), 1);
  // The name field takes no more than the recorder's eight characters.
  QCOMPARE(e.dialog.NameField()->text(), QStringLiteral("NOCTULES"));
  // A code the lists do not offer is not saved as 255 without a word: Save asks for a value.
  e.Save();
  QCOMPARE(e.ui.Texts(), std::vector<std::string>{"Choose a value for \"Trigger count - T\"."});
  // The refused save left the old name in place although the field already shows the new one.
  QCOMPARE(ProfileName(e.record), std::string("OLD"));
  ChooseCode(e.List(ProfileField::kTriggerCount), 3);
  // Clears the first refusal so that the check below sees messages from the second save alone.
  e.ui.shown.clear();
  e.Save();
  QVERIFY(e.ui.shown.empty());
  QCOMPARE(ProfileName(e.record), std::string("NOCTULES"));
  // The eight characters fill bytes 0 to 7 and the zero goes to byte 8, over one of the z's.
  QCOMPARE(e.record.name[8], '\0');
  QCOMPARE(e.record.name[9], 'z');  // after the zero byte the old bytes stay
  QCOMPARE(int(e.record.triggerCount), 3);
  QCOMPARE(int(e.record.ledIntensity), 7);
  QCOMPARE(int(e.record.triggerSource), 1);
  QCOMPARE(int(e.record.reserved14), 0x55);
  QCOMPARE(int(e.record.reserved21[1]), 0x66);
  QCOMPARE(int(e.record.reserved26[0]), 0x77);
  // Unlike the other reserved bytes, which are carried over, this one is set from 0x99 to 0 by the
  // save.
  QCOMPARE(int(e.record.reserved30), 0);
}

// Leaves the editor once by the Cancel button and once by Escape. The edits before that form a
// complete, acceptable profile, so an unchanged record shows that leaving discards them, not that
// a check refused them.
void ProfilesTest::cancelLeavesRecordUntouched() {
  for (bool escape : {false, true}) {
    Editor e(Named("KEEP"));
    // The bytes are compared, which takes in the reserved ones as well.
    const ProfileBytes before = ToBytes(e.record);
    e.dialog.NameField()->setText(QStringLiteral("CHANGED"));
    // The frequency goes first because choosing it clears both times. Code 6 is offered at 32 kHz.
    ChooseCode(e.List(ProfileField::kSamplingFrequency), 0);
    ChooseCode(e.List(ProfileField::kPreTriggerTime), 6);
    ChooseCode(e.List(ProfileField::kPostTriggerTime), 13);
    if (escape)
      QTest::keyClick(&e.dialog, Qt::Key_Escape);
    else
      Click(e.dialog.CancelButton());
    QCOMPARE(e.dialog.result(), int(QDialog::Rejected));
    QVERIFY(!e.dialog.isVisible());
    QVERIFY(ToBytes(e.record) == before);
  }
}

// The four lists of the group follow the recording mode: code 0 disables them and code 1 enables
// them, but just when the user chooses a mode, not when the editor opens.
void ProfilesTest::recordingModeSwitchesAutoGroup() {
  Editor e(Named("MODE"));  // recording mode "Man"
  const ProfileField group[] = {ProfileField::kTriggerCount, ProfileField::kPulseTime,
                                ProfileField::kWindowTime, ProfileField::kFileSpacingTime};
  // A failed comparison returns from this lambda and not from the test, so later steps still run.
  auto enabled = [&](bool expected) {
    for (ProfileField field : group) QCOMPARE(e.List(field)->isEnabled(), expected);
  };
  enabled(true);  // enabled at opening whatever the mode
  ChooseCode(e.List(ProfileField::kRecordingMode), 1);
  enabled(true);
  ChooseCode(e.List(ProfileField::kRecordingMode), 0);
  enabled(false);
  QCOMPARE(e.Shown(ProfileField::kTriggerCount), QStringLiteral("1"));  // selections stay
  ChooseCode(e.List(ProfileField::kRecordingMode), 1);
  enabled(true);
}

// Opens a record with codes the lists do not offer. They must show as no selection instead of
// falling back to another entry, and a code that does have an entry must still be found.
void ProfilesTest::storedCodesWithoutEntryStayUnselected() {
  ProfileRec start = Named("LOW");
  start.samplingFrequency = 0;  // 32 kHz: trigger times from index 6 on
  start.preTriggerTime = 3;
  start.postTriggerTime = 7;
  // No entry has this code either, whatever the frequency.
  start.ledIntensity = 9;
  Editor e(start);
  QCOMPARE(e.List(ProfileField::kPreTriggerTime)->currentIndex(), -1);
  QCOMPARE(e.Shown(ProfileField::kPostTriggerTime), QStringLiteral("  4 s"));
  QCOMPARE(e.List(ProfileField::kLedIntensity)->currentIndex(), -1);
  // Opening such a record gives no message; the gaps are reported when the user saves.
  QVERIFY(e.ui.shown.empty());
  e.Save();
  // The LED intensity has no selection either, but the pre-trigger check comes first and ends the
  // save.
  QCOMPARE(e.ui.Texts(), std::vector<std::string>{"A Pre trigger time must be selected!"});
}

void ProfilesTest::newCollectionButtons() {
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  // An empty path means a new collection and is not an error.
  QCOMPARE(dialog.OpenCollection(""), std::string());
  QCOMPARE(dialog.windowTitle(), QStringLiteral("TK6200 recording profile file"));
  QVERIFY(dialog.AddNewButton()->isEnabled());
  QVERIFY(dialog.AddSavedButton()->isEnabled());
  // These three act on a selected profile, and a new collection has none.
  for (QWidget* button : {dialog.EditButton(), dialog.DeleteButton(), dialog.SaveButton()})
    QVERIFY(!button->isEnabled());
}

void ProfilesTest::addNewAppendsUnselectedLine() {
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  dialog.show();
  // One answer for each of the three clicks below; the middle one cancels.
  dialog.editorAnswers = {std::string("FIRST"), std::nullopt, std::string("SECOND")};
  Click(dialog.AddNewButton());
  Click(dialog.AddNewButton());  // cancelled in the editor
  Click(dialog.AddNewButton());
  // Three runs, the cancelled one included, and each began with an empty name: a new profile does
  // not start from the one added before.
  QCOMPARE(dialog.editorSaw, (std::vector<std::string>{"", "", ""}));  // the default record
  QCOMPARE(Lines(dialog.ProfileList()), (QStringList{"FIRST", "SECOND"}));
  QVERIFY(dialog.ProfileList()->selectedItems().isEmpty());
  // The cancelled run must leave no trace in the model either, not just in the list.
  QCOMPARE(dialog.Collection().Count(), size_t{2});
  QVERIFY(!dialog.EditButton()->isEnabled());
}

// Fills the collection to ten, checks that nothing more can be added, then deletes one to see the
// buttons come back.
void ProfilesTest::limitOfTen() {
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  dialog.show();
  for (int i = 0; i < 10; ++i) {
    // Checked before each click, so the limit can not set in before the tenth profile.
    QVERIFY(dialog.AddNewButton()->isEnabled());
    dialog.editorAnswers.push_back("P" + std::to_string(i));
    Click(dialog.AddNewButton());
  }
  QCOMPARE(dialog.ProfileList()->count(), 10);
  QVERIFY(!dialog.AddNewButton()->isEnabled());
  QVERIFY(!dialog.AddSavedButton()->isEnabled());
  // An answer is ready, so a click that got through would be seen as an eleventh editor run.
  dialog.editorAnswers.push_back("P10");
  Click(dialog.AddNewButton());  // disabled: nothing happens
  QCOMPARE(dialog.editorSaw.size(), size_t{10});

  // Row 4 holds "P4", as counting starts at 0.
  dialog.ProfileList()->setCurrentRow(4);
  QVERIFY(dialog.DeleteButton()->isEnabled());
  // Delete asks; No keeps the profile.
  ui.answers.push_back(MsgResult::kNo);
  Click(dialog.DeleteButton());
  QCOMPARE(dialog.ProfileList()->count(), 10);
  QCOMPARE(ui.shown.back().buttons, MsgButtons::kYesNo);
  QVERIFY(ui.shown.back().text.find("from the collection?") != std::string::npos);
  ui.answers.push_back(MsgResult::kYes);
  Click(dialog.DeleteButton());
  QCOMPARE(dialog.ProfileList()->count(), 9);
  // The profiles below move up by one: "P5" now stands where "P4" was.
  QCOMPARE(dialog.ProfileList()->item(4)->text(), QStringLiteral("P5"));
  QVERIFY(dialog.AddNewButton()->isEnabled());
  QVERIFY(dialog.AddSavedButton()->isEnabled());
  // The deletion cleared the selection, so a second click can not remove the next profile by
  // accident.
  QVERIFY(!dialog.DeleteButton()->isEnabled());
}

void ProfilesTest::editKeepsPositionAndSaveFileReplaces() {
  const std::string path = dir_.File("five.kvprof");
  // Written through the program's own writer, so the dialog opens a collection that has a file.
  std::vector<ProfileRec> five;
  for (const char* name : {"A", "B", "C", "D", "E"}) five.push_back(Named(name));
  QCOMPARE(WriteProfileCollection(path, five), std::string());

  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  QCOMPARE(dialog.OpenCollection(path), std::string());
  dialog.show();
  dialog.ProfileList()->setCurrentRow(2);
  // The first answer serves Edit and the second serves Add new.
  dialog.editorAnswers = {std::string("RENAMED"), std::string("NEW")};
  Click(dialog.EditButton());
  // The editor was given the selected record and not a default one.
  QCOMPARE(dialog.editorSaw, std::vector<std::string>{"C"});
  QCOMPARE(Lines(dialog.ProfileList()), (QStringList{"A", "B", "RENAMED", "D", "E"}));
  // An edit drops the selection, which is what makes the next click on Edit do nothing.
  QVERIFY(dialog.ProfileList()->selectedItems().isEmpty());
  Click(dialog.EditButton());  // nothing selected: nothing happens
  QCOMPARE(dialog.editorSaw.size(), size_t{1});
  Click(dialog.AddNewButton());
  Click(dialog.SaveFileButton());
  QVERIFY(ui.fileRequests.empty());  // a collection with a file is saved without asking
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  // The edited profile keeps its place and the new one goes to the end, in the file as in the
  // list.
  QCOMPARE(NamesInFile(path), (std::vector<std::string>{"A", "B", "RENAMED", "D", "E", "NEW"}));
}

void ProfilesTest::doubleClickEdits() {
  const std::string path = dir_.File("two.kvprof");
  QCOMPARE(WriteProfileCollection(path, std::vector<ProfileRec>{Named("ONE"), Named("TWO")}),
           std::string());
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  dialog.OpenCollection(path);
  dialog.show();
  // The row's position is needed below, so the window has to be up first.
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QListWidget* list = dialog.ProfileList();
  dialog.editorAnswers = {std::string("DOUBLE")};
  const QPoint at = list->visualItemRect(list->item(1)).center();
  // Mouse events go to the viewport, because visualItemRect gives its position in the viewport's
  // coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  // One entry: the two mouse actions together open the editor a single time, on the second row.
  QCOMPARE(dialog.editorSaw, std::vector<std::string>{"TWO"});
  QCOMPARE(Lines(list), (QStringList{"ONE", "DOUBLE"}));
}

// A row gives the file's length in bytes; a record takes 32. Whole records are accepted and the
// first is used, while an empty file or a broken length is a wrong format. %1 stands for the path.
void ProfilesTest::addSaved_data() {
  QTest::addColumn<int>("length");  // -1: no such file
  QTest::addColumn<bool>("emptyName");
  QTest::addColumn<QString>("message");
  QTest::newRow("one record") << 32 << false << "";
  QTest::newRow("first of two records") << 64 << false << "";
  QTest::newRow("record without a name") << 32 << true << "";
  QTest::newRow("empty file") << 0 << false << "Unable to read file %1 - wrong format!";
  QTest::newRow("40 bytes") << 40 << false << "Unable to read file %1 - wrong format!";
  QTest::newRow("missing file") << -1 << false << "Can not read file %1 !";
}

void ProfilesTest::addSaved() {
  QFETCH(int, length);
  QFETCH(bool, emptyName);
  QFETCH(QString, message);
  // The two rows of 32 bytes share a name, which does no harm because the file is written anew for
  // each row.
  const std::string path = dir_.File("single-" + std::to_string(length) + ".kvspro");
  if (length >= 0) {
    ProfileBytes bytes = ToBytes(Named(emptyName ? "" : "SAVED"));
    std::vector<uint8_t> content;
    // Repeats the record until the length is reached, and the resize then cuts the rest: for 40
    // bytes two records make 64, cut back to 40. For 0 the loop does not run.
    while (content.size() < size_t(length))
      content.insert(content.end(), bytes.begin(), bytes.end());
    content.resize(size_t(length));
    test::WriteBytes(path, content);
  }
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  dialog.show();
  ui.files.push_back(path);
  Click(dialog.AddSavedButton());
  const FileDialogRequest& request = ui.fileRequests.at(0);
  QVERIFY(!request.save);
  QCOMPARE(request.defaultExtension, std::string("kvspro"));
  QCOMPARE(request.options, unsigned(kFileMustExist));
  QCOMPARE(request.filters.at(0).first, std::string("Single Profile Files (*.kvspro)"));
  if (message.isEmpty()) {
    // A file of two records adds a single line. A profile without a name is taken too and gives an
    // empty line, although the editor would not save one.
    QVERIFY(ui.shown.empty());
    QCOMPARE(Lines(dialog.ProfileList()),
             QStringList{emptyName ? QString() : QStringLiteral("SAVED")});
  } else {
    QCOMPARE(ui.Texts(),
             std::vector<std::string>{message.arg(QString::fromStdString(path)).toStdString()});
    QCOMPARE(dialog.ProfileList()->count(), 0);
  }
}

// Saves the selected profile to a file of its own, once to a good path and once into a folder that
// does not exist, while the collection itself stays as it is.
void ProfilesTest::saveSelectedProfile() {
  const std::string collection = dir_.File("pair.kvprof");
  QCOMPARE(WriteProfileCollection(collection, std::vector<ProfileRec>{Named("ONE"), Named("TWO")}),
           std::string());
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  dialog.OpenCollection(collection);
  dialog.show();
  const std::string single = dir_.File("two.kvspro");
  // One path for each click on Save: the first can be written, the second can not.
  ui.files = {single, dir_.File("missing-folder/x.kvspro")};
  dialog.ProfileList()->setCurrentRow(1);
  Click(dialog.SaveButton());
  const FileDialogRequest& request = ui.fileRequests.at(0);
  QVERIFY(request.save);
  QCOMPARE(request.options, unsigned(kOverwritePrompt | kHideReadOnly));
  auto bytes = test::ReadBytes(single);
  QCOMPARE(bytes.size(), size_t{32});
  // The string ends at the first zero byte, so this also needs a zero after the name.
  QCOMPARE(std::string(reinterpret_cast<const char*>(bytes.data())), std::string("TWO"));
  QCOMPARE(dialog.ProfileList()->currentRow(), 1);  // selection stays
  Click(dialog.SaveButton());
  QCOMPARE(ui.Texts(), std::vector<std::string>{"Can not write to file " +
                                                dir_.File("missing-folder/x.kvspro") + " !"});
  // Saving a single profile must not change which file the collection belongs to.
  QCOMPARE(dialog.Collection().FileName(), collection);
}

void ProfilesTest::saveFileOfNewCollection() {
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  dialog.OpenCollection("");
  dialog.show();
  dialog.editorAnswers = {std::string("NEWONE")};
  Click(dialog.AddNewButton());
  const std::string path = dir_.File("new.kvprof");
  ui.files.push_back(path);
  Click(dialog.SaveFileButton());
  const FileDialogRequest& request = ui.fileRequests.at(0);
  QVERIFY(request.save);
  // A new collection has no file, so the file dialog starts without a suggested name.
  QCOMPARE(request.initialName, std::string());
  QCOMPARE(request.defaultExtension, std::string("kvprof"));
  QCOMPARE(request.options, unsigned(kHideReadOnly | kCreatePrompt));
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(test::ReadBytes(path).size(), size_t{32});
  QCOMPARE(NamesInFile(path), std::vector<std::string>{"NEWONE"});

  // An empty collection gives a file of length 0.
  ScriptedCollection empty(ui);
  const std::string emptyPath = dir_.File("empty.kvprof");
  ui.files.push_back(emptyPath);
  Click(empty.SaveFileButton());
  // Checked on its own, so that the length of 0 below stands for a file that was written.
  QVERIFY(std::filesystem::exists(emptyPath));
  QCOMPARE(test::ReadBytes(emptyPath).size(), size_t{0});
}

// Follows an unsaved profile through a cancelled file dialog and two presses of Escape, the first
// answered with No and the second with Yes.
void ProfilesTest::saveFileCancelledClosesWithoutWriting() {
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  dialog.show();
  dialog.editorAnswers = {std::string("LOST")};
  Click(dialog.AddNewButton());
  Click(dialog.SaveFileButton());  // the file dialog is cancelled
  QCOMPARE(ui.fileRequests.size(), size_t{1});
  // The editor stays open with the unsaved profile; Escape then asks before dropping it.
  QVERIFY(dialog.isVisible());
  // Cancelling the file dialog is not an error and gives no message.
  QVERIFY(ui.shown.empty());
  ui.answers.push_back(MsgResult::kNo);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QVERIFY(dialog.isVisible());
  QCOMPARE(ui.shown.size(), size_t{1});
  QCOMPARE(ui.shown.back().buttons, MsgButtons::kYesNo);
  ui.answers.push_back(MsgResult::kYes);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void ProfilesTest::saveFileFailureKeepsDialogOpen() {
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  dialog.show();
  dialog.editorAnswers = {std::string("KEPT")};
  Click(dialog.AddNewButton());
  // The parent folder is missing, so the write has to fail.
  const std::string bad = dir_.File("no-such-folder/set.kvprof");
  ui.files.push_back(bad);
  Click(dialog.SaveFileButton());
  QCOMPARE(ui.Texts(), std::vector<std::string>{"Can not write to file " + bad + " !"});
  QVERIFY(dialog.isVisible());
  // The profile is still there after the failure and can be saved elsewhere.
  QCOMPARE(Lines(dialog.ProfileList()), QStringList{"KEPT"});
  // The chosen path becomes the collection's file name even though the write failed.
  QCOMPARE(dialog.Collection().FileName(), bad);
}

void ProfilesTest::wrongFormatCollectionIsReplacedWithoutAsking() {
  const std::string path = dir_.File("hundred.kvprof");
  // 100 bytes are three records of 32 and 4 bytes more, so the length does not fit.
  test::WriteBytes(path, std::vector<uint8_t>(100, 'x'));
  test::ScriptedInteraction ui;
  ScriptedCollection dialog(ui);
  QCOMPARE(dialog.OpenCollection(path), "Unable to read file " + path + " - wrong format!");
  dialog.show();
  QCOMPARE(dialog.ProfileList()->count(), 0);
  Click(dialog.SaveFileButton());
  // The path is kept although the file was refused, so the collection counts as having a file and
  // Save file does not ask for one.
  QVERIFY(ui.fileRequests.empty());
  // Nothing was read from the refused file, so an empty collection is saved and the 100 bytes
  // become 0.
  QCOMPARE(test::ReadBytes(path).size(), size_t{0});
}

QTEST_MAIN(ProfilesTest)
#include "ProfilesTest.moc"
