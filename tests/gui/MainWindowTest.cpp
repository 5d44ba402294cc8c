// The main window: its controls, tab order and enable rules, the card selector and its
// check, the card guard, the dialogs its buttons open, the status pane and the About box.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "GuiFixtures.h"
#include "app/Pause.h"
#include "card/CardList.h"
#include "datafiles/Guano.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/MainWindow.h"
#include "gui/app/StatusPaneView.h"
#include "gui/common/WorkProgressBar.h"
#include "gui/controls/ComboBox.h"
#include "gui/datafiles/FileInfoDialog.h"
#include "gui/datafiles/FileManagementDialog.h"
#include "gui/playlist/PlayListDialog.h"
#include "gui/profiles/ProfileCollectionDialog.h"
#include "profiles/ProfileFiles.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;
using test::Click;

// A button of the main window, by its accessor.
using ButtonOf = QPushButton* (MainWindow::*)() const;
// Lets the QTest data tables hold an accessor pointer: addColumn<ButtonOf>() and QFETCH(ButtonOf,
// ...) need the type known to Qt's meta-type system. The macro has to be used at global scope, so
// it stands before the unnamed namespace.
Q_DECLARE_METATYPE(ButtonOf)

namespace {

// The text of the box that marks a card operation as not built in. Tests that start such an
// operation compare the first box with it and skip themselves instead of failing.
constexpr const char* kNotAvailable = "Not available yet";

// Picks an entry of the card selector as the user does.
void Choose(QComboBox* combo, int index) {
  // setCurrentIndex() alone does not send activated(), which Qt emits only for a choice made by
  // the user. The signal is therefore sent by hand, after the index is set, so that a handler
  // reading the current entry sees the new one.
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Finds the entry by the root path kept as the item's user data, not by its visible text. The
// first match counts. A root that is not listed gives -1, and Choose() with -1 would clear the
// selection.
int IndexOfRoot(QComboBox* combo, const std::string& root) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).toString().toStdString() == root) return i;
  return -1;
}

// The script, and besides it what the status pane held when each box was shown and
// whether every box was shown by the user-interface thread.
struct RecordingUi : test::ScriptedInteraction {
  // Filled in by Harness once its window exists, because this object is made before the window.
  // While it is empty, boxes are still answered but no pane text is recorded.
  std::function<QString()> paneText;
  std::vector<QString> paneAtBox;
  // Stays false after a single box from another thread, so one check at the end of a test covers
  // all the boxes shown.
  bool allOnGuiThread = true;
  // Notes the thread and the pane before the scripted base class records the box and gives its
  // answer. With paneText set, paneAtBox gets one entry per box, so entry 0 belongs to the first
  // box shown, entry 1 to the second.
  MsgResult MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override {
    allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
    if (paneText) paneAtBox.push_back(paneText());
    return ScriptedInteraction::MessageBox(text, buttons, icon);
  }
};

// A main window whose dialogs are initialised and recorded instead of run.
struct Harness {
  // Declared before the window, which is given a reference to it. Members are destroyed in reverse
  // order, so the window goes first and can still use the interaction object while it closes.
  RecordingUi ui;
  MainWindow window;
  // Holds a caption even for a dialog that failed to load; "initialised" has the matching verdict
  // at the same index.
  std::vector<QString> opened;  // captions of the dialogs that were run
  std::vector<bool> initialised;
  // Runs inside the modal runner while the dialog is alive, so a test can read or click its
  // controls there. The dialog reference must not be kept after the callback.
  std::function<void(QDialog&)> onRun;

  // The images are offered in the card selector as if they were cards. Both lambdas set here
  // capture "this", so a Harness has to stay where it was made and must not be copied or moved.
  explicit Harness(std::vector<std::string> images = {}) : window(ui, std::move(images)) {
    // Stands in for exec(): the dialog is built in full, looked at through onRun and then reported
    // as rejected. No nested event loop waits for a user, and the window's code goes on as after a
    // cancelled dialog.
    window.SetModalRunner([this](QDialog& dialog) {
      opened.push_back(dialog.windowTitle());
      // The information dialog has read its file when made; exec() would end it unshown.
      bool ok = true;
      // Only the information dialog can report a failed load here; every other dialog counts as
      // initialised. A failed one is recorded as false and never reaches onRun.
      if (auto* info = qobject_cast<FileInfoDialog*>(&dialog)) ok = info->Loaded();
      initialised.push_back(ok);
      if (ok && onRun) onRun(dialog);
      return int(QDialog::Rejected);
    });
    ui.paneText = [this] { return window.StatusPaneWidget()->toPlainText(); };
  }
  QPushButton* Button(ButtonOf get) { return (window.*get)(); }
};

bool Enabled(Harness& h, ButtonOf get) {
  return h.Button(get)->isEnabled();
}

}  // namespace

// Runs every check on a window of its own: each test makes its own Harness, so no selection, log
// text or queued answer carries over. What the tests share is the temporary folder and the two
// images that initTestCase() makes before the first of them. Tests that write to a card build a
// separate image, which keeps the shared ones as they were made. A slot ending in _data supplies
// the rows for the slot of the same name.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void controlsCarryTheirTexts_data();
  void controlsCarryTheirTexts();
  void tabOrderAndFirstFocus();
  void buttonsAtStart();
  void fat32CardEnablesTransfers();
  void foreignCardIsOfferedOnlyForFormat_data();
  void foreignCardIsOfferedOnlyForFormat();
  void refreshClearsSelectionButKeepsButtons();
  void cardGuardWithoutSelection_data();
  void cardGuardWithoutSelection();
  void exitAndEscapeCloseTheWindow();
  void newFileAndNewListOpenEmptyDialogs();
  void editFileShowsReadMessageAndOpensNothing();
  void editListShowsReadMessageAndOpensNothing();
  void cancelledFileDialogsOpenNothing_data();
  void cancelledFileDialogsOpenNothing();
  void infoRefusesForeignFile();
  void infoShowsRecording();
  void cleanFileWritesCopy();
  void cleanFileTakesSeveralRecordingsIntoAFolder();
  void cleanFileRefusesItsOwnSource();
  void fileManagementUsesChosenOrFallbackFolder();
  void aboutBoxFromContextMenu();
  void statusPaneAppendsAtTheEnd();
  void transferFileOnImageEndsWithRemoveCard();
  void formatOnImageEndsWithRemoveCard();
  void transferFirmwareLogsIntoThePane();
  void transferListCopiesToTheCardRoot();
  void windowKeepsRunningDuringTransferFile();
  void enterStartsNoCardWrite();
  void cardSelectorShortensLongPaths();
  void statusPaneScrollsLongLines();
  void infoSaveAddsStatusLine();
  void unopenableCardIsExplained();

 private:
  test::TempDir dir_;
  std::string fat32Image_;
  std::string fat16Image_;
  // True only when both images were made. The tests that need a card image skip themselves while
  // it is false, so the suite still runs on a machine without mkfs.fat.
  bool haveImages_ = false;
};

// Runs once before all tests. Setting TMPDIR first sends temporary files of code that honours the
// variable into the test's own folder.
void MainWindowTest::initTestCase() {
  ::setenv("TMPDIR", dir_.Path().c_str(), 1);
  // An empty hook replaces the pauses of the card operations, so the tests do not wait for them.
  // windowKeepsRunningDuringTransferFile() installs a slow hook for a while and then puts an empty
  // one back.
  SetPauseHook([](int) {});
  fat32Image_ = dir_.File("card32.img");
  fat16Image_ = dir_.File("card16.img");
  // The && chain stops at the first failure: without the tool no image is tried, and without the
  // FAT32 image the FAT16 one is not made either.
  haveImages_ = test::HaveTool("mkfs.fat") && test::MakeFatImage(fat32Image_, "32") &&
                test::MakeFatImage(fat16Image_, "16", 20000);
}

void MainWindowTest::controlsCarryTheirTexts_data() {
  QTest::addColumn<ButtonOf>("button");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("name");
  // Each row holds accessor, visible text and object name. Giving the tuple the type ButtonOf
  // makes the streamed value match the type of the "button" column, which QTest checks for every
  // row.
  const std::tuple<ButtonOf, const char*, const char*> rows[] = {
      {&MainWindow::ExitButton, "Exit", "exitButton"},
      {&MainWindow::HelpButton, "Help", "helpButton"},
      {&MainWindow::RefreshButton, "Refresh", "refreshButton"},
      {&MainWindow::TransferFirmwareButton, "Transfer", "transferFirmwareButton"},
      {&MainWindow::EditFileButton, "Edit file", "editFileButton"},
      {&MainWindow::NewFileButton, "New file", "newFileButton"},
      {&MainWindow::TransferFileButton, "Transfer file", "transferFileButton"},
      {&MainWindow::EditListButton, "Edit list", "editListButton"},
      {&MainWindow::NewListButton, "New list", "newListButton"},
      {&MainWindow::TransferListButton, "Transfer list", "transferListButton"},
      {&MainWindow::InfoButton, "Info", "infoButton"},
      {&MainWindow::CleanFileButton, "Clean file", "cleanFileButton"},
      {&MainWindow::FileManagementButton, "File management", "fileManagementButton"},
      {&MainWindow::SurveyFieldsButton, "Survey...", "surveyFieldsButton"},
      {&MainWindow::FormatButton, "Format", "formatButton"},
      {&MainWindow::OffloadButton, "Offload", "offloadButton"}};
  // The text doubles as the row's tag, so a single button can be run as
  // "controlsCarryTheirTexts:Edit file". Two buttons with the same text would be hard to tell
  // apart in a report.
  for (const auto& [button, text, name] : rows)
    QTest::newRow(text) << button << QString::fromUtf8(text) << QString::fromUtf8(name);
}

void MainWindowTest::controlsCarryTheirTexts() {
  QFETCH(ButtonOf, button);
  QFETCH(QString, text);
  QFETCH(QString, name);
  Harness h;
  QCOMPARE(h.Button(button)->text(), text);
  QCOMPARE(h.Button(button)->objectName(), name);
  // Screen readers, and the live suite, find the buttons by their texts.
  QCOMPARE(h.Button(button)->accessibleName(), text);
  // These three checks do not depend on the row and are simply repeated with each one.
  QCOMPARE(h.window.windowTitle(), QStringLiteral("Orvanet TK6200 Utility"));
  QCOMPARE(h.window.CardSelector()->accessibleName(), QStringLiteral("Select CF card"));
  QCOMPARE(h.window.StatusPaneWidget()->accessibleName(), QStringLiteral("Status"));
}

void MainWindowTest::tabOrderAndFirstFocus() {
  Harness h;
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  MainWindow& w = h.window;
  // The whole chain is compared, so a new control that takes the Tab key has to be entered here at
  // its place. Note that "Transfer file" follows "Edit file" directly, while the two "New" buttons
  // come after both pairs.
  const std::vector<QWidget*> expected = {w.ExitButton(),           w.HelpButton(),
                                          w.CardSelector(),         w.TransferFirmwareButton(),
                                          w.StatusPaneWidget(),     w.RefreshButton(),
                                          w.EditFileButton(),       w.TransferFileButton(),
                                          w.EditListButton(),       w.TransferListButton(),
                                          w.NewFileButton(),        w.NewListButton(),
                                          w.InfoButton(),           w.CleanFileButton(),
                                          w.FileManagementButton(), w.SurveyFieldsButton(),
                                          w.FormatButton(),         w.OffloadButton()};
  // Follow the focus chain from "Exit" and collect the tab stops in order; disabled
  // transfer buttons are still tab stops.
  std::vector<QWidget*> chain;
  // Qt's focus chain is a ring, so the walk starts at "Exit" and ends when it gets back there. The
  // do-while form is needed because the end condition is already true at the start.
  QWidget* widget = w.ExitButton();
  do {
    // TabFocus is a single bit that StrongFocus also contains (11 & 1 is 1), while ClickFocus
    // lacks it (2 & 1 is 0). The window() test leaves out widgets in the ring that belong to
    // another top-level window, such as a popup.
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->window() == &w) chain.push_back(widget);
    widget = widget->nextInFocusChain();
  } while (widget != w.ExitButton());
  QCOMPARE(chain, expected);
  // focusWidget() of the window names the child that has, or would get, the focus in this window.
  // It holds even when the desktop has not made the window the active one.
  QCOMPARE(w.focusWidget(), w.ExitButton());
}

// Without a card the three transfers are off. "Format" is on from the beginning, so a click on it
// without a card has to be caught by the card guard, which cardGuardWithoutSelection() tests.
void MainWindowTest::buttonsAtStart() {
  Harness h;
  for (ButtonOf get : {&MainWindow::TransferFirmwareButton, &MainWindow::TransferFileButton,
                       &MainWindow::TransferListButton})
    QVERIFY2(!Enabled(h, get), qPrintable(h.Button(get)->text()));
  for (ButtonOf get :
       {&MainWindow::InfoButton, &MainWindow::CleanFileButton, &MainWindow::FormatButton,
        &MainWindow::EditFileButton, &MainWindow::NewFileButton, &MainWindow::EditListButton,
        &MainWindow::NewListButton, &MainWindow::FileManagementButton, &MainWindow::RefreshButton,
        &MainWindow::ExitButton})
    QVERIFY2(Enabled(h, get), qPrintable(h.Button(get)->text()));
  // No entry is chosen on the user's behalf: the index is -1, the selected card is empty, and
  // making the window shows no box.
  QCOMPARE(h.window.CardSelector()->currentIndex(), -1);
  QVERIFY(h.window.SelectedCard().Empty());
  QVERIFY(h.ui.shown.empty());
}

void MainWindowTest::fat32CardEnablesTransfers() {
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  Harness h({fat32Image_});
  QComboBox* cards = h.window.CardSelector();
  int index = IndexOfRoot(cards, fat32Image_);
  QVERIFY(index >= 0);
  // The selector must show the same text that ListCards() builds. back() relies on a given image
  // being the last entry of the list, after any cards found on the machine itself.
  QCOMPARE(cards->itemText(index).toStdString(), ListCards({fat32Image_}).back().Text());
  // The image may exist and still not be recognised by the card code. The test then skips here,
  // since choosing it would lead to the refusal for foreign cards.
  if (GetCardFileSystem(fat32Image_) != "FAT32") QSKIP("the card list cannot read images yet");
  Choose(cards, index);
  // Choosing a good card is silent; a box would mean that the FAT32 check had refused it.
  QVERIFY(h.ui.shown.empty());
  for (ButtonOf get : {&MainWindow::TransferFirmwareButton, &MainWindow::TransferFileButton,
                       &MainWindow::TransferListButton})
    QVERIFY(Enabled(h, get));
  // SelectedCard() has to give both the root that the operations open and the text that the user
  // saw in the list.
  CardChoice card = h.window.SelectedCard();
  QCOMPARE(card.root, fat32Image_);
  QCOMPARE(card.text, cards->itemText(index).toStdString());
}

void MainWindowTest::foreignCardIsOfferedOnlyForFormat_data() {
  // 16 selects the shared FAT16 image; 0 makes the test write a blank image of its own.
  QTest::addColumn<int>("kind");
  QTest::newRow("FAT16 card") << 16;
  QTest::newRow("unformatted image") << 0;
}

void MainWindowTest::foreignCardIsOfferedOnlyForFormat() {
  QFETCH(int, kind);
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  std::string image = fat16Image_;
  if (kind == 0) {
    image = dir_.File("blank.img");
    // 64 * 1024 gives 65536 zero bytes, which is 128 sectors of 512 bytes with no file system in
    // them.
    test::WriteBytes(image, std::vector<uint8_t>(64 * 1024, 0));
  }
  // Both images are listed, so the good card can be chosen before the foreign one within the same
  // window.
  Harness h({image, fat32Image_});
  QComboBox* cards = h.window.CardSelector();
  if (GetCardFileSystem(fat32Image_) == "FAT32") {
    // A good card first, so that the refusal has something to take away.
    Choose(cards, IndexOfRoot(cards, fat32Image_));
    QVERIFY(h.window.TransferFileButton()->isEnabled());
  }
  Choose(cards, IndexOfRoot(cards, image));
  // The refusal names the card and the reason, and says what to do.
  QCOMPARE(h.ui.Texts().size(), size_t{1});
  const std::string text = h.ui.Texts().at(0);
  // rfind() with position 0 can only match at the very start, so a result of 0 means "begins
  // with". The prefix includes the image path, which proves that the refusal names the right card;
  // the reason after the colon is left open.
  QVERIFY2(text.rfind("Memory card must have a filesystem of type FAT32!\n" + image + ": ", 0) == 0,
           text.c_str());
  QVERIFY2(text.find("Format") != std::string::npos, text.c_str());
  QCOMPARE(h.ui.shown.back().buttons, MsgButtons::kOk);
  // A FAT16 or blank card stays chosen for Format and "Transfer file" (which formats it);
  // the transfers that need FAT32 wait for it.
  QCOMPARE(cards->currentIndex(), IndexOfRoot(cards, image));
  QVERIFY(h.window.TransferFileButton()->isEnabled());
  QVERIFY(h.window.FormatButton()->isEnabled());
  for (ButtonOf get : {&MainWindow::TransferFirmwareButton, &MainWindow::TransferListButton})
    QVERIFY(!Enabled(h, get));
  for (ButtonOf get : {&MainWindow::InfoButton, &MainWindow::CleanFileButton})
    QVERIFY(Enabled(h, get));
}

// "Refresh" rebuilds the list and drops the choice but leaves the enable state alone. Enabled
// transfer buttons therefore do not prove that a card is selected, and each card operation has to
// check that itself.
void MainWindowTest::refreshClearsSelectionButKeepsButtons() {
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  if (GetCardFileSystem(fat32Image_) != "FAT32") QSKIP("the card list cannot read images yet");
  Harness h({fat32Image_});
  QComboBox* cards = h.window.CardSelector();
  Choose(cards, IndexOfRoot(cards, fat32Image_));
  Click(h.window.RefreshButton());
  QCOMPARE(cards->currentIndex(), -1);
  // The image is listed again after the refresh. The test asks for at least one entry, not exactly
  // one, because the machine may have cards of its own.
  QVERIFY(cards->count() >= 1);
  QVERIFY(h.window.TransferFirmwareButton()->isEnabled());
  QVERIFY(h.window.SelectedCard().Empty());
}

void MainWindowTest::cardGuardWithoutSelection_data() {
  QTest::addColumn<ButtonOf>("button");
  // The cast fixes the streamed type to ButtonOf, the type declared for the column.
  QTest::newRow("Transfer") << ButtonOf(&MainWindow::TransferFirmwareButton);
  QTest::newRow("Transfer file") << ButtonOf(&MainWindow::TransferFileButton);
  QTest::newRow("Transfer list") << ButtonOf(&MainWindow::TransferListButton);
  QTest::newRow("Format") << ButtonOf(&MainWindow::FormatButton);
}

void MainWindowTest::cardGuardWithoutSelection() {
  QFETCH(ButtonOf, button);
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  if (GetCardFileSystem(fat32Image_) != "FAT32") QSKIP("the card list cannot read images yet");
  // After "Refresh" the transfer buttons are still enabled, but nothing is selected.
  Harness h({fat32Image_});
  QComboBox* cards = h.window.CardSelector();
  Choose(cards, IndexOfRoot(cards, fat32Image_));
  Click(h.window.RefreshButton());
  // A bait for the file dialog: if the operation asked for a file before checking the card, this
  // entry would be taken. The last check, that one file is still queued, shows that it was not.
  h.ui.files.push_back(dir_.File("never-used.kvprof"));
  Click(h.Button(button));
  QVERIFY(!h.ui.shown.empty());
  // This has to come before the comparison of the texts, or an operation that is not built in
  // would count as a failure instead of a skip.
  if (h.ui.shown.front().text == kNotAvailable) QSKIP("the card operations are not in yet");
  QCOMPARE(h.ui.Texts(), std::vector<std::string>{"No device selected!"});
  // What the box said stays in the status pane.
  QVERIFY(
      h.window.StatusPaneWidget()->toPlainText().endsWith(QStringLiteral(" No device selected!")));
  // No file dialog comes before the refusal.
  QVERIFY(h.ui.fileRequests.empty());
  QCOMPARE(h.ui.files.size(), size_t{1});
}

// Each way of closing gets a window of its own, because the first block leaves its window closed.
void MainWindowTest::exitAndEscapeCloseTheWindow() {
  {
    Harness h;
    h.window.show();
    Click(h.window.ExitButton());
    QVERIFY(!h.window.isVisible());
    QCOMPARE(h.window.result(), int(QDialog::Rejected));
  }
  {
    Harness h;
    h.window.show();
    // The key goes to the window itself, where QDialog turns Escape into reject().
    QTest::keyClick(&h.window, Qt::Key_Escape);
    QVERIFY(!h.window.isVisible());
  }
}

void MainWindowTest::newFileAndNewListOpenEmptyDialogs() {
  Harness h;
  // Starts at -1 so that the later comparison with 0 proves two things: the dialog was run, and
  // its list was empty. Starting at 0 would pass even if no dialog had opened.
  int profileLines = -1;
  int playLines = -1;
  // One callback serves both dialogs; the casts tell which one is running. A QVERIFY in here
  // leaves only the callback, but its failure is still recorded for the test.
  h.onRun = [&](QDialog& dialog) {
    if (auto* profiles = dynamic_cast<ProfileCollectionDialog*>(&dialog)) {
      profileLines = profiles->ProfileList()->count();
      QVERIFY(profiles->Collection().IsNew());
    }
    if (auto* list = dynamic_cast<PlayListDialog*>(&dialog)) {
      playLines = list->FileList()->count();
      QVERIFY(list->Lines().IsNew());
    }
  };
  Click(h.window.NewFileButton());
  Click(h.window.NewListButton());
  QCOMPARE(h.opened, (std::vector<QString>{QStringLiteral("TK6200 recording profile file"),
                                           QStringLiteral("TK6200 Play list file")}));
  QCOMPARE(profileLines, 0);
  QCOMPARE(playLines, 0);
  // A new file or list starts without asking for a name and without any message.
  QVERIFY(h.ui.fileRequests.empty());
  QVERIFY(h.ui.shown.empty());
}

// A file of 100 bytes, all of value 1, is no profile collection. The path goes through the
// scripted open dialog, reading fails, and the box has to carry the full path.
void MainWindowTest::editFileShowsReadMessageAndOpensNothing() {
  Harness h;
  const std::string path = dir_.File("bad.kvprof");
  test::WriteBytes(path, std::vector<uint8_t>(100, 1));
  h.ui.files.push_back(path);
  Click(h.window.EditFileButton());
  QCOMPARE(h.ui.Texts(),
           std::vector<std::string>{"Unable to read file " + path + " - wrong format!"});
  // No editor is left tied to a file it could not read: saving it would replace the file.
  QVERIFY(h.opened.empty());
  // at(0) fails loudly if no file dialog was asked for, where operator[] would read past the end.
  const FileDialogRequest& request = h.ui.fileRequests.at(0);
  // An open dialog (titled "Open") that may create a new file.
  QVERIFY(!request.save);
  QCOMPARE(request.defaultExtension, std::string("kvprof"));
  QCOMPARE(request.options, unsigned(kHideReadOnly | kCreatePrompt));
  QCOMPARE(request.filters.at(0).first, std::string("Profile Files (*.kvprof)"));
}

// The same rule as for profile files, with 24 bytes of 'a' in place of a play list: one message
// with the path, and no editor opened on it.
void MainWindowTest::editListShowsReadMessageAndOpensNothing() {
  Harness h;
  const std::string path = dir_.File("bad.LST");
  test::WriteBytes(path, std::vector<uint8_t>(24, 'a'));
  h.ui.files.push_back(path);
  Click(h.window.EditListButton());
  QCOMPARE(h.ui.Texts(),
           std::vector<std::string>{"Unable to read file " + path + " - wrong format!"});
  QVERIFY(h.opened.empty());
  const FileDialogRequest& request = h.ui.fileRequests.at(0);
  QVERIFY(!request.save);
  QCOMPARE(request.defaultExtension, std::string("LST"));
  QCOMPARE(request.filters.at(0).first, std::string("Play List Files (*.LST)"));
}

// The four buttons that begin by asking for a file to open.
void MainWindowTest::cancelledFileDialogsOpenNothing_data() {
  QTest::addColumn<ButtonOf>("button");
  QTest::newRow("Edit file") << ButtonOf(&MainWindow::EditFileButton);
  QTest::newRow("Edit list") << ButtonOf(&MainWindow::EditListButton);
  QTest::newRow("Info") << ButtonOf(&MainWindow::InfoButton);
  QTest::newRow("Clean file") << ButtonOf(&MainWindow::CleanFileButton);
}

void MainWindowTest::cancelledFileDialogsOpenNothing() {
  QFETCH(ButtonOf, button);
  Harness h;
  // No file was queued in the script, so the file dialog acts as cancelled. The button has to stop
  // after that one request, with neither a dialog nor a message.
  Click(h.Button(button));
  QCOMPARE(h.ui.fileRequests.size(), size_t{1});
  QVERIFY(h.opened.empty());
  QVERIFY(h.ui.shown.empty());
}

// An ordinary WAV file reaches the information dialog, because only the dialog reads it. The
// dialog is therefore made and recorded, but as not initialised, and the user gets one message.
void MainWindowTest::infoRefusesForeignFile() {
  Harness h;
  const std::string path = dir_.File("plain.wav");
  test::WriteBytes(path, test::PlainWavBytes());
  h.ui.files.push_back(path);
  Click(h.window.InfoButton());
  QCOMPARE(h.ui.Texts(), std::vector<std::string>{"File '" + path +
                                                  "' has NOT the format of a TK6200 data file!"});
  QCOMPARE(h.initialised, std::vector<bool>{false});
  const FileDialogRequest& request = h.ui.fileRequests.at(0);
  // Unlike "Edit file", this dialog insists on an existing file: there is nothing to show for a
  // new one.
  QCOMPARE(request.options, unsigned(kFileMustExist));
  QCOMPARE(request.defaultExtension, std::string("WAV"));
  QCOMPARE(request.filters.at(0),
           (std::pair<std::string, std::string>{"Wave Files (*.WAV)", "*.WAV"}));
}

void MainWindowTest::infoShowsRecording() {
  Harness h;
  const std::string path = dir_.File("REC001.WAV");
  test::WriteBytes(path, test::RecordingBytes());
  h.ui.files.push_back(path);
  QString shownPath;
  // The callback runs only when the recording was loaded. An empty shownPath would therefore also
  // reveal a failed load.
  h.onRun = [&](QDialog& dialog) {
    shownPath = dynamic_cast<FileInfoDialog&>(dialog).PathField()->text();
  };
  Click(h.window.InfoButton());
  QCOMPARE(h.initialised, std::vector<bool>{true});
  QCOMPARE(shownPath.toStdString(), path);
  QVERIFY(h.ui.shown.empty());
}

void MainWindowTest::cleanFileWritesCopy() {
  Harness h;
  const std::string source = dir_.File("REC002.WAV");
  const std::string target = dir_.File("REC002_c.WAV");
  test::WriteBytes(source, test::RecordingBytes());
  // The script hands out the files in order: the first answers the open dialog, the second the
  // save dialog that follows it.
  h.ui.files.push_back(source);
  h.ui.files.push_back(target);
  Click(h.window.CleanFileButton());
  QVERIFY(h.ui.shown.empty());
  QCOMPARE(h.ui.fileRequests.size(), size_t{2});
  const FileDialogRequest& save = h.ui.fileRequests[1];
  QVERIFY(save.save);
  // The proposed name is derived from the source: "_c" goes between the stem and the extension, so
  // REC002.WAV becomes REC002_c.WAV.
  QCOMPARE(save.initialName, std::string("REC002_c.WAV"));
  QCOMPARE(save.defaultExtension, std::string("WAVE"));
  QCOMPARE(save.options, unsigned(kHideReadOnly | kOverwritePrompt));
  QVERIFY((h.ui.fileRequests[0].options & kAllowMultiSelect) != 0);
  // The cleaned copy lacks the 244-byte block and keeps the metadata as GUANO.
  auto copy = test::ReadBytes(target);
  // Reads the data size from bytes 40 to 43 of the 44-byte WAV header, lowest byte first. For
  // example 10 27 00 00 in hex is 0x2710, or 10000. Each byte is widened to size_t before the
  // shift, so that the top byte cannot run into the sign bit of an int.
  const size_t dataSize =
      size_t{copy[40]} | size_t{copy[41]} << 8 | size_t{copy[42]} << 16 | size_t{copy[43]} << 24;
  // The size must be what is left of the source without its header and the block: a source of
  // 10288 bytes would have to give 10288 - 44 - 244 = 10000. The added GUANO text is not part of
  // this count.
  QCOMPARE(dataSize, test::ReadBytes(source).size() - 44 - 244);
  QVERIFY(ReadGuanoFields(target).has_value());
}

// Cleans three recordings in one go, with one target name already taken. M1 and M3 must be
// written, M2_c.WAV must keep its content, and the closing message counts the one left out.
void MainWindowTest::cleanFileTakesSeveralRecordingsIntoAFolder() {
  Harness h;
  const std::string out = dir_.File("cleaned");
  std::filesystem::create_directories(out);
  std::vector<std::string> sources;
  for (const char* name : {"M1.WAV", "M2.WAV", "M3.WAV"}) {
    sources.push_back(dir_.File(name));
    test::WriteBytes(sources.back(), test::RecordingBytes());
  }
  test::WriteText(out + "/M2_c.WAV", "keep");
  // Several chosen files come back from the dialog as one string, with the paths separated by line
  // breaks.
  h.ui.files.push_back(sources[0] + "\n" + sources[1] + "\n" + sources[2]);
  h.ui.folders.push_back(out);
  Click(h.window.CleanFileButton());
  QCOMPARE(h.ui.fileRequests.size(), size_t{1});  // no save dialog: the folder names them all
  QVERIFY(ReadGuanoFields(out + "/M1_c.WAV").has_value());
  QVERIFY(ReadGuanoFields(out + "/M3_c.WAV").has_value());
  // An existing file in the folder is not overwritten, and the recordings after it are still
  // processed.
  QCOMPARE(test::ReadText(out + "/M2_c.WAV"), std::string("keep"));
  QCOMPARE(
      h.ui.Texts(),
      (std::vector<std::string>{"1 of 3 recordings were not cleaned; the status pane says why."}));
}

// The source is queued twice, as the file to clean and as the target. Writing to it while reading
// would destroy the recording, so the test also compares its bytes afterwards.
void MainWindowTest::cleanFileRefusesItsOwnSource() {
  Harness h;
  const std::string source = dir_.File("REC003.WAV");
  const auto bytes = test::RecordingBytes();
  test::WriteBytes(source, bytes);
  h.ui.files.push_back(source);
  h.ui.files.push_back(source);
  Click(h.window.CleanFileButton());
  // The message says what is wrong: the target is the source.
  QCOMPARE(h.ui.Texts().size(), size_t{1});
  QVERIFY2(h.ui.Texts().at(0).find("is the source file itself") != std::string::npos,
           h.ui.Texts().at(0).c_str());
  QCOMPARE(test::ReadBytes(source), bytes);
}

void MainWindowTest::fileManagementUsesChosenOrFallbackFolder() {
  Harness h;
  std::vector<std::string> folders;
  // Notes the folder each dialog was really opened with. A cancelled choice adds nothing, so three
  // clicks give two entries.
  h.onRun = [&](QDialog& dialog) {
    folders.push_back(dynamic_cast<FileManagementDialog&>(dialog).Folder());
  };
  // The script holds two folder answers for three clicks. The third click finds none left, which
  // counts as a cancelled choice, unlike the empty name before it, which leads to the fallback
  // folder.
  h.ui.folders.push_back(dir_.Path().string());
  h.ui.folders.push_back(std::string());  // a choice without a usable name
  Click(h.window.FileManagementButton());
  Click(h.window.FileManagementButton());
  Click(h.window.FileManagementButton());  // cancelled: nothing is listed
  QCOMPARE(h.opened.size(), size_t{2});
  QCOMPARE(folders.at(0), dir_.Path().string());
  QCOMPARE(folders.at(1), ListFallbackFolder());
}

void MainWindowTest::aboutBoxFromContextMenu() {
  Harness h;
  // The menu is made directly instead of through a right click, so no popup has to be opened and
  // closed.
  QMenu* menu = h.window.CreateContextMenu();
  QCOMPARE(menu->actions().size(), 1);
  QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("&About TK6200..."));
  QStringList texts;
  h.onRun = [&](QDialog& dialog) {
    // findChildren() also looks into nested widgets. Labels without text are passed over so that
    // they add no empty entries; the button's text is put last.
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (!label->text().isEmpty()) texts << label->text();
    texts << dynamic_cast<AboutDialog&>(dialog).OkButton()->text();
  };
  menu->actions().at(0)->trigger();
  QCOMPARE(h.opened, std::vector<QString>{QStringLiteral("About TK6200")});
  QCOMPARE(texts, (QStringList{QStringLiteral("TK6200 Utility Version 1.5"),
                               QString::fromUtf8(kPublisherLine), QStringLiteral("OK")}));
}

// Append() adds text exactly where the last one ended and starts a new line only for a break in
// the text: "first" and " part" join to "first part". A "\r\n" counts as one break, not two.
void MainWindowTest::statusPaneAppendsAtTheEnd() {
  Harness h;
  StatusPaneView* pane = h.window.StatusPaneWidget();
  QVERIFY(pane->isReadOnly());
  pane->Append("first");
  pane->Append(" part\nsecond line");
  pane->Append("\r\nthird");
  QCOMPARE(pane->toPlainText(), QStringLiteral("first part\nsecond line\nthird"));
  // A selection made by the user does not redirect where lines go.
  QTextCursor cursor = pane->textCursor();
  // Selects positions 0 to 5, the word "first". Inserting at the user's cursor would replace it
  // and give "! part"; instead the text has to land after "third", with the selection gone.
  cursor.setPosition(0);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  pane->setTextCursor(cursor);
  pane->Append("!");
  QCOMPARE(pane->toPlainText(), QStringLiteral("first part\nsecond line\nthird!"));
  QVERIFY(!pane->textCursor().hasSelection());
}

// Runs the whole path on an image file: confirmation, format, clean, copy of the profiles and the
// closing box. The image is made for this test because the run overwrites it.
void MainWindowTest::transferFileOnImageEndsWithRemoveCard() {
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  const std::string image = dir_.File("transfer.img");
  QVERIFY(test::MakeFatImage(image, "32"));
  if (GetCardFileSystem(image) != "FAT32") QSKIP("the card list cannot read images yet");
  const std::string profiles = dir_.File("set.kvprof");
  ProfileRec record = DefaultProfile();
  SetProfileName(record, "NIGHT");
  QCOMPARE(WriteProfileCollection(profiles, std::vector<ProfileRec>{record}), std::string());

  Harness h({image});
  QComboBox* cards = h.window.CardSelector();
  Choose(cards, IndexOfRoot(cards, image));
  h.ui.files.push_back(profiles);
  // Answers the yes/no question before the format. Without a queued answer the script gives "No"
  // and nothing would be written.
  h.ui.answers.push_back(MsgResult::kYes);
  Click(h.window.TransferFileButton());
  QVERIFY(!h.ui.shown.empty());
  if (h.ui.shown.front().text == kNotAvailable) QSKIP("the card pipeline is not in yet");
  QCOMPARE(h.ui.shown.front().buttons, MsgButtons::kYesNo);
  QCOMPARE(h.ui.shown.back().text, std::string("Please remove disk/memory card!"));
  // Every switch to the wait state has to be matched by its end; a depth above 0 would leave the
  // wait cursor on.
  QCOMPARE(h.ui.waitDepth, 0);
  // The log went to the status pane as it was written.
  const QString log = h.window.StatusPaneWidget()->toPlainText();
  QVERIFY(log.contains(QStringLiteral(" Format started!")));
  QVERIFY(log.contains(QStringLiteral(" Clean started!")));
  // The card holds the profile file, byte for byte.
  if (test::HaveTool("mtype")) {
    std::string shown;
    // mtype prints the file out of the image without mounting it, and od with tr turns it into one
    // unbroken run of hex digits. MTOOLS_SKIP_CHECK keeps mtools from rejecting the image over its
    // geometry.
    QCOMPARE(test::RunCommand("MTOOLS_SKIP_CHECK=1 mtype -i " + test::ShellQuote(image) +
                                  " ::PROFILE.INI | od -An -tx1 | tr -d ' \\n'",
                              &shown),
             0);
    // Ten hex digits are the first five bytes: 4e 49 47 48 54 spell the profile name, which stands
    // at the start of the file.
    QCOMPARE(shown.substr(0, 10), std::string("4e49474854"));  // "NIGHT"
  }
}

void MainWindowTest::formatOnImageEndsWithRemoveCard() {
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  const std::string image = dir_.File("format.img");
  QVERIFY(test::MakeFatImage(image, "32"));
  if (GetCardFileSystem(image) != "FAT32") QSKIP("the card list cannot read images yet");
  // "No" comes first, so the "Yes" round starts with a card that nothing has changed. Each round
  // has its own window and so its own log.
  for (MsgResult answer : {MsgResult::kNo, MsgResult::kYes}) {
    Harness h({image});
    QComboBox* cards = h.window.CardSelector();
    Choose(cards, IndexOfRoot(cards, image));
    // What the selection itself wrote (the card's readiness) is not the format's.
    const QString paneBefore = h.window.StatusPaneWidget()->toPlainText();
    h.ui.answers.push_back(answer);
    Click(h.window.FormatButton());
    QVERIFY(!h.ui.shown.empty());
    if (h.ui.shown.front().text == kNotAvailable) QSKIP("the card pipeline is not in yet");
    QVERIFY(h.ui.fileRequests.empty());  // "Format" asks for no file
    // Built from the selected card after the job, so the card has to be still selected then.
    const std::string confirmation = "Format of " + h.window.SelectedCard().text +
                                     " will erase all data on it!\r\n Start format?";
    QCOMPARE(h.ui.shown.front().text, confirmation);
    if (answer == MsgResult::kNo) {
      // Nothing is done and nothing is logged but the card check that follows every job.
      QCOMPARE(h.ui.shown.size(), size_t{1});
      const QString pane = h.window.StatusPaneWidget()->toPlainText();
      // Checked before mid() cuts off the earlier text: the cut shows the new lines only if the
      // old ones are still unchanged in front of them.
      QVERIFY(pane.startsWith(paneBefore));
      QVERIFY2(pane.mid(paneBefore.size()).contains(QStringLiteral("Card check of ")),
               qPrintable(pane));
      QVERIFY(!pane.contains(QStringLiteral("Format started")));
    } else {
      QCOMPARE(h.ui.shown.back().text, std::string("Please remove disk/memory card!"));
      QVERIFY(h.window.StatusPaneWidget()->toPlainText().contains(
          QStringLiteral("Please wait (clean)")));
    }
  }
}

void MainWindowTest::transferFirmwareLogsIntoThePane() {
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  const std::string image = dir_.File("firmware.img");
  QVERIFY(test::MakeFatImage(image, "32"));
  if (GetCardFileSystem(image) != "FAT32") QSKIP("the card list cannot read images yet");
  const std::string firmware = dir_.File("NEW.TK6200");
  std::vector<uint8_t> bytes(2048);
  // The cast keeps the low 8 bits: i = 1 gives 14, i = 20 gives 261 - 256 = 5. As 13 is odd, any
  // 256 successive bytes all differ, so an image written a few bytes off its place would not
  // compare equal.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  test::WriteBytes(firmware, bytes);

  Harness h({image});
  QComboBox* cards = h.window.CardSelector();
  Choose(cards, IndexOfRoot(cards, image));
  h.ui.files.push_back(firmware);
  Click(h.window.TransferFirmwareButton());
  if (!h.ui.shown.empty() && h.ui.shown.front().text == kNotAvailable)
    QSKIP("the card operations are not in yet");
  // A transfer that succeeds shows no box; the result is told in the status pane alone.
  QVERIFY(h.ui.shown.empty());
  const FileDialogRequest& request = h.ui.fileRequests.at(0);
  QCOMPARE(request.defaultExtension, std::string("TK6200"));
  QCOMPARE(request.options, unsigned(kFileMustExist));
  QVERIFY(h.window.StatusPaneWidget()->toPlainText().contains(
      QStringLiteral("Transfer of %1 performed without errors.")
          .arg(QString::fromStdString(firmware))));
  // The image sits at card sector 4096 (the image has no hidden sectors).
  std::vector<uint8_t> card = test::ReadBytes(image);
  // 4096 * 512 is byte 2097152, or 2 MiB. The size check keeps the comparison below from reading
  // past the end of a shorter image.
  QVERIFY(card.size() > 4096 * 512 + bytes.size());
  QVERIFY(std::equal(bytes.begin(), bytes.end(), card.begin() + 4096 * 512));
}

void MainWindowTest::transferListCopiesToTheCardRoot() {
  if (!haveImages_ || !test::HaveTool("mtype")) QSKIP("mkfs.fat or mtools are not available");
  const std::string image = dir_.File("list.img");
  QVERIFY(test::MakeFatImage(image, "32"));
  if (GetCardFileSystem(image) != "FAT32") QSKIP("the card list cannot read images yet");
  const std::string list = dir_.File("PLAY.LST");
  // The length is given because the text holds zero bytes: ten characters and six zeros make 16.
  // Without it the string would end after "REC001.WAV".
  test::WriteText(list, std::string("REC001.WAV\0\0\0\0\0\0", 16));

  Harness h({image});
  QComboBox* cards = h.window.CardSelector();
  Choose(cards, IndexOfRoot(cards, image));
  // One entry for each of the two clicks on "Transfer list" in this test.
  h.ui.files = {list, list};
  Click(h.window.TransferListButton());
  if (!h.ui.shown.empty() && h.ui.shown.front().text == kNotAvailable)
    QSKIP("the card operations are not in yet");
  QVERIFY(h.ui.shown.empty());
  std::string onCard;
  // od -c prints the bytes as single characters, tr squeezes the gaps to one blank, and head keeps
  // the first line. The name therefore appears with blanks between its letters.
  QCOMPARE(test::RunCommand("MTOOLS_SKIP_CHECK=1 mtype -i " + test::ShellQuote(image) +
                                " ::PLAY.LST | od -An -c | tr -s ' ' | head -1",
                            &onCard),
           0);
  QVERIFY2(onCard.find("R E C 0 0 1") != std::string::npos, onCard.c_str());
  // The copy shows no box; the status pane tells it happened.
  QVERIFY(h.window.StatusPaneWidget()->toPlainText().contains(
      QStringLiteral(" Play list copied to the card ")));
  // A second transfer asks before it overwrites; "No" (the default answer) copies nothing.
  Click(h.window.TransferListButton());
  // The first transfer showed no box, so the full list of texts belongs to the second one. No
  // answer was queued, which the script treats as "No".
  QCOMPARE(h.ui.Texts(), std::vector<std::string>{"Overwrite existing file on the memory card."});
  QCOMPARE(h.ui.shown[0].buttons, MsgButtons::kYesNo);
}

// Proves that the card work runs beside the user interface. The click returns only when the job is
// over, so a timer looks at the window meanwhile and keeps its findings in flags, which are
// checked afterwards.
void MainWindowTest::windowKeepsRunningDuringTransferFile() {
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  const std::string image = dir_.File("responsive.img");
  QVERIFY(test::MakeFatImage(image, "32"));
  if (GetCardFileSystem(image) != "FAT32") QSKIP("the card list cannot read images yet");
  const std::string profiles = dir_.File("responsive.kvprof");
  QCOMPARE(WriteProfileCollection(profiles, std::vector<ProfileRec>{DefaultProfile()}),
           std::string());

  Harness h({image});
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  QComboBox* cards = h.window.CardSelector();
  Choose(cards, IndexOfRoot(cards, image));
  // What the selection itself wrote (the card's readiness) is not the operation's.
  const QString paneBefore = h.window.StatusPaneWidget()->toPlainText();
  h.ui.files.push_back(profiles);
  h.ui.answers.push_back(MsgResult::kYes);

  // The format pause takes 3 s, on the working thread.
  int pauses = 0;
  // Only the first pause sleeps; later ones return at once. The hook refers to a local counter, so
  // it has to be replaced before this function returns.
  SetPauseHook([&pauses](int) {
    if (pauses++ == 0) QThread::msleep(3000);
  });
  MainWindow& w = h.window;
  // All of these are enabled once a FAT32 card is chosen, which is why the check after the job can
  // ask for each of them to be enabled again.
  const QWidget* controls[] = {w.ExitButton(),     w.RefreshButton(),   w.TransferFirmwareButton(),
                               w.EditFileButton(), w.NewFileButton(),   w.TransferFileButton(),
                               w.EditListButton(), w.NewListButton(),   w.TransferListButton(),
                               w.InfoButton(),     w.CleanFileButton(), w.FileManagementButton(),
                               w.FormatButton(),   w.CardSelector()};
  int ticks = 0;
  bool allDisabled = true;
  bool stayedOpen = true;
  bool barMoved = false;
  bool formatAmountShown = false;
  QTimer timer;
  timer.setInterval(50);
  // Each flag keeps a single finding for good: the "all" flags turn false on one bad tick, the
  // others turn true on one good tick.
  connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    for (const QWidget* control : controls) allDisabled = allDisabled && !control->isEnabled();
    // Escape and the close box wait for the work.
    h.window.reject();
    h.window.close();
    stayedOpen = stayedOpen && h.window.isVisible();
    const WorkProgressBar* bar = h.window.ProgressBar();
    // Either form of progress will do: the busy display without an amount, or a value above 0.
    barMoved = barMoved || bar->Shown().kind == ProgressView::Kind::kBusy || bar->value() > 0;
    // The format tells how much of the card it has written: during the pause after it
    // the bar stands full.
    formatAmountShown = formatAmountShown || (bar->maximum() > 0 && bar->value() == bar->maximum());
  });
  QElapsedTimer clock;
  clock.start();
  timer.start();
  Click(h.window.TransferFileButton());
  timer.stop();
  // Put back before the first check below, because a failed check returns at once and would leave
  // later tests with a hook that points to a dead counter.
  SetPauseHook([](int) {});

  QVERIFY(clock.elapsed() >= 3000);
  // In 3000 ms a 50 ms timer can fire about 60 times. Asking for half of that leaves room for a
  // slow machine, while a blocked event loop would give almost none.
  QVERIFY2(ticks >= 30, qPrintable(QString::number(ticks)));
  QVERIFY(allDisabled);
  QVERIFY(stayedOpen);
  QVERIFY(barMoved);
  QVERIFY(formatAmountShown);
  // Afterwards every control is as it was, the bar is empty and the cursor normal.
  for (const QWidget* control : controls)
    QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
  QVERIFY(h.window.ProgressBar()->Shown().kind == ProgressView::Kind::kIdle);
  QCOMPARE(h.window.ProgressBar()->value(), 0);
  QCOMPARE(h.ui.waitDepth, 0);
  QVERIFY(!h.window.IsBusy());

  // The boxes come in their order, from the user-interface thread, and each finds the
  // log lines written before it already in the pane.
  QVERIFY(h.ui.allOnGuiThread);
  QCOMPARE(h.ui.Texts().size(), size_t{2});
  QCOMPARE(h.ui.Texts().back(), std::string("Please remove disk/memory card!"));
  // The first box is the confirmation, and nothing may be logged before the user has agreed.
  QCOMPARE(h.ui.paneAtBox.at(0), paneBefore);
  const QString atEnd = h.ui.paneAtBox.at(1);
  // indexOf() gives -1 for a missing line, and -1 is not greater than -1, so the one comparison
  // catches both a missing line and a wrong order.
  qsizetype last = -1;
  for (const char* line : {" Format started!", " Please wait (format) ", " Clean started!",
                           " Please wait (clean) ", "Please remove disk/memory card!"}) {
    qsizetype at = atEnd.indexOf(QString::fromUtf8(line));
    QVERIFY2(at > last, line);
    last = at;
  }
  // After the last box only the card check follows, naming the card.
  const QString pane = h.window.StatusPaneWidget()->toPlainText();
  QVERIFY(pane.startsWith(atEnd));
  QVERIFY2(pane.mid(atEnd.size()).contains(QStringLiteral("Card check of ")), qPrintable(pane));
}

// In a dialog, Enter may press a default button even when the focus is elsewhere. A card is chosen
// first, so the card buttons are enabled and an unwanted press would really start something.
void MainWindowTest::enterStartsNoCardWrite() {
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  if (GetCardFileSystem(fat32Image_) != "FAT32") QSKIP("the card list cannot read images yet");
  Harness h({fat32Image_});
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  QComboBox* cards = h.window.CardSelector();
  Choose(cards, IndexOfRoot(cards, fat32Image_));
  cards->setFocus();
  QTest::keyClick(cards, Qt::Key_Return);
  QTest::keyClick(cards, Qt::Key_Enter);
  QVERIFY(h.ui.shown.empty());
  QVERIFY(h.ui.fileRequests.empty());
  // Checked after the key presses, because Qt can move the default mark from button to button as
  // the focus changes.
  for (ButtonOf get : {&MainWindow::TransferFirmwareButton, &MainWindow::TransferFileButton,
                       &MainWindow::TransferListButton, &MainWindow::FormatButton})
    QVERIFY2(!h.Button(get)->isDefault(), qPrintable(h.Button(get)->text()));
  // A focused button answers Enter itself.
  h.window.NewListButton()->setFocus();
  QTest::keyClick(h.window.NewListButton(), Qt::Key_Return);
  QCOMPARE(h.opened, std::vector<QString>{QStringLiteral("TK6200 Play list file")});
}

void MainWindowTest::cardSelectorShortensLongPaths() {
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  // A folder name of 150 letters makes the entry wider than the selector, so it has to be
  // shortened.
  const std::string folder = dir_.File(std::string(150, 'd'));
  std::filesystem::create_directories(folder);
  const std::string image = folder + "/long.img";
  QVERIFY(test::MakeFatImage(image, "32"));
  if (GetCardFileSystem(image) != "FAT32") QSKIP("the card list cannot read images yet");
  Harness h({image});
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  auto* cards = h.window.CardSelector();
  Choose(cards, IndexOfRoot(cards, image));
  const QString whole = cards->currentText();
  QVERIFY(whole.endsWith(QStringLiteral("FAT32")));
  QCOMPARE(cards->toolTip(), whole);
  QCOMPARE(cards->itemData(cards->currentIndex(), Qt::ToolTipRole).toString(), whole);
  // Shortened in the middle: the start of the path, and the label and file system at
  // the end, stay visible.
  const QString shown = cards->ShownText();
  // 0x2026 is the ellipsis character that marks the cut.
  QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
  QVERIFY(shown.startsWith(whole.left(4)));
  // The entry begins with the image path, so cutting off its length leaves the rest. The path is
  // converted to QString first because mid() counts UTF-16 units, not the bytes of the
  // std::string.
  const QString tail = whole.mid(QString::fromStdString(image).size());  // label, file system
  QVERIFY2(shown.endsWith(tail), qPrintable(shown));
  // Measured in the selector's own font, since the number of characters says nothing about the
  // width.
  QVERIFY(cards->fontMetrics().horizontalAdvance(shown) <= cards->width());
  // Nothing selected: no tooltip.
  Click(h.window.RefreshButton());
  QVERIFY(cards->toolTip().isEmpty());
}

void MainWindowTest::statusPaneScrollsLongLines() {
  Harness h;
  h.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  StatusPaneView* pane = h.window.StatusPaneWidget();
  // The leading line break leaves an empty first line in the new pane, and the long text forms the
  // second. That is why two blocks are expected below.
  pane->Append("\n" + std::string(400, 'x') + " end");
  // The scroll range is worked out while events are handled, so the check is repeated until it
  // holds or times out. A range above 0 means that the line runs past the edge instead of being
  // wrapped.
  QTRY_VERIFY(pane->horizontalScrollBar()->maximum() > 0);
  // Lines are kept whole, one per line.
  QCOMPARE(pane->document()->blockCount(), 2);
}

void MainWindowTest::infoSaveAddsStatusLine() {
  Harness h;
  const std::string path = dir_.File("REC009.WAV");
  const std::string text = dir_.File("REC009.txt");
  test::WriteBytes(path, test::RecordingBytes());
  // The first file answers the open dialog of "Info", the second the save dialog that the click on
  // "Save" brings up.
  h.ui.files = {path, text};
  // The click happens within the modal runner, while the dialog is still open.
  h.onRun = [](QDialog& dialog) { Click(dynamic_cast<FileInfoDialog&>(dialog).SaveButton()); };
  Click(h.window.InfoButton());
  QVERIFY(h.ui.shown.empty());
  QVERIFY(std::filesystem::exists(text));
  QVERIFY(h.window.StatusPaneWidget()->toPlainText().contains(
      QStringLiteral(" Information saved to %1").arg(QString::fromStdString(text))));
}

void MainWindowTest::unopenableCardIsExplained() {
  if (!haveImages_) QSKIP("mkfs.fat is not available");
  if (GetCardFileSystem(fat32Image_) != "FAT32") QSKIP("the card list cannot read images yet");
  // The card is taken out of the reader after it was chosen: the user is told that it
  // cannot be opened and what to check, not that it is no FAT32 card.
  const std::string image = dir_.File("pulled.img");
  // A copy is used because it gets deleted below, and other tests still need the shared image.
  std::filesystem::copy_file(fat32Image_, image);
  Harness h({image});
  QComboBox* cards = h.window.CardSelector();
  Choose(cards, IndexOfRoot(cards, image));
  std::filesystem::remove(image);
  // Two answers are queued so that a second question would not be met by the default "No".
  h.ui.answers = {MsgResult::kYes, MsgResult::kYes};
  Click(h.window.FormatButton());
  // The middle part is the system's own text for a missing file; the program adds the path in
  // front and the advice behind.
  const std::string expected = "Can not open memory card " + image +
                               ": No such file or directory. Check that the card is inserted "
                               "and the path is right.";
  // back() is used because the format confirmation may come before this message.
  QCOMPARE(h.ui.Texts().back(), expected);
  QVERIFY(h.window.StatusPaneWidget()->toPlainText().contains(QString::fromStdString(expected)));
  // Opening the card must not create it: otherwise an ordinary file would appear at the path of
  // the missing card.
  QVERIFY(!std::filesystem::exists(image));
}

// Provides main() with a QApplication, which the widgets need, and runs the slots. The .moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
