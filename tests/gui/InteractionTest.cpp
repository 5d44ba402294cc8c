// The Qt side of the user interaction: message boxes (caption, icon rule, buttons,
// answers), file dialogs (filters, default extension, modes, the create prompt), the
// folder picker and the wait cursor. Each modal dialog is answered by a timer.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <thread>

#include "gui/app/QtUserInteraction.h"
#include "gui/common/BackgroundTask.h"
#include "gui/common/GuiThreadInteraction.h"
#include "gui/common/ProgressRule.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;

namespace {

// Runs `answer` on the next modal dialog of type T once it is open.
template <class T>
void AnswerNext(std::function<void(T&)> answer) {
  // Call this before the statement that opens the dialog, since that statement blocks. The timer
  // then fires inside the dialog's own event loop and looks for it every 10 ms.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    // A modal dialog of another type is passed over, so an answer for a file dialog and one for a
    // message box can wait at the same time.
    if (dialog == nullptr || !dialog->isVisible()) return;
    // Stopped before the answer runs, because the answer may open another dialog whose event loop
    // would fire this timer again.
    timer->stop();
    // Deleted later, not at once: the running lambda belongs to the timer's connection and still
    // needs its captured answer.
    timer->deleteLater();
    answer(*dialog);
  });
  timer->start();
}

// Picks a file the way a user types it: the folder, then the name in the name field.
// (selectFile() leaves a name field that has the focus alone.)
void Pick(QFileDialog& dialog, const QString& path) {
  // The path is split in two: for /a/b the dialog is sent to /a and b is typed as the name.
  QFileInfo info(path);
  dialog.setDirectory(info.absolutePath());
  // The name field is found by the object name it has in Qt's own file dialog.
  if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    name->setText(info.fileName());
  // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call through
  // the base class still runs the file dialog's own checks of the name.
  static_cast<QDialog&>(dialog).accept();
}

}  // namespace

class InteractionTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void messageBoxes_data();
  void messageBoxes();
  void filtersForQt();
  void openDialogSettings();
  void saveDialogAddsDefaultSuffix();
  void createPromptAsksBeforeANewFile();
  void folderPicker();
  void waitCursor();
  void bareNameTakesTheChosenType();
  void suffixOfFilter_data();
  void suffixOfFilter();
  void openDialogThatMayCreateIsTitledOpen();
  void questionsShowThePointerDuringWork();
  void backgroundWorkKeepsTheWindowRunning();
  void questionsFromWorkAreAskedOnTheWindowThread();
  void yesNoQuestionsDefaultToNo();
  void progressRule_data();
  void progressRule();
  void progressDialogStepsAsideForQuestions();

 private:
  // One folder serves all tests of this object, so a file written by one test is still there for
  // the next; each test uses its own names.
  test::TempDir dir_;
  // Runs from init() to cleanup() around each test. It can only fire while an event loop runs,
  // which an open modal dialog provides.
  QTimer watchdog_;
};

void InteractionTest::init() {
  // A dialog that an answer failed to close would wait for ever: close it so that the
  // test fails instead of hanging.
  watchdog_.setInterval(10000);
  watchdog_.callOnTimeout([] {
    // Rejects the topmost modal dialog only. The timer repeats, so a dialog underneath gets its
    // turn 10 seconds later.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  watchdog_.start();
}

void InteractionTest::cleanup() {
  watchdog_.stop();
}

void InteractionTest::messageBoxes_data() {
  // The enumerations travel as int, which QtTest can store in a column without a registered meta
  // type; messageBoxes() converts them back.
  QTest::addColumn<int>("buttons");
  QTest::addColumn<int>("icon");
  QTest::addColumn<int>("expectedIcon");
  QTest::addColumn<int>("press");
  QTest::addColumn<int>("expectedResult");
  // With kDefault the buttons decide the icon: OK, alone or with Cancel, means a warning, while
  // the sets with Yes and No mean a question.
  QTest::newRow("OK without icon: warning")
      << int(MsgButtons::kOk) << int(MsgIcon::kDefault) << int(QMessageBox::Warning)
      << int(QMessageBox::Ok) << int(MsgResult::kOk);
  QTest::newRow("OK and Cancel without icon: warning")
      << int(MsgButtons::kOkCancel) << int(MsgIcon::kDefault) << int(QMessageBox::Warning)
      << int(QMessageBox::Cancel) << int(MsgResult::kCancel);
  QTest::newRow("Yes and No without icon: question")
      << int(MsgButtons::kYesNo) << int(MsgIcon::kDefault) << int(QMessageBox::Question)
      << int(QMessageBox::Yes) << int(MsgResult::kYes);
  QTest::newRow("Yes, No and Cancel: question")
      << int(MsgButtons::kYesNoCancel) << int(MsgIcon::kDefault) << int(QMessageBox::Question)
      << int(QMessageBox::No) << int(MsgResult::kNo);
  // An icon asked for wins over the rule: the same buttons with kDefault give a warning.
  QTest::newRow("error icon asked for")
      << int(MsgButtons::kOkCancel) << int(MsgIcon::kError) << int(QMessageBox::Critical)
      << int(QMessageBox::Ok) << int(MsgResult::kOk);
  QTest::newRow("information icon asked for")
      << int(MsgButtons::kOk) << int(MsgIcon::kInformation) << int(QMessageBox::Information)
      << int(QMessageBox::Ok) << int(MsgResult::kOk);
}

void InteractionTest::messageBoxes() {
  QFETCH(int, buttons);
  QFETCH(int, icon);
  QFETCH(int, expectedIcon);
  QFETCH(int, press);
  QFETCH(int, expectedResult);
  QtUserInteraction ui;
  QString caption, text;
  // No icon has the value -1, so a box that never appeared cannot pass the comparison below.
  int shownIcon = -1;
  QMessageBox::StandardButtons offered;
  // The box must be read while it is open, so its properties are copied out here and compared
  // after MessageBox has returned. The locals may be captured by reference because that call
  // blocks within this scope.
  AnswerNext<QMessageBox>([&](QMessageBox& box) {
    caption = box.windowTitle();
    text = box.text();
    shownIcon = box.icon();
    offered = box.standardButtons();
    box.button(QMessageBox::StandardButton(press))->click();
  });
  MsgResult result = ui.MessageBox("Memory card must have a filesystem of type FAT32!",
                                   MsgButtons(buttons), MsgIcon(icon));
  QCOMPARE(int(result), expectedResult);
  QCOMPARE(caption, QStringLiteral("test_gui_interaction"));
  // Checked against the literal as well as the function, so that a wrong value shared by the box
  // and MessageBoxCaption() is still noticed.
  QCOMPARE(caption, MessageBoxCaption());
  QCOMPARE(text, QStringLiteral("Memory card must have a filesystem of type FAT32!"));
  QCOMPARE(shownIcon, expectedIcon);
  QVERIFY(offered.testFlag(QMessageBox::StandardButton(press)));
}

void InteractionTest::filtersForQt() {
  // The filter text holds pairs of label and pattern, separated by bars and closed by two. The
  // pattern *.* has to become *, because in Qt it would leave out names without a full stop.
  QCOMPARE(QtFilters(ParseFilter("Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||")),
           (QStringList{"Profile Files (*.kvprof)", "All Files (*)"}));
  // Several patterns are separated by semicolons in the request but by spaces in Qt, and a label
  // that lacks its patterns gets them added in parentheses.
  QCOMPARE(QtFilters({{"Pictures", "*.png;*.jpg"}}), QStringList{"Pictures (*.png *.jpg)"});
}

void InteractionTest::openDialogSettings() {
  const std::string existing = dir_.File("REC001.WAV");
  // The file has to exist: in ExistingFile mode the dialog does not accept a name it cannot find,
  // and would stay open.
  test::WriteText(existing, "x");
  QtUserInteraction ui;
  FileDialogRequest request;
  request.defaultExtension = "WAV";
  request.filters = ParseFilter("Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||");
  request.options = kFileMustExist;
  QStringList filters;
  QString suffix;
  int acceptMode = -1, fileMode = -1;
  AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    suffix = dialog.defaultSuffix();
    acceptMode = dialog.acceptMode();
    fileMode = dialog.fileMode();
    Pick(dialog, QString::fromStdString(existing));
  });
  auto chosen = ui.ChooseFile(request);
  QVERIFY(chosen.has_value());
  QCOMPARE(chosen->path, existing);
  // The extension is reported without its full stop.
  QCOMPARE(chosen->extension, std::string("WAV"));
  QCOMPARE(filters, (QStringList{"Wave Files (*.WAV)", "All Files (*)"}));
  QCOMPARE(suffix, QStringLiteral("WAV"));
  QCOMPARE(acceptMode, int(QFileDialog::AcceptOpen));
  QCOMPARE(fileMode, int(QFileDialog::ExistingFile));

  // The same request again, now cancelled: the result must be empty, not the earlier choice.
  AnswerNext<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  QVERIFY(!ui.ChooseFile(request).has_value());
}

void InteractionTest::saveDialogAddsDefaultSuffix() {
  QtUserInteraction ui;
  FileDialogRequest request;
  request.save = true;
  // The full stop must not be doubled: "report" has to become "report.txt".
  request.defaultExtension = ".txt";  // given with its full stop
  request.initialName = "REC001.txt";
  request.options = kHideReadOnly | kOverwritePrompt;
  bool confirms = false;
  QString initial;
  AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
    // Qt states this option the other way round: asking before overwriting means that
    // DontConfirmOverwrite is not set.
    confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
    // The proposed name is read first, since Pick replaces it.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      initial = name->text();
    // No file report.txt exists in the folder, so no overwrite question comes up to block the
    // test.
    Pick(dialog, QString::fromStdString(dir_.File("report")));
  });
  auto chosen = ui.ChooseFile(request);
  QVERIFY(chosen.has_value());
  QCOMPARE(chosen->path, dir_.File("report.txt"));
  QCOMPARE(chosen->extension, std::string("txt"));
  QVERIFY(confirms);
  QCOMPARE(initial, QStringLiteral("REC001.txt"));
}

void InteractionTest::createPromptAsksBeforeANewFile() {
  QtUserInteraction ui;
  FileDialogRequest request;
  request.defaultExtension = "LST";
  request.options = kHideReadOnly | kCreatePrompt;
  const QString fresh = QString::fromStdString(dir_.File("new.LST"));
  int questions = 0;
  // First "No" to the question, which shows the file dialog again; then "Yes".
  std::function<void(QFileDialog&)> pick = [&](QFileDialog& dialog) {
    // Armed before Pick, because accepting the file name leads to the question. The whole course
    // is pick, No, pick again, Yes.
    AnswerNext<QMessageBox>([&](QMessageBox& box) {
      ++questions;
      QCOMPARE(box.icon(), QMessageBox::Question);
      QVERIFY(box.text().contains(QStringLiteral("new.LST")));
      box.button(questions == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
      // Only the first answer brings the file dialog back. Arming it after the second would leave
      // a timer waiting for a dialog of some later test.
      if (questions == 1) AnswerNext<QFileDialog>(pick);
    });
    Pick(dialog, fresh);
  };
  AnswerNext<QFileDialog>(pick);
  auto chosen = ui.ChooseFile(request);
  QVERIFY(chosen.has_value());
  QCOMPARE(QString::fromStdString(chosen->path), fresh);
  // Exactly two: one question for each time the name was accepted.
  QCOMPARE(questions, 2);
}

void InteractionTest::folderPicker() {
  QtUserInteraction ui;
  QString title;
  int fileMode = -1;
  AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    fileMode = dialog.fileMode();
    // Pick opens the parent folder and types the last part of the path, so the folder itself is
    // chosen and not something inside it.
    Pick(dialog, QString::fromStdString(dir_.Path().string()));
  });
  auto folder =
      ui.ChooseFolder("Please select a folder for storing copied files :", dir_.Path().string());
  QVERIFY(folder.has_value());
  QCOMPARE(*folder, dir_.Path().string());
  QCOMPARE(title, QStringLiteral("Please select a folder for storing copied files :"));
  QCOMPARE(fileMode, int(QFileDialog::Directory));
}

void InteractionTest::waitCursor() {
  QtUserInteraction ui;
  // Starts from no override cursor; one left over from an earlier test would make the checks below
  // meaningless.
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  {
    // The cursor lasts as long as this object, so the inner block ends the wait.
    WaitCursor wait(ui);
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void InteractionTest::bareNameTakesTheChosenType() {
  QtUserInteraction ui;
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = ".txt";
  request.filters = ParseFilter("Text Files (*.txt)|*.txt|Comma Separated Files (*.csv)|*.csv||");
  request.options = kHideReadOnly | kOverwritePrompt;
  AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
    // The user picks the comma-separated type in the type list, then types a bare name.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // A failure here leaves only the lambda. The dialog then stays open until the watchdog rejects
    // it, and the test fails on the missing choice.
    QVERIFY(types != nullptr);
    // One step down goes from the text type at index 0 to the comma-separated type at index 1.
    QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(types->currentIndex(), 1);
    Pick(dialog, QString::fromStdString(dir_.File("table")));
  });
  auto chosen = ui.ChooseFile(request);
  QVERIFY(chosen.has_value());
  // The chosen type wins over the request's default extension: "table" becomes table.csv although
  // .txt is the default.
  QCOMPARE(QString::fromStdString(chosen->path), QString::fromStdString(dir_.File("table.csv")));
  QCOMPARE(chosen->extension, std::string("csv"));
}

void InteractionTest::suffixOfFilter_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("suffix");
  QTest::newRow("one pattern") << "Comma Separated Files (*.csv)"
                               << "csv";
  // The first pattern counts and keeps its case.
  QTest::newRow("first of several") << "Wave Files (*.WAV *.wav)"
                                    << "WAV";
  // A pattern for every file names no type, so the suffix is empty.
  QTest::newRow("every file") << "All Files (*)"
                              << "";
  QTest::newRow("no pattern") << "Anything"
                              << "";
}

void InteractionTest::suffixOfFilter() {
  QFETCH(QString, filter);
  QFETCH(QString, suffix);
  QCOMPARE(SuffixOfFilter(filter), suffix);
}

void InteractionTest::openDialogThatMayCreateIsTitledOpen() {
  QtUserInteraction ui;
  FileDialogRequest request;
  request.defaultExtension = "kvprof";
  request.filters = ParseFilter("Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||");
  // kCreatePrompt lets the user name a new file, yet the request does not set save, so the dialog
  // must still present itself as one for opening.
  request.options = kHideReadOnly | kCreatePrompt;
  QString title;
  int acceptMode = -1;
  AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    acceptMode = dialog.acceptMode();
    dialog.reject();
  });
  QVERIFY(!ui.ChooseFile(request).has_value());
  QCOMPARE(title, QStringLiteral("Open"));
  QCOMPARE(acceptMode, int(QFileDialog::AcceptOpen));
}

void InteractionTest::questionsShowThePointerDuringWork() {
  QtUserInteraction ui;
  // The wait cursor is set before the question and outlives it, which is what makes the arrow
  // inside the box worth testing.
  WaitCursor wait(ui);
  int shape = -1;
  AnswerNext<QMessageBox>([&](QMessageBox& box) {
    // Read while the box is open; afterwards the arrow is gone again.
    shape = QGuiApplication::overrideCursor()->shape();
    box.button(QMessageBox::Ok)->click();
  });
  ui.MessageBox("Please remove disk/memory card!");
  QCOMPARE(shape, int(Qt::ArrowCursor));
  // The wait cursor must be back once the box has closed, since the work is still going on.
  QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

void InteractionTest::backgroundWorkKeepsTheWindowRunning() {
  QDialog window;
  auto* go = new QPushButton(QStringLiteral("Go"), &window);
  auto* off = new QPushButton(QStringLiteral("Off"), &window);
  // Disabled beforehand, so that simply enabling every control after the work would be caught at
  // the end.
  off->setEnabled(false);
  int ticks = 0;
  bool waitedDuring = true;
  QTimer timer;
  timer.setInterval(20);
  // These ticks come only if the window thread keeps handling events while the work sleeps. Each
  // one also notes whether the Go button was locked; a single tick with it enabled makes
  // waitedDuring false for good.
  connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    waitedDuring = waitedDuring && !go->isEnabled();
  });
  timer.start();
  std::thread::id worker;
  RunWithProgressDialog(
      &window, QStringLiteral("Working"),
      [&worker] {
        worker = std::this_thread::get_id();
        // At 20 ms a tick, 600 ms leave room for about 30. The test asks for just 3, so a slow
        // machine does not fail it.
        QThread::msleep(600);
      },
      [] {
        return std::optional<WorkAmount>(WorkAmount{1, 2});
      });
  // Stopped before the controls are looked at again, so that no later tick finds the button
  // enabled and spoils the flag.
  timer.stop();
  // The work must have run on a thread of its own, not on the one that called
  // RunWithProgressDialog.
  QVERIFY(worker != std::this_thread::get_id());
  QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
  QVERIFY(waitedDuring);
  // Afterwards each control is as it was.
  QVERIFY(go->isEnabled());
  QVERIFY(!off->isEnabled());

  // A failure of the work reaches the caller.
  bool thrown = false;
  try {
    // The exception is thrown on the worker thread and has to arrive here, on the thread that
    // waits.
    RunInBackground([] { throw std::runtime_error("disk gone"); });
  } catch (const std::runtime_error&) {
    thrown = true;
  }
  QVERIFY(thrown);
}

void InteractionTest::questionsFromWorkAreAskedOnTheWindowThread() {
  // The script records the thread of each question; the work waits for the answers.
  struct ThreadCheckingUi : test::ScriptedInteraction {
    bool onWindowThread = true;
    MsgResult MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override {
      // Joined with the earlier value, so one question on the wrong thread is enough to fail the
      // test.
      onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
      return ScriptedInteraction::MessageBox(text, buttons, icon);
    }
  } script;
  script.answers = {MsgResult::kYes, MsgResult::kNo};
  // Made on the window thread and therefore belongs to it, which ties the questions to that
  // thread.
  QObject context;
  GuiThreadInteraction ui(script, &context);
  std::vector<MsgResult> answers;
  // The worker fills answers through a reference. Reading it below needs no lock, because
  // RunInBackground returns only when the work has ended.
  RunInBackground([&] {
    answers.push_back(ui.MessageBox("first?", MsgButtons::kYesNo));
    answers.push_back(ui.MessageBox("second?", MsgButtons::kYesNo));
    ui.ReportProgress(3, 4);
  });
  QVERIFY(script.onWindowThread);
  QCOMPARE(script.Texts(), (std::vector<std::string>{"first?", "second?"}));
  QCOMPARE(answers, (std::vector<MsgResult>{MsgResult::kYes, MsgResult::kNo}));
  // The last report, 3 of 4, can still be read after the work has finished.
  QCOMPARE(ui.CurrentProgress().done, uint64_t{3});
  QCOMPARE(ui.CurrentProgress().total, uint64_t{4});
  // A stop asked for is seen by the work at its next report.
  ui.RequestStop();
  // A false result is the signal to stop; the work has to look at what ReportProgress returns to
  // notice it.
  QVERIFY(!ui.ReportProgress(4, 4));
}

void InteractionTest::yesNoQuestionsDefaultToNo() {
  // Every yes-or-no question erases or replaces something: Enter must answer No.
  QtUserInteraction ui;
  bool noIsDefault = false;
  AnswerNext<QMessageBox>([&](QMessageBox& box) {
    // Both the default button and the answer are checked: the result alone could be No for another
    // reason, such as a closed box.
    noIsDefault = box.defaultButton() == box.button(QMessageBox::No);
    // The key goes to the box, not to a button, so it takes the path by which a dialog presses its
    // default button.
    QTest::keyClick(&box, Qt::Key_Return);
  });
  QCOMPARE(ui.MessageBox("Format of E: will erase all data on it!\r\n Start format?",
                         MsgButtons::kYesNo),
           MsgResult::kNo);
  QVERIFY(noIsDefault);
}

void InteractionTest::progressRule_data() {
  QTest::addColumn<qint64>("elapsed");
  QTest::addColumn<bool>("asking");
  QTest::addColumn<qint64>("done");
  QTest::addColumn<qint64>("total");  // -1: the work tells no amount
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("perMille");
  using Kind = ProgressView::Kind;
  // One below the limit; the next row, at 1000, is the first to show something.
  QTest::newRow("short work shows nothing")
      << qint64(999) << false << qint64(5) << qint64(10) << int(Kind::kIdle) << 0;
  // The share is given in thousandths: 5 of 10 is 500.
  QTest::newRow("known amount: a bar")
      << qint64(1000) << false << qint64(5) << qint64(10) << int(Kind::kBar) << 500;
  QTest::newRow("amount not told: busy")
      << qint64(5000) << false << qint64(0) << qint64(-1) << int(Kind::kBusy) << 0;
  // With a total of 0 no share can be worked out, so the amount is treated as unknown even though
  // it was told.
  QTest::newRow("nothing counted yet: busy, never full")
      << qint64(5000) << false << qint64(0) << qint64(0) << int(Kind::kBusy) << 0;
  // An open question comes before everything else: the time is long past and the amount is full,
  // yet nothing is shown.
  QTest::newRow("waiting for an answer: nothing")
      << qint64(5000) << true << qint64(10) << qint64(10) << int(Kind::kIdle) << 0;
  // 12 of 10 would be 1200; the value is held at 1000.
  QTest::newRow("more done than total: full")
      << qint64(5000) << false << qint64(12) << qint64(10) << int(Kind::kBar) << 1000;
}

void InteractionTest::progressRule() {
  QFETCH(qint64, elapsed);
  QFETCH(bool, asking);
  QFETCH(qint64, done);
  QFETCH(qint64, total);
  QFETCH(int, kind);
  QFETCH(int, perMille);
  std::optional<WorkAmount> amount;
  // A negative total leaves the amount empty, which is how work that tells none is passed on. The
  // test also keeps -1 from turning into a huge unsigned number.
  if (total >= 0) amount = WorkAmount{uint64_t(done), uint64_t(total)};
  const ProgressView view = ProgressRule().Decide(elapsed, asking, amount);
  QCOMPARE(int(view.kind), kind);
  QCOMPARE(view.perMille, perMille);
}

void InteractionTest::progressDialogStepsAsideForQuestions() {
  // Work long enough for its progress dialog to come up, then a question: the dialog
  // must be gone while the question is open (a window-modal dialog above an open
  // question locks both), and it comes back afterwards.
  QtUserInteraction target;
  QWidget owner;
  owner.show();
  // Stands between the work and the real boxes: the work asks through it, and QuestionOpen() tells
  // when a box is up.
  GuiThreadInteraction work(target, &owner);
  // The three flags start at the values that fail the test, so it cannot pass if the progress
  // dialog or the question never appears.
  bool progressShownBefore = false;
  bool progressShownDuringQuestion = true;
  bool boxOwnedByProgress = true;
  QTimer sampler;
  // The window thread is busy inside RunWithProgressDialog, so a timer has to look for the
  // progress dialog from within its event loop.
  sampler.setInterval(50);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QProgressDialog*>(widget) != nullptr && widget->isVisible() &&
          !work.QuestionOpen())
        progressShownBefore = true;
  });
  sampler.start();
  AnswerNext<QMessageBox>([&](QMessageBox& box) {
    progressShownDuringQuestion = false;
    // Looks through every top-level window at the moment the box is open, because the progress
    // dialog must be hidden, not merely lie behind it.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QProgressDialog*>(widget) != nullptr && widget->isVisible())
        progressShownDuringQuestion = true;
    // A box that belonged to the progress dialog would be hidden together with it, so it must have
    // another parent.
    boxOwnedByProgress = qobject_cast<QProgressDialog*>(box.parentWidget()) != nullptr;
    box.button(QMessageBox::Ok)->click();
  });
  // Starts as Cancel, so that the OK compared below can only come from the box.
  MsgResult answer = MsgResult::kCancel;
  RunWithProgressDialog(
      &owner, QStringLiteral("Copying 3 files"),
      [&] {
        // Longer than the 1000 at which progressRule_data expects the first bar, which leaves the
        // sampler about ten looks at the dialog before the question.
        QThread::msleep(1500);
        // Blocks the worker until the window thread has the answer, so the question falls in the
        // middle of the work.
        answer = work.MessageBox("Copy of file A FAILED!\r\nContinue copying?",
                                 MsgButtons::kOkCancel, MsgIcon::kError);
      },
      [] {
        return std::optional<WorkAmount>(WorkAmount{1, 3});
      },
      &work);
  // Stopped before the results are compared, so the flags no longer change.
  sampler.stop();
  QCOMPARE(answer, MsgResult::kOk);
  QVERIFY(progressShownBefore);
  QVERIFY(!progressShownDuringQuestion);
  QVERIFY(!boxOwnedByProgress);
  // The mark of an open question has to be cleared after the answer, or the progress dialog would
  // stay hidden for the rest of the work.
  QVERIFY(!work.QuestionOpen());
}

// Creates the QApplication that widgets need before any test runs, then calls the private slots
// one after another on a single object.
QTEST_MAIN(InteractionTest)
#include "InteractionTest.moc"
