// The recorded data file dialogs: the information dialog (load, refusal, saved text),
// the file management list (listing, sort, selection-driven buttons, export, resizing) and
// copy and rename.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "GuiFixtures.h"
#include "datafiles/CopyAndRename.h"
#include "datafiles/Guano.h"
#include "gui/controls/DialogUnits.h"
#include "gui/datafiles/CopyAndRenameDialog.h"
#include "gui/datafiles/FileInfoDialog.h"
#include "gui/datafiles/FileManagementDialog.h"
#include "gui/datafiles/GuanoEditDialog.h"
#include "gui/datafiles/SurveyFieldsDialog.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;
using test::Click;
namespace fs = std::filesystem;

namespace {

// The file list with copy and rename replaced: the paths it would copy are recorded.
class RecordingList : public FileManagementDialog {
 public:
  using FileManagementDialog::FileManagementDialog;
  // Holds one entry per call of RunCopyAndRename, so its size tells how often the button started a
  // copy and not only what was passed.
  std::vector<std::vector<std::string>> copied;
  std::string copiedFrom;
  // Optional hook that runs while the dialog still waits for RunCopyAndRename to return. A test
  // uses it to change the selection in the middle of a copy.
  std::function<void()> duringCopy;

 protected:
  // The base method is deliberately not called: no copy dialog opens and no file is written, so
  // the test sees just the arguments the list worked out.
  void RunCopyAndRename(const std::vector<std::string>& paths,
                        const std::string& sourceFolder) override {
    copied.push_back(paths);
    copiedFrom = sourceFolder;
    // An empty std::function throws when called, hence the check; tests that need no hook leave it
    // unset.
    if (duringCopy) duringCopy();
  }
};

// The file list with the metadata question answered by the test.
class MetadataList : public FileManagementDialog {
 public:
  using FileManagementDialog::FileManagementDialog;
  // Empty until a test sets it, and an empty value stands for a cancelled question. It is not used
  // up, so it answers every later click as well.
  std::optional<MetadataChanges> answer;
  // The file count of each question in order, which shows both that the question was asked and for
  // how many files.
  std::vector<size_t> asked;

 protected:
  std::optional<MetadataChanges> AskForMetadataChanges(size_t fileCount) override {
    asked.push_back(fileCount);
    return answer;
  }
};

// Presses OK on a dialog that checks its fields: the text of the warning it shows (which is
// answered), or nothing when it took them.
QString AcceptAndReadWarning(QDialog& dialog) {
  QString warning;
  // Queued before accept() because a warning box runs its own event loop and blocks the caller.
  // The zero timer fires inside that loop, reads the text and closes the box; started after
  // accept() it would never get its turn.
  QTimer::singleShot(0, [&] {
    // The cast gives null when there is no modal widget or when it is not a message box, so in
    // both cases the text stays empty.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      warning = box->text();
      box->accept();
    }
  });
  // Does not return while a warning is open; by the time it does, the timer has filled in the
  // text.
  dialog.accept();
  return warning;
}

// Reads through the view's own model, so the row number is a position as shown: after a sort the
// same row gives another recording.
QString Cell(const QTreeView* view, int row, int column) {
  return view->model()->index(row, column).data().toString();
}

QStringList Column(const QTreeView* view, int column) {
  QStringList texts;
  for (int i = 0; i < view->model()->rowCount(); ++i) texts << Cell(view, i, column);
  return texts;
}

// Selects or deselects a row as a ctrl-click does.
void SetSelected(QTreeView* view, int row, bool selected) {
  // Neither flag clears the rest of the selection, so calls add up. The Rows flag widens the index
  // in column 0 to the whole row, as a real click does in a list that selects rows.
  view->selectionModel()->select(
      view->model()->index(row, 0),
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
          QItemSelectionModel::Rows);
}

}  // namespace

// Qt Test runs the private slots as tests: initTestCase once at the start, init before each test,
// and a slot ending in _data to supply the rows for its namesake. The temporary folder lives for
// the whole run, so the tests work in differently named subfolders; reusing a name would let one
// test's files show up in another's listing.
class DataFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();

  void infoShowsTheRecordersTexts();
  void infoRefusals_data();
  void infoRefusals();
  void infoSavesTheShownTexts();
  void infoSaveFailure();
  void infoEscapeAndCloseBoxClose();

  void listShowsRecordingsInNameOrder();
  void copyButtonFollowsSelection();
  void exportRules_data();
  void exportRules();
  void listRoomFollowsTheWindow();
  void headingClickSortsAndSelectionFollows();
  void copyAndRenameGetsSelectedPaths();

  void copyStartsInSourceOrDocumentsFolder();
  void browseSetsLastDestination();
  void okCopiesUnderNewNames();
  void okRefusals_data();
  void okRefusals();
  void secondCopyCopiesNothing();
  void cancelStopsTheCopyBetweenFiles();

  void surveyFieldsAreCheckedBeforeTheyAreTaken();
  void metadataChangesOnlyTheSelectedFiles();
  void metadataDialogRefusesWhatItCannotDo();

 private:
  std::string MakeFolder(const std::string& name);
  // Shared by all tests of the run; everything they write is below it, the home folder included.
  test::TempDir dir_;
  // Path of a valid recording, set in initTestCase. Tests that need to change files write their
  // own, so this one must stay as it was made.
  std::string recording_;
};

// The environment has to be set before a dialog asks for the documents folder;
// copyStartsInSourceOrDocumentsFolder relies on the answer lying below this home.
void DataFilesTest::initTestCase() {
  // The documents folder lives in the test's own home.
  ::setenv("HOME", dir_.File("home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir_.File("home/.config").c_str(), 1);
  recording_ = dir_.File("REC001.WAV");
  test::WriteBytes(recording_, test::RecordingBytes());
}

// The last destination outlives the dialog that set it. Without this reset a folder chosen in one
// test would be the starting folder of the copy dialog in the next.
void DataFilesTest::init() {
  SetLastDestinationFolder(std::string());
}

// Accepts a folder that exists already and leaves its contents alone, which matters for tests run
// once per data row. The result has no slash at the end, so callers add one before a file name.
std::string DataFilesTest::MakeFolder(const std::string& name) {
  fs::create_directories(dir_.Path() / name);
  return dir_.File(name);
}

void DataFilesTest::infoShowsTheRecordersTexts() {
  test::ScriptedInteraction ui;
  FileInfoDialog dialog(recording_, ui);
  // Loading happens in the constructor, so the fields can be read without showing the dialog.
  QVERIFY(dialog.Loaded());
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Data file information"));
  QCOMPARE(dialog.Field(ui::InfoField::kPath)->text().toStdString(), recording_);
  QCOMPARE(dialog.Field(ui::InfoField::kRecorderFileName)->text(), QStringLiteral("REC001"));
  QCOMPARE(dialog.Field(ui::InfoField::kRecordingDate)->text(),
           QStringLiteral("2010-03-15 12:34:56"));
  QCOMPARE(dialog.Field(ui::InfoField::kGpsTime)->text(), QStringLiteral("12:34:56"));
  QCOMPARE(dialog.Field(ui::InfoField::kGpsLatitude)->text(), QStringLiteral("N 47 22.000"));
  QCOMPARE(dialog.Field(ui::InfoField::kGpsLongitude)->text(), QStringLiteral("E 008 41.000"));
  QCOMPARE(dialog.Field(ui::InfoField::kFirmware)->text(), QStringLiteral("TK6200   V1.05"));
  for (ui::InfoField field : ui::kInfoFields) QVERIFY(dialog.Field(field)->isReadOnly());
  // A successful load must be silent; a message box here would mean that the file was complained
  // about.
  QVERIFY(ui.shown.empty());
}

// The kind tells infoRefusals which file to prepare, and %1 in the message is replaced by that
// file's path.
void DataFilesTest::infoRefusals_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("message");
  QTest::newRow("plain WAV") << 0 << "File '%1' has NOT the format of a TK6200 data file!";
  QTest::newRow("second recorder model, long block")
      << 1 << "File '%1' has NOT the format of a TK6200 data file!";
  QTest::newRow("missing file") << 2 << "Unable to read file '%1'!";
}

void DataFilesTest::infoRefusals() {
  QFETCH(int, kind);
  QFETCH(QString, message);
  // Each kind gets its own name, such as refused0.WAV. For kind 2 nothing is written below, so
  // refused2.WAV is the missing file.
  const std::string path = dir_.File("refused" + std::to_string(kind) + ".WAV");
  if (kind == 0) test::WriteBytes(path, test::PlainWavBytes());
  if (kind == 1) {
    // Only the firmware text is changed from the standard recording, so the refusal follows from
    // the recorder model and not from a damaged file.
    test::RecordingFields fields;
    fields.firmware = "TK310   V1.00";
    test::WriteBytes(path, test::RecordingBytes(fields));
  }
  test::ScriptedInteraction ui;
  FileInfoDialog dialog(path, ui);
  // Nothing in this test would close the dialog, so exec() has to return by itself; if it entered
  // its event loop the test would hang.
  QCOMPARE(dialog.exec(), int(QDialog::Rejected));  // ends before it is shown
  QVERIFY(!dialog.isVisible());
  // Compares the whole list, so exactly one message is allowed. A failed QCOMPARE leaves the
  // function, which is why shown[0] can be read afterwards.
  QCOMPARE(ui.Texts(),
           std::vector<std::string>{message.arg(QString::fromStdString(path)).toStdString()});
  QCOMPARE(ui.shown[0].buttons, MsgButtons::kOk);
}

void DataFilesTest::infoSavesTheShownTexts() {
  test::ScriptedInteraction ui;
  FileInfoDialog dialog(recording_, ui);
  dialog.show();
  const std::string target = dir_.File("REC001.txt");
  // The answer has to be waiting before the click, because the save dialog is asked for and
  // answered while Click() runs.
  ui.files.push_back(target);
  Click(dialog.SaveButton());
  const FileDialogRequest& request = ui.fileRequests.at(0);
  QVERIFY(request.save);
  QCOMPARE(request.initialName, std::string("REC001.txt"));
  QCOMPARE(request.defaultExtension, std::string("txt"));
  QCOMPARE(request.options, unsigned(kHideReadOnly | kOverwritePrompt));
  QCOMPARE(request.filters.at(0).first, std::string("Text Files (*.txt)"));
  // Every label is padded to 20 characters so that the values line up: "GPS Time:" has 9 and gets
  // 11 spaces. The text starts and ends with an empty line and uses CR LF throughout, whatever the
  // platform.
  const std::string expected = "\r\nFile name:          " + recording_ +
                               "\r\n"
                               "TK6200 File name:   REC001\r\n"
                               "TK6200 Date:        2010-03-15 12:34:56\r\n"
                               "GPS Time:           12:34:56\r\n"
                               "GPS Latitude:       N 47 22.000\r\n"
                               "GPS Longitude:      E 008 41.000\r\n"
                               "Firmware:           TK6200   V1.05\r\n"
                               "\r\n";
  QCOMPARE(test::ReadText(target), expected);
  QVERIFY(dialog.isVisible());  // saving does not close
  QVERIFY(ui.shown.empty());
}

void DataFilesTest::infoSaveFailure() {
  test::ScriptedInteraction ui;
  FileInfoDialog dialog(recording_, ui);
  dialog.show();
  // The folder "no-folder" is never made, so creating a file in it fails without any need to
  // change access rights.
  const std::string bad = dir_.File("no-folder/info.txt");
  ui.files.push_back(bad);
  Click(dialog.SaveButton());
  QCOMPARE(ui.Texts(), std::vector<std::string>{"Unable to create file '" + bad + "'!"});
  // After a failed save the dialog stays open, so the user can try another place.
  QVERIFY(dialog.isVisible());
}

void DataFilesTest::infoEscapeAndCloseBoxClose() {
  // Each pass needs a fresh dialog, since the one before has been closed: 0 is the Escape key, 1
  // the window's close box, 2 the Close button.
  for (int way = 0; way < 3; ++way) {
    test::ScriptedInteraction ui;
    FileInfoDialog dialog(recording_, ui);
    dialog.show();
    if (way == 0) QTest::keyClick(&dialog, Qt::Key_Escape);
    if (way == 1) dialog.close();
    if (way == 2) Click(dialog.CloseButton());
    QVERIFY(!dialog.isVisible());
    QVERIFY(ui.fileRequests.empty());  // no save dialog on the way out
  }
}

void DataFilesTest::listShowsRecordingsInNameOrder() {
  // The folder mixes what must be listed with what must not. Both .wav and .WAV count and so does
  // a hidden file, while a WAV without the recorder's data, a text file and a recording in a
  // subfolder are left out.
  const std::string folder = MakeFolder("list-order");
  for (const char* name : {"b.wav", "A.WAV", "c.WAV", ".hidden.WAV"})
    test::WriteBytes(folder + "/" + name, test::RecordingBytes());
  test::WriteBytes(folder + "/plain.WAV", test::PlainWavBytes());
  test::WriteText(folder + "/notes.txt", "not a recording");
  fs::create_directories(folder + "/sub");
  test::WriteBytes(folder + "/sub/deep.WAV", test::RecordingBytes());

  test::ScriptedInteraction ui;
  RecordingList dialog(folder, ui);
  // The folder listed is in the title.
  QCOMPARE(dialog.windowTitle(),
           QStringLiteral("File management - ") + QString::fromStdString(folder));
  QTreeView* view = dialog.List();
  // One comparison checks the choice of files and their order; the files were written in another
  // order, b.wav first.
  QCOMPARE(Column(view, 0), (QStringList{".hidden.WAV", "A.WAV", "b.wav", "c.WAV"}));
  QCOMPARE(Column(view, 6).at(1).toStdString(), folder + "/A.WAV");
  QCOMPARE(Column(view, 1).at(0), QStringLiteral("2010-03-15 12:34:56"));
  // Row 0 is .hidden.WAV, yet the column shows REC001: the original name comes from the data
  // inside the recording and not from the name on disk.
  QCOMPARE(Cell(view, 0, 4), QStringLiteral("REC001"));
  const char* headings[] = {"File name",          "Recorded date", "GPS Latitude", "GPS Longitude",
                            "Original file name", "Firmware",      "Path"};
  // Smallest widths, in the same order as the headings above; the two arrays must be kept in step.
  const int widths[] = {100, 120, 100, 100, 90, 90, 400};
  QCOMPARE(view->model()->columnCount(), 7);
  for (int i = 0; i < 7; ++i) {
    const QString heading = view->model()->headerData(i, Qt::Horizontal).toString();
    QCOMPARE(heading, QString::fromUtf8(headings[i]));
    // At least the template width, and wide enough for the heading and every cell.
    QVERIFY(view->columnWidth(i) >= widths[i]);
    // Starts with the heading's width and is raised by each wider cell. Heading and cells are
    // measured with their own fonts, as these may differ.
    int needed = view->header()->fontMetrics().horizontalAdvance(heading);
    for (int row = 0; row < view->model()->rowCount(); ++row)
      needed = std::max(needed, view->fontMetrics().horizontalAdvance(Cell(view, row, i)));
    QVERIFY2(view->columnWidth(i) >= needed, headings[i]);
  }
  QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
  QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
  // Filling the list shows the wait state once and ends it again. This is checked before the
  // second list is built, because that one shares the same ui and could add to the count.
  QCOMPARE(ui.waitBegins, 1);
  QCOMPARE(ui.waitDepth, 0);

  // A folder without recordings lists nothing.
  RecordingList empty(MakeFolder("list-empty"), ui);
  // A folder with nothing to list is not an error: the dialog opens with no rows and a disabled
  // copy button.
  QCOMPARE(empty.List()->model()->rowCount(), 0);
  QVERIFY(!empty.CopyRenameButton()->isEnabled());
}

void DataFilesTest::copyButtonFollowsSelection() {
  const std::string folder = MakeFolder("list-select");
  for (const char* name : {"A.WAV", "B.WAV"})
    test::WriteBytes(folder + "/" + name, test::RecordingBytes());
  test::ScriptedInteraction ui;
  RecordingList dialog(folder, ui);
  dialog.show();
  QWidget* copy = dialog.CopyRenameButton();
  QVERIFY(!copy->isEnabled());
  SetSelected(dialog.List(), 1, true);
  QVERIFY(copy->isEnabled());
  // Row 0 is added before row 1 is taken away, so one row stays selected throughout. The button
  // must follow what is selected now and not just the latest change, which was a deselection.
  SetSelected(dialog.List(), 0, true);
  SetSelected(dialog.List(), 1, false);
  QVERIFY(copy->isEnabled());
  dialog.List()->clearSelection();
  QVERIFY(!copy->isEnabled());
}

// The selected numbers are rows of the sorted list, and none means that all rows are exported. The
// line count includes the heading: three recordings give 4 lines, rows 0 and 2 give 3. An empty
// message means that no box may appear.
void DataFilesTest::exportRules_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QList<int>>("selected");
  QTest::addColumn<int>("lines");  // -1: nothing written
  QTest::addColumn<QString>("separator");
  QTest::addColumn<QString>("message");
  QTest::newRow("all rows as text") << "report.txt" << QList<int>{} << 4 << "\t"
                                    << "";
  QTest::newRow("selected rows as text") << "sel.txt" << QList<int>{0, 2} << 3 << "\t"
                                         << "";
  // Both spellings, .cvs and .csv, are accepted and give the same comma separated text.
  QTest::newRow("comma separated .cvs") << "report.cvs" << QList<int>{1} << 2 << ","
                                        << "";
  QTest::newRow("comma separated .csv") << "report.csv" << QList<int>{} << 4 << ","
                                        << "";
  // The extension decides the format regardless of case, so .TXT gives tabs just as .txt does.
  QTest::newRow("upper-case TXT") << "REPORT.TXT" << QList<int>{} << 4 << "\t"
                                  << "";
  // Unlike an unknown extension, xls is passed over in silence: no file and no message.
  QTest::newRow("xls writes nothing") << "report.xls" << QList<int>{} << -1 << ""
                                      << "";
  QTest::newRow("unknown extension") << "report.dat" << QList<int>{} << -1 << ""
                                     << "Unknown file type dat";
}

void DataFilesTest::exportRules() {
  QFETCH(QString, file);
  QFETCH(QList<int>, selected);
  QFETCH(int, lines);
  QFETCH(QString, separator);
  QFETCH(QString, message);
  const std::string folder = MakeFolder("export-source");
  // Written out of order, so an export that followed the order of creation would fail the
  // comparison of names below.
  for (const char* name : {"C.WAV", "A.WAV", "B.WAV"})
    test::WriteBytes(folder + "/" + name, test::RecordingBytes());
  test::ScriptedInteraction ui;
  RecordingList dialog(folder, ui);
  for (int row : selected) SetSelected(dialog.List(), row, true);
  const std::string target = MakeFolder("export-out") + "/" + file.toStdString();
  // A file left from before would make the check for "nothing written" fail, and could pass for a
  // fresh export where one was expected.
  fs::remove(target);
  ui.files.push_back(target);
  Click(dialog.ExportButton());

  const FileDialogRequest& request = ui.fileRequests.at(0);
  QVERIFY(request.save);
  QCOMPARE(request.options, unsigned(kHideReadOnly | kOverwritePrompt));
  // Only the patterns are compared, the second half of each filter pair; the wording shown to the
  // user is left open.
  std::vector<std::string> patterns;
  for (const auto& filter : request.filters) patterns.push_back(filter.second);
  QVERIFY(std::find(patterns.begin(), patterns.end(), "*.cvs") != patterns.end());
  QVERIFY(std::find(patterns.begin(), patterns.end(), "*.csv") != patterns.end());

  if (message.isEmpty())
    QVERIFY(ui.shown.empty());
  else
    QCOMPARE(ui.Texts(), std::vector<std::string>{message.toStdString()});
  // Rows that write nothing end here, as there is no file to read.
  if (lines < 0) {
    QVERIFY(!fs::exists(target));
    return;
  }
  const QString text = QString::fromStdString(test::ReadText(target));
  // The final line break needs its own check, because the split below drops empty parts and would
  // give the same rows with or without it.
  QVERIFY(text.endsWith(QStringLiteral("\r\n")));
  const QStringList rows = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QCOMPARE(rows.size(), lines);
  // The export has eleven columns: the seven of the list, then four more that the list does not
  // show.
  QCOMPARE(rows[0], QStringList({"File name", "Recorded date", "GPS Latitude", "GPS Longitude",
                                 "Original file name", "Firmware", "Path", "ISO time", "UTC offset",
                                 "Latitude", "Longitude"})
                        .join(separator));
  QStringList names;
  // Starts at 1 to pass over the heading. Splitting at the plain separator is enough, as the file
  // name comes first and contains neither tab nor comma.
  for (int i = 1; i < rows.size(); ++i) names << rows[i].split(separator).at(0);
  QStringList expected;
  const QStringList order{"A.WAV", "B.WAV", "C.WAV"};
  // The rows expected are worked out from the sorted names: a selection of 0 and 2 gives A.WAV and
  // C.WAV.
  if (selected.isEmpty())
    expected = order;
  else
    for (int row : selected) expected << order[row];
  QCOMPARE(names, expected);
}

void DataFilesTest::listRoomFollowsTheWindow() {
  test::ScriptedInteraction ui;
  RecordingList dialog(MakeFolder("resize"), ui);
  dialog.show();
  // Geometry is only worth reading once the window is on the screen; before that the layout and
  // the final size may not be settled.
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  const QSize start = dialog.size();
  QWidget* list = dialog.List();
  QWidget* copy = dialog.CopyRenameButton();
  QWidget* exportButton = dialog.ExportButton();
  QWidget* metadata = dialog.MetadataButton();
  QWidget* close = dialog.CloseButton();
  // The starting positions that all later checks are measured against, so they have to be taken
  // before the first resize.
  const QRect list0 = dialog.ListRoom(), copy0 = copy->geometry(),
              export0 = exportButton->geometry(), close0 = close->geometry();
  // It opens at its old size at least, wider by the spectrogram pane's room where there is
  // one (and wider still, as the screen allows, to show every column whole).
  const controls::DialogUnits units(dialog.font());
  // The pane may be absent, in which case its room is not added. Both sizes are in dialog units,
  // which depend on the font, so no pixel numbers are fixed here.
  const int pane = dialog.Pane() != nullptr ? FileManagementDialog::kPaneRoomUnits : 0;
  QVERIFY(start.width() >= units.X(411 + pane));
  QCOMPARE(start.height(), units.Y(221));
  // The list is on top, the buttons in a row below it, "Close" at the right.
  QVERIFY(list0.bottom() < copy0.top());
  QVERIFY(copy0.right() < export0.left());
  QVERIFY(export0.right() < metadata->geometry().left());
  QVERIFY(metadata->geometry().right() < close0.left());
  QCOMPARE(copy0.top(), export0.top());
  if (pane != 0) {
    // Deliberately loose limits: in a room 500 pixels wide the list may be anything from 251 to
    // 499, which leaves space for a splitter handle and rounding.
    QVERIFY(list->width() < dialog.ListRoom().width());      // the pane beside it has the rest
    QVERIFY(list->width() > dialog.ListRoom().width() / 2);  // three fifths, the pane two
  }

  // Larger: the list's room takes all the growth; the buttons move with the bottom edge,
  // "Close" with the right one too.
  dialog.resize(start + QSize(100, 50));
  // The window system may carry out a resize later, so the comparison is repeated until it holds
  // or the time runs out.
  QTRY_COMPARE(dialog.size(), start + QSize(100, 50));
  QCOMPARE(dialog.ListRoom(), QRect(list0.topLeft(), list0.size() + QSize(100, 50)));
  // Moved down by 50 but not sideways: only the Close button is tied to the right edge.
  QCOMPARE(copy->geometry(), copy0.translated(0, 50));
  QCOMPARE(exportButton->geometry(), export0.translated(0, 50));
  QCOMPARE(close->geometry(), close0.translated(100, 50));

  // Smaller again: everything goes back by the difference.
  dialog.resize(start - QSize(40, 20));
  // Measured from the starting size again, so the window really shrinks by 140 by 70 here.
  // Comparing with the first positions shows that nothing drifts over several resizes.
  QTRY_COMPARE(dialog.size(), start - QSize(40, 20));
  QCOMPARE(dialog.ListRoom(), QRect(list0.topLeft(), list0.size() - QSize(40, 20)));
  QCOMPARE(close->geometry(), close0.translated(-40, -20));

  // Asked to be tiny, the window stops at a size where no control covers another.
  dialog.resize(60, 40);
  QTRY_COMPARE(dialog.size(), dialog.minimumSize());
  // QRect::right() is the last pixel inside the control, so a strictly larger left edge means that
  // the two share no pixel.
  QVERIFY(close->geometry().left() > metadata->geometry().right());
  QVERIFY(metadata->geometry().left() > exportButton->geometry().right());
  QVERIFY(exportButton->geometry().left() > copy->geometry().right());
  QVERIFY(dialog.ListRoom().bottom() < copy->geometry().top());
  // Even at the smallest size the list must keep the height of three lines of text.
  QVERIFY(list->height() >= 3 * list->fontMetrics().height());
}

// A click on a heading sorts the rows; the selection stays with its recordings and an
// export takes the rows in the order shown.
void DataFilesTest::headingClickSortsAndSelectionFollows() {
  const std::string folder = MakeFolder("list-sort");
  for (const char* name : {"C.WAV", "A.WAV", "B.WAV"})
    test::WriteBytes(folder + "/" + name, test::RecordingBytes());
  test::ScriptedInteraction ui;
  RecordingList dialog(folder, ui);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QCOMPARE(test::UnnamedControls(dialog), QStringList());
  QTreeView* view = dialog.List();
  // Row 0 is A.WAV at this point, as the list starts in ascending order.
  SetSelected(view, 0, true);
  QHeaderView* header = view->header();
  // Aims at the middle of the heading, since a press near its edge would start a change of column
  // width instead of a sort.
  const QPoint nameHeading(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                           header->height() / 2);
  // The click goes to the header's viewport, the widget that receives the mouse events of a scroll
  // area. As the list is already sorted by name, the first click reverses it.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeading);
  QCOMPARE(Column(view, 0), (QStringList{"C.WAV", "B.WAV", "A.WAV"}));
  QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
  // A.WAV was in row 0 and is now in row 2, and the selection went with it. A selection kept by
  // row number would have landed on C.WAV.
  QCOMPARE(view->selectionModel()->selectedRows().at(0).row(), 2);
  QVERIFY(dialog.CopyRenameButton()->isEnabled());

  const std::string target = MakeFolder("sort-out") + "/all.txt";
  // With A.WAV still selected the export would hold that row only; clearing the selection makes it
  // take all rows in their new order.
  view->clearSelection();
  ui.files.push_back(target);
  Click(dialog.ExportButton());
  QStringList names;
  for (const QString& row : QString::fromStdString(test::ReadText(target))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    names << row.split(QLatin1Char('\t')).at(0);
  QCOMPARE(names, (QStringList{"File name", "C.WAV", "B.WAV", "A.WAV"}));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeading);
  QCOMPARE(Column(view, 0), (QStringList{"A.WAV", "B.WAV", "C.WAV"}));
}

void DataFilesTest::copyAndRenameGetsSelectedPaths() {
  const std::string folder = MakeFolder("list-copy");
  for (const char* name : {"C.WAV", "A.WAV", "B.WAV"})
    test::WriteBytes(folder + "/" + name, test::RecordingBytes());
  test::ScriptedInteraction ui;
  RecordingList dialog(folder, ui);
  dialog.show();
  // Selected from the bottom up, yet the paths are expected as A, then C: they follow the order of
  // the rows and not the order of the clicks.
  SetSelected(dialog.List(), 2, true);
  SetSelected(dialog.List(), 0, true);
  // Selections may change while the copy dialog runs; the button follows afterwards.
  dialog.duringCopy = [&] {
    // With its signals blocked the selection model cannot tell the dialog that the selection has
    // gone. The button can then only be right if the dialog looks again after RunCopyAndRename
    // returns.
    dialog.List()->selectionModel()->blockSignals(true);
    dialog.List()->clearSelection();
    dialog.List()->selectionModel()->blockSignals(false);
  };
  Click(dialog.CopyRenameButton());
  QCOMPARE(dialog.copied.size(), size_t{1});
  QCOMPARE(dialog.copied[0], (std::vector<std::string>{folder + "/A.WAV", folder + "/C.WAV"}));
  QCOMPARE(dialog.copiedFrom, folder);
  QVERIFY(!dialog.CopyRenameButton()->isEnabled());
  QVERIFY(ui.shown.empty());
}

void DataFilesTest::copyStartsInSourceOrDocumentsFolder() {
  test::ScriptedInteraction ui;
  const std::string source = MakeFolder("copy-source");
  // The recording does not lie in this folder, so the field shows that the start comes from the
  // folder passed in and not from the file's path.
  CopyAndRenameDialog fromSource({recording_}, source, ui);
  QCOMPARE(fromSource.DestinationField()->text().toStdString(), source);
  QVERIFY(fromSource.DestinationField()->isReadOnly());
  QCOMPARE(fromSource.windowTitle(), QStringLiteral("Copy And Rename"));

  // A root is no place for copies: the documents folder is used and made.
  CopyAndRenameDialog fromRoot({recording_}, "/", ui);
  const std::string documents = fromRoot.DestinationField()->text().toStdString();
  // Calling rfind with position 0 tests for a prefix: the folder must lie below the home set in
  // initTestCase, never in the real one of whoever runs the tests.
  QVERIFY2(documents.rfind(dir_.File("home"), 0) == 0, documents.c_str());
  // Nothing in the tests makes this folder, so building the dialog must have done it.
  QVERIFY(fs::is_directory(documents));
}

void DataFilesTest::browseSetsLastDestination() {
  test::ScriptedInteraction ui;
  const std::string source = MakeFolder("browse-source");
  const std::string chosen = MakeFolder("browse-target");
  {
    // The inner block destroys the first dialog, so what the next one shows can only come from the
    // remembered folder.
    CopyAndRenameDialog dialog({recording_}, source, ui);
    dialog.show();
    ui.folders.push_back(chosen + "/REC001.WAV");  // a file picked: its folder counts
    Click(dialog.BrowseButton());
    QCOMPARE(dialog.DestinationField()->text().toStdString(), chosen);
    Click(dialog.CancelButton());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }
  // Cancel gives up the copy but not the folder chosen; it is still remembered although the dialog
  // ended as rejected.
  QCOMPARE(LastDestinationFolder(), chosen);
  CopyAndRenameDialog next({recording_}, source, ui);
  QCOMPARE(next.DestinationField()->text().toStdString(), chosen);
  // A cancelled browse keeps the field; the field's text becomes the last folder.
  next.show();
  // The only folder queued was used by the first browse, so this one gets no answer and counts as
  // cancelled.
  Click(next.BrowseButton());
  QCOMPARE(next.DestinationField()->text().toStdString(), chosen);
}

void DataFilesTest::okCopiesUnderNewNames() {
  test::ScriptedInteraction ui;
  const std::string source = MakeFolder("ok-source");
  const std::string target = MakeFolder("ok-target");
  const std::string file = source + "/REC001.WAV";
  test::WriteBytes(file, test::RecordingBytes());
  // A remembered destination wins over the source folder. It is set here because copying into the
  // source folder is refused, as okRefusals shows.
  SetLastDestinationFolder(target);
  CopyAndRenameDialog dialog({file}, source, ui);
  dialog.show();
  QTest::keyClicks(dialog.PrefixField(), QStringLiteral("A-"));
  QTest::keyClicks(dialog.SuffixField(), QStringLiteral("-x"));
  Click(dialog.WithDateBox());
  QVERIFY(dialog.WithDateBox()->isChecked());
  Click(dialog.OkButton());
  // The parts in order: prefix "A-", date and time, an underscore, the old name REC001, suffix
  // "-x" and the extension. In the time 12:34:56 the colons become underscores, as does the space
  // before it.
  QVERIFY(fs::exists(target + "/A-2010-03-15_12_34_56_REC001-x.WAV"));
  QCOMPARE(test::ReadBytes(target + "/A-2010-03-15_12_34_56_REC001-x.WAV"), test::ReadBytes(file));
  QCOMPARE(ui.Texts(), std::vector<std::string>{"1 files copied to " + target});
  QCOMPARE(ui.shown[0].icon, MsgIcon::kInformation);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void DataFilesTest::okRefusals_data() {
  QTest::addColumn<int>("kind");
  QTest::newRow("missing destination") << 0;
  QTest::newRow("destination is the source folder") << 1;
}

void DataFilesTest::okRefusals() {
  QFETCH(int, kind);
  test::ScriptedInteraction ui;
  const std::string source = MakeFolder("refuse-source");
  const std::string missing = dir_.File("refuse-missing");
  // Both refusals are set up through the remembered folder, which spares the test a browse.
  SetLastDestinationFolder(kind == 0 ? missing : source);
  CopyAndRenameDialog dialog({recording_}, source, ui);
  dialog.show();
  Click(dialog.OkButton());
  const std::string expected = kind == 0 ? "Directory '" + missing + "'not found!"
                                         : std::string("Destination and source the same!");
  QCOMPARE(ui.Texts(), std::vector<std::string>{expected});
  // A refusal must leave the dialog open, so that the user can choose another destination.
  QVERIFY(dialog.isVisible());
}

void DataFilesTest::secondCopyCopiesNothing() {
  test::ScriptedInteraction ui;
  const std::string source = MakeFolder("twice-source");
  const std::string target = MakeFolder("twice-target");
  std::vector<std::string> files;
  for (const char* name : {"A.WAV", "B.WAV"}) {
    files.push_back(source + "/" + name);
    test::WriteBytes(files.back(), test::RecordingBytes());
  }
  SetLastDestinationFolder(target);
  // Both runs use the same files and the same target: the first copies them, the second finds
  // every name taken.
  for (int run = 0; run < 2; ++run) {
    CopyAndRenameDialog dialog(files, source, ui);
    dialog.show();
    Click(dialog.OkButton());
    // Holds for the second run too: a copy that was carried through counts as accepted even when
    // no file was copied.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }
  // One ui collects the messages of both runs: the first line is from run 0, the other three from
  // run 1. Two questions show that the copy went on after the first failure.
  QCOMPARE(ui.Texts(), (std::vector<std::string>{
                           "2 files copied to " + target,
                           "Copy of file A FAILED!\r\n" + target +
                               "/A.WAV exists already and was left as it is.\r\nContinue copying?",
                           "Copy of file B FAILED!\r\n" + target +
                               "/B.WAV exists already and was left as it is.\r\nContinue copying?",
                           "0 files copied to " + target}));
  QCOMPARE(ui.shown[1].buttons, MsgButtons::kOkCancel);
  QCOMPARE(ui.shown[1].icon, MsgIcon::kError);
}

void DataFilesTest::cancelStopsTheCopyBetweenFiles() {
  // The user presses Cancel while the copy asks about a failed file; the copy goes on
  // (as answered) but stops before the next file.
  struct CancellingScript : test::ScriptedInteraction {
    // Filled in after construction, because the dialog needs this object first. It must be set
    // before the first message, as MessageBox uses it unchecked.
    QWidget* dialog = nullptr;
    MsgResult MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override {
      // Messages that appear without a progress dialog or its button simply get their scripted
      // answer.
      if (auto* bar = dialog->findChild<QProgressDialog*>())
        if (auto* cancel = bar->findChild<QPushButton*>()) cancel->click();
      return ScriptedInteraction::MessageBox(text, buttons, icon);
    }
  } ui;
  // Answers the question about A.WAV with "continue", so that it can only be the pressed Cancel
  // that keeps B and C from being copied.
  ui.answers = {MsgResult::kOk};
  const std::string source = MakeFolder("cancel-source");
  const std::string target = MakeFolder("cancel-target");
  std::vector<std::string> files;
  for (const char* name : {"A.WAV", "B.WAV", "C.WAV"}) {
    files.push_back(source + "/" + name);
    test::WriteBytes(files.back(), test::RecordingBytes());
  }
  // A single odd byte makes the old file easy to tell from a recording; the last check of this
  // test uses it to prove that it was not overwritten.
  test::WriteBytes(target + "/A.WAV", {7});  // makes the first copy fail
  SetLastDestinationFolder(target);
  CopyAndRenameDialog dialog(files, source, ui);
  ui.dialog = &dialog;
  dialog.show();
  Click(dialog.OkButton());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  // Had Cancel been ignored, B and C would have been copied and the last line would read 2 files.
  QCOMPARE(ui.Texts(), (std::vector<std::string>{
                           "Copy of file A FAILED!\r\n" + target +
                               "/A.WAV exists already and was left as it is.\r\nContinue copying?",
                           "0 files copied to " + target}));
  QVERIFY(!fs::exists(target + "/B.WAV"));
  QVERIFY(!fs::exists(target + "/C.WAV"));
  QCOMPARE(test::ReadBytes(target + "/A.WAV"), (std::vector<uint8_t>{7}));
}

// A wrong line or zone shows why and keeps the dialog open with the user's text; right
// ones become the settings of the cleaned copies.
void DataFilesTest::surveyFieldsAreCheckedBeforeTheyAreTaken() {
  SurveyFieldsDialog dialog(QStringLiteral("NABat|Site Name: Pond\nno colon"), QString());
  dialog.show();
  QCOMPARE(AcceptAndReadWarning(dialog),
           QStringLiteral("Line 2: Not a 'KEY: VALUE' field: 'no colon'"));
  QVERIFY(dialog.isVisible());
  QCOMPARE(dialog.result(), int(QDialog::Rejected));

  // The new text also holds a comment line starting with #, which is accepted but must not appear
  // among the fields, and a letter outside ASCII, which is expected back as the two UTF-8 bytes C3
  // BC.
  dialog.findChild<QPlainTextEdit*>(QStringLiteral("surveyFields"))
      ->setPlainText(QStringLiteral("# site\nNABat|Site Name: Pond\nNote: M\u00fcller"));
  // The zone is given as hours and minutes and kept in minutes: +02:00 becomes 120.
  dialog.findChild<QLineEdit*>(QStringLiteral("surveyZone"))->setText(QStringLiteral("+02:00"));
  auto* expansion = dialog.findChild<QComboBox*>(QStringLiteral("surveyTimeExpansion"));
  QCOMPARE(expansion->currentData().toUInt(), 1u);
  // Looks the entry up by its value, so the test does not depend on the order of the choices.
  expansion->setCurrentIndex(expansion->findData(10u));
  // Called directly, since no warning is expected; one that did appear would block the test here.
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.Settings().survey,
           (GuanoFields{{"NABat|Site Name", "Pond"}, {"Note", "M\xC3\xBCller"}}));
  QVERIFY(dialog.Settings().timeZone.has_value());
  QCOMPARE(*dialog.Settings().timeZone->fixedMinutes, 120);
  QCOMPARE(dialog.Settings().timeExpansion, 10u);

  // The factor chosen before is the one offered again.
  SurveyFieldsDialog again(dialog.FieldsText(), dialog.ZoneText(), 20);
  QCOMPARE(
      again.findChild<QComboBox*>(QStringLiteral("surveyTimeExpansion"))->currentData().toUInt(),
      20u);
}

// Metadata... edits the GUANO chunk of the selected files only; a cancelled question
// changes nothing.
void DataFilesTest::metadataChangesOnlyTheSelectedFiles() {
  const std::string folder = MakeFolder("list-metadata");
  for (const char* name : {"A.WAV", "B.WAV"})
    test::WriteBytes(folder + "/" + name, test::RecordingBytes());
  // Kept for two comparisons: after the cancelled question the file must be equal to it byte for
  // byte, after the change only from byte 44 on.
  const std::vector<uint8_t> before = test::ReadBytes(folder + "/A.WAV");
  test::ScriptedInteraction ui;
  MetadataList dialog(folder, ui);
  dialog.show();
  QWidget* metadata = dialog.MetadataButton();
  QVERIFY(!metadata->isEnabled());
  SetSelected(dialog.List(), 0, true);
  QVERIFY(metadata->isEnabled());

  Click(metadata);  // cancelled
  // The question was put once and for one file, which shows that the unchanged file is due to the
  // answer and not to a click that did nothing.
  QCOMPARE(dialog.asked, std::vector<size_t>{1});
  QCOMPARE(test::ReadBytes(folder + "/A.WAV"), before);

  dialog.answer = MetadataChanges{{{"NABat|Site Name", "Pond 4"}}, {}};
  Click(metadata);
  const std::optional<GuanoFields> fields = ReadGuanoFields(folder + "/A.WAV");
  QVERIFY(fields.has_value());
  QVERIFY(std::find(fields->begin(), fields->end(), GuanoField{"NABat|Site Name", "Pond 4"}) !=
          fields->end());
  // The samples and the recorder's block stay: the file only grew by the chunk.
  const std::vector<uint8_t> after = test::ReadBytes(folder + "/A.WAV");
  // Also guards the next line: std::equal reads as many bytes from the new file as the old one
  // had, so the new one must not be shorter.
  QVERIFY(after.size() > before.size());
  // The start of the file is left out because a WAV header stores the length of the whole file,
  // which changes as the chunk is added.
  QVERIFY(std::equal(before.begin() + 44, before.end(), after.begin() + 44));
  // B.WAV was not selected, so it must still equal the bytes it was written with.
  QCOMPARE(test::ReadBytes(folder + "/B.WAV"), test::RecordingBytes());
  QVERIFY(ui.Texts().empty());
}

void DataFilesTest::metadataDialogRefusesWhatItCannotDo() {
  GuanoEditDialog dialog(2);
  dialog.show();
  // Sets both boxes on every call, so no text from the case before can decide the next one. The
  // same dialog serves all cases, as a refusal leaves it open.
  auto answer = [&](const QString& set, const QString& remove) {
    dialog.findChild<QPlainTextEdit*>(QStringLiteral("guanoSet"))->setPlainText(set);
    dialog.findChild<QPlainTextEdit*>(QStringLiteral("guanoRemove"))->setPlainText(remove);
    return AcceptAndReadWarning(dialog);
  };
  // Spaces and line breaks alone count as nothing entered.
  QCOMPARE(answer(QString(), QStringLiteral("  \n")),
           QStringLiteral("Nothing to change: enter fields to set or keys to remove."));
  QCOMPARE(answer(QString(), QStringLiteral("GUANO|Version")),
           QStringLiteral("GUANO|Version is written by the program"));
  QCOMPARE(answer(QStringLiteral("no colon"), QString()),
           QStringLiteral("Line 1: Not a 'KEY: VALUE' field: 'no colon'"));
  // Checked after three refusals in a row: none of them may have ended the dialog as accepted.
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QCOMPARE(answer(QStringLiteral("Note: dusk"), QStringLiteral("ORV|GPS Time\n")), QString());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.FieldsToSet(), (GuanoFields{{"Note", "dusk"}}));
  // The line break after the key must not produce a second, empty key.
  QCOMPARE(dialog.KeysToRemove(), std::vector<std::string>{"ORV|GPS Time"});
}

// Supplies main() with a QApplication, which the dialogs need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header; without it the
// program would not link.
QTEST_MAIN(DataFilesTest)
#include "DataFilesTest.moc"
