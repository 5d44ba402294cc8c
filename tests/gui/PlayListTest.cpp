// The play list dialog: add, delete, move, save file, the button rules and the limit of
// 250 lines.
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "GuiFixtures.h"
#include "gui/playlist/PlayListDialog.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;
using test::Click;

namespace {

// Exercises the play list dialog by clicking its buttons, and compares the list on screen, the
// model behind it and the bytes of the saved file. The Dialog fixture pairs the dialog with a
// scripted interaction: a test queues a path, and the next Add or Save file click takes it as the
// user's choice. With no path queued the file dialog counts as cancelled. Files go into one
// temporary folder shared by the tests, so they carry different names.
QStringList Lines(const QListWidget* list) {
  QStringList lines;
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// The enabled state of Add, Delete, Move Up and Move Down.
QString States(const PlayListDialog& dialog) {
  QString states;
  // The digits follow the order of this list: "1101" means that Add, Delete and Move Down are
  // enabled and Move Up is not.
  for (QPushButton* button :
       {dialog.AddButton(), dialog.DeleteButton(), dialog.MoveUpButton(), dialog.MoveDownButton()})
    states += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
  return states;
}

// Builds the expected file independently of the dialog's own writer: 16 bytes per name, filled up
// with zeros, with no header. "A.WAV" becomes 5 characters and 11 zeros. The copy does not check
// lengths, so names passed here must fit in 16 bytes.
std::vector<uint8_t> Entries(const std::vector<std::string>& names) {
  std::vector<uint8_t> bytes;
  for (const std::string& name : names) {
    std::vector<uint8_t> entry(16, 0);
    std::copy(name.begin(), name.end(), entry.begin());
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

struct Dialog {
  test::ScriptedInteraction ui;
  // Takes the scripted interaction declared above it, so the two must keep this order.
  PlayListDialog dialog{ui};
  // An empty path stands for a new list and skips OpenPlayList. Otherwise the file is read before
  // the dialog is shown, and message receives the returned text, which is empty on success.
  explicit Dialog(const std::string& path = "", std::string* message = nullptr) {
    if (!path.empty()) {
      std::string read = dialog.OpenPlayList(path);
      if (message != nullptr) *message = read;
    }
    dialog.show();
  }
  // Queues the path before the click, because the click asks for it at once. When Add is disabled
  // nothing takes the path and it stays queued.
  void Add(const std::string& path) {
    ui.files.push_back(path);
    Click(dialog.AddButton());
  }
  void Select(int row) { dialog.FileList()->setCurrentRow(row); }
};

}  // namespace

class PlayListTest : public QObject {
  Q_OBJECT

 private slots:
  void newListOffersOnlyAdd();
  void everyControlHasAnAccessibleName();
  void addedNamesAreSavedAsEntries();
  void deleteThenSave();
  void moveRules();
  void limitOf250Lines();
  void tooLongNameIsRefused();
  void openedFiles_data();
  void openedFiles();
  void saveFileFailureKeepsDialogOpen();
  void saveFileCancelledWritesNothing();

 private:
  test::TempDir dir_;
};

void PlayListTest::newListOffersOnlyAdd() {
  Dialog d;
  QCOMPARE(d.dialog.windowTitle(), QStringLiteral("TK6200 Play list file"));
  QCOMPARE(States(d.dialog), QStringLiteral("1000"));
  Click(d.dialog.AddButton());  // cancelled: nothing added, states set again
  QCOMPARE(d.dialog.FileList()->count(), 0);
  const FileDialogRequest& add = d.ui.fileRequests.at(0);
  QCOMPARE(add.defaultExtension, std::string("WAV"));
  // Several files at once, under the name of what they are.
  QCOMPARE(add.options, unsigned(kFileMustExist | kAllowMultiSelect | kEnableSizing));
  QCOMPARE(add.filters.at(0).first, std::string("Wave Files (*.WAV)"));
  QCOMPARE(States(d.dialog), QStringLiteral("1000"));
}

// A screen reader (and the live suite) finds each control by its text.
void PlayListTest::everyControlHasAnAccessibleName() {
  Dialog d;
  QCOMPARE(test::UnnamedControls(d.dialog), QStringList());
  QCOMPARE(d.dialog.MoveDownButton()->accessibleName(), QStringLiteral("Move Down"));
}

void PlayListTest::addedNamesAreSavedAsEntries() {
  const std::string path = dir_.File("three.LST");
  {
    Dialog d;
    // Full paths are chosen, but the list keeps the bare file names.
    for (const char* name : {"A001.WAV", "NIGHT_02.WAV", "C.WAV"}) d.Add(dir_.File(name));
    QCOMPARE(Lines(d.dialog.FileList()), (QStringList{"A001.WAV", "NIGHT_02.WAV", "C.WAV"}));
    QVERIFY(d.dialog.FileList()->selectedItems().isEmpty());
    d.ui.files.push_back(path);
    Click(d.dialog.SaveFileButton());
    const FileDialogRequest& save = d.ui.fileRequests.back();
    QVERIFY(save.save);
    QCOMPARE(save.defaultExtension, std::string("LST"));
    QCOMPARE(save.options, unsigned(kHideReadOnly | kCreatePrompt));
    QCOMPARE(save.filters.at(0).first, std::string("Play list (*.LST)"));
    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
  }
  QCOMPARE(test::ReadBytes(path), Entries({"A001.WAV", "NIGHT_02.WAV", "C.WAV"}));
  // The byte comparison covers writing; opening the file in a second dialog covers reading.
  Dialog again(path);
  QCOMPARE(Lines(again.dialog.FileList()), (QStringList{"A001.WAV", "NIGHT_02.WAV", "C.WAV"}));
}

void PlayListTest::deleteThenSave() {
  const std::string path = dir_.File("two.LST");
  Dialog d;
  for (const char* name : {"A.WAV", "B.WAV", "C.WAV"}) d.Add(dir_.File(name));
  d.Select(1);
  // The middle line of three can move either way, so all four buttons are on.
  QCOMPARE(States(d.dialog), QStringLiteral("1111"));
  Click(d.dialog.DeleteButton());
  QCOMPARE(Lines(d.dialog.FileList()), (QStringList{"A.WAV", "C.WAV"}));
  // Deleting leaves no line selected, which turns the other three buttons off again.
  QCOMPARE(States(d.dialog), QStringLiteral("1000"));
  d.ui.files.push_back(path);
  Click(d.dialog.SaveFileButton());
  // Checks that the deletion reached the saved data and not just the widget.
  QCOMPARE(test::ReadBytes(path), Entries({"A.WAV", "C.WAV"}));
}

// Carries A.WAV from row 0 to row 2 and back. The selection has to follow the moved line, or the
// repeated clicks would move a different one.
void PlayListTest::moveRules() {
  Dialog d;
  for (const char* name : {"A.WAV", "B.WAV", "C.WAV"}) d.Add(dir_.File(name));
  d.Select(0);
  QCOMPARE(States(d.dialog), QStringLiteral("1101"));  // first line: no Move Up
  Click(d.dialog.MoveDownButton());
  QCOMPARE(Lines(d.dialog.FileList()), (QStringList{"B.WAV", "A.WAV", "C.WAV"}));
  QCOMPARE(d.dialog.FileList()->currentRow(), 1);
  QCOMPARE(d.dialog.FileList()->selectedItems().size(), 1);
  QCOMPARE(States(d.dialog), QStringLiteral("1111"));
  Click(d.dialog.MoveDownButton());
  QCOMPARE(Lines(d.dialog.FileList()), (QStringList{"B.WAV", "C.WAV", "A.WAV"}));
  QCOMPARE(States(d.dialog), QStringLiteral("1110"));  // last line: no Move Down
  Click(d.dialog.MoveDownButton());                    // disabled: nothing moves
  QCOMPARE(d.dialog.FileList()->item(2)->text(), QStringLiteral("A.WAV"));
  Click(d.dialog.MoveUpButton());
  Click(d.dialog.MoveUpButton());
  QCOMPARE(Lines(d.dialog.FileList()), (QStringList{"A.WAV", "B.WAV", "C.WAV"}));
  QCOMPARE(d.dialog.FileList()->selectedItems().at(0)->text(), QStringLiteral("A.WAV"));
  QCOMPARE(States(d.dialog), QStringLiteral("1101"));
  // The model moved with the list: a save writes the shown order.
  QCOMPARE(d.dialog.Lines().Lines(), (std::vector<std::string>{"A.WAV", "B.WAV", "C.WAV"}));
}

void PlayListTest::limitOf250Lines() {
  Dialog d;
  for (int i = 0; i < 250; ++i) d.Add(dir_.File("F" + std::to_string(i) + ".WAV"));
  QCOMPARE(d.dialog.FileList()->count(), 250);
  // The full list turns Add off, and as adding selects nothing, the other three are off as well.
  QCOMPARE(States(d.dialog), QStringLiteral("0000"));
  d.Add(dir_.File("ONEMORE.WAV"));  // disabled: no file dialog, nothing added
  QCOMPARE(d.dialog.FileList()->count(), 250);
  // One request for each successful Add; the click on the disabled button opened none.
  QCOMPARE(d.ui.fileRequests.size(), size_t{250});
  // ONEMORE.WAV was not taken by the disabled button and is still queued, so it is dropped here.
  d.ui.files.clear();
  d.Select(249);
  Click(d.dialog.DeleteButton());
  // With 249 lines there is room again, so Add comes back, while the deletion left no selection
  // for the others.
  QCOMPARE(States(d.dialog), QStringLiteral("1000"));
}

void PlayListTest::tooLongNameIsRefused() {
  Dialog d;
  d.Add(dir_.File("FIFTEEN_CHARS.W"));  // 15 characters fit an entry with its zero
  // One character more fills all 16 bytes and leaves no room for the zero.
  d.Add(dir_.File("SIXTEEN_CHARS.WA"));
  QCOMPARE(Lines(d.dialog.FileList()), QStringList{"FIFTEEN_CHARS.W"});
  QCOMPARE(d.ui.shown.size(), size_t{1});
  QVERIFY(d.ui.shown[0].text.find("SIXTEEN_CHARS.WA") != std::string::npos);
  // The model is checked beside the widget, since a refused name must reach neither.
  QCOMPARE(d.dialog.Lines().Count(), size_t{1});
}

// A row describes a file of entries * 16 + extraBytes bytes and the number of lines it should
// show.
void PlayListTest::openedFiles_data() {
  QTest::addColumn<int>("entries");
  QTest::addColumn<int>("extraBytes");
  QTest::addColumn<int>("lines");
  QTest::addColumn<bool>("refused");
  QTest::newRow("250 entries") << 250 << 0 << 250 << false;
  // 4016 bytes is a whole number of entries, so it is the limit of 250 that refuses this file.
  QTest::newRow("251 entries") << 251 << 0 << 0 << true;
  // 16 + 8 bytes: the second entry is incomplete, and the first one is not shown either.
  QTest::newRow("24 bytes") << 1 << 8 << 0 << true;
  // No bytes at all is a valid list without lines, not a wrong format.
  QTest::newRow("empty file") << 0 << 0 << 0 << false;
}

void PlayListTest::openedFiles() {
  QFETCH(int, entries);
  QFETCH(int, extraBytes);
  QFETCH(int, lines);
  QFETCH(bool, refused);
  std::vector<std::string> names;
  for (int i = 0; i < entries; ++i) names.push_back("R" + std::to_string(i) + ".WAV");
  std::vector<uint8_t> bytes = Entries(names);
  bytes.resize(bytes.size() + size_t(extraBytes), 0);
  // The size in the name keeps the rows apart: 4000, 4016, 24 and 0 bytes.
  const std::string path = dir_.File("open" + std::to_string(bytes.size()) + ".LST");
  test::WriteBytes(path, bytes);

  std::string message;
  Dialog d(path, &message);
  QCOMPARE(d.dialog.FileList()->count(), lines);
  QCOMPARE(message.empty(), !refused);
  if (refused) QCOMPARE(message, "Unable to read file " + path + " - wrong format!");
  // An opened file, even a refused one, is saved in place without asking; a full list
  // takes no more.
  d.Add(dir_.File("NEW.WAV"));
  Click(d.dialog.SaveFileButton());
  const bool full = lines == 250;
  // The single request comes from Add, so saving opened no file dialog. With 250 lines Add is
  // disabled and there is none.
  QCOMPARE(d.ui.fileRequests.size(), size_t{full ? 0u : 1u});
  // A refused file starts as an empty list, so after NEW.WAV the save replaces its 24 or 4016
  // bytes with 16. The full list is written back as 16 * 250 = 4000 bytes.
  QCOMPARE(test::ReadBytes(path).size(), size_t(16 * (full ? lines : lines + 1)));
}

void PlayListTest::saveFileFailureKeepsDialogOpen() {
  Dialog d;
  d.Add(dir_.File("A.WAV"));
  // The folder does not exist, so the file cannot be created there.
  const std::string bad = dir_.File("missing/list.LST");
  d.ui.files.push_back(bad);
  Click(d.dialog.SaveFileButton());
  QCOMPARE(d.ui.Texts(), std::vector<std::string>{"Can not write to file " + bad + " !"});
  QVERIFY(d.dialog.isVisible());
  QCOMPARE(Lines(d.dialog.FileList()), QStringList{"A.WAV"});
}

void PlayListTest::saveFileCancelledWritesNothing() {
  Dialog d;
  d.Add(dir_.File("A.WAV"));
  // No path is queued, so the file dialog counts as cancelled.
  Click(d.dialog.SaveFileButton());
  // The editor stays open with its list: nothing is lost and nothing written.
  QVERIFY(d.dialog.isVisible());
  QCOMPARE(Lines(d.dialog.FileList()), QStringList{"A.WAV"});
  // Leaving it now asks first; No keeps it open, Yes drops the list.
  d.ui.answers.push_back(MsgResult::kNo);
  d.dialog.reject();
  QVERIFY(d.dialog.isVisible());
  QCOMPARE(d.ui.shown.back().buttons, MsgButtons::kYesNo);
  d.ui.answers.push_back(MsgResult::kYes);
  d.dialog.reject();
  QVERIFY(!d.dialog.isVisible());
  QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
  Dialog cancelled;
  cancelled.Add(dir_.File("B.WAV"));
  Click(cancelled.dialog.CancelButton());
  QCOMPARE(cancelled.dialog.result(), int(QDialog::Rejected));
  // The one request is from Add: leaving by the Cancel button did not offer to save.
  QVERIFY(cancelled.ui.fileRequests.size() == 1);
}

QTEST_MAIN(PlayListTest)
#include "PlayListTest.moc"
