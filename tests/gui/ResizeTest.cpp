// Every dialog resized larger and smaller than it opens: no visible control covers
// another or leaves its group box or the window, the content takes the extra room, the
// buttons keep their places relative to the edges they belong to, and the window does not
// get smaller than the size at which all of that holds.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>

#include "GuiFixtures.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/MainWindow.h"
#include "gui/app/StatusPaneView.h"
#include "gui/datafiles/CopyAndRenameDialog.h"
#include "gui/datafiles/FileInfoDialog.h"
#include "gui/datafiles/FileManagementDialog.h"
#include "gui/datafiles/OffloadDialog.h"
#include "gui/playlist/PlayListDialog.h"
#include "gui/profiles/ProfileCollectionDialog.h"
#include "gui/profiles/ProfileEditorDialog.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;

namespace {

using Dialog = QDialog;
using Finder = std::function<QWidget*(const Dialog&)>;
using Maker = std::function<std::unique_ptr<Dialog>(UserInteraction&, const std::string&)>;

// A control of a dialog, by its accessor.
template <class D>
Finder Named(QWidget* (*get)(const D&)) {
  // The cast is to a reference, so a case whose maker and finder name different dialog classes
  // throws std::bad_cast instead of handing back a wrong pointer.
  return [get](const Dialog& dialog) { return get(dynamic_cast<const D&>(dialog)); };
}

// How a dialog is expected to follow its size.
struct ResizeCase {
  // Becomes the row name in the test output.
  const char* name;
  // Gets the interaction object and the path of a recording; the interaction object has to outlive
  // the dialog that is made.
  Maker make;
  // An empty finder skips the content checks; a finder that is set but returns null fails the
  // test.
  Finder content;  // what takes the room; null where nothing does
  // The content's width is checked in either case; false only leaves its height unchecked.
  bool contentGrowsDown;
  Finder button;  // a button whose distances to the edges are checked
  // False means the button keeps its distance to the left edge, so its x must not change at all.
  bool buttonFollowsRight;
  // False means the button keeps its distance to the top edge.
  bool buttonFollowsBottom;
};

std::unique_ptr<Dialog> MakeMainWindow(UserInteraction& ui, const std::string&) {
  return std::make_unique<MainWindow>(ui, std::vector<std::string>{});
}
std::unique_ptr<Dialog> MakeAbout(UserInteraction&, const std::string&) {
  return std::make_unique<AboutDialog>();
}
std::unique_ptr<Dialog> MakeProfileEditor(UserInteraction& ui, const std::string&) {
  // Static, so that the record outlives the dialog returned from here. It is filled once and
  // shared by later calls.
  static ProfileRec record = DefaultProfile();
  return std::make_unique<ProfileEditorDialog>(ui, record);
}
std::unique_ptr<Dialog> MakeCollection(UserInteraction& ui, const std::string&) {
  return std::make_unique<ProfileCollectionDialog>(ui);
}
std::unique_ptr<Dialog> MakePlayList(UserInteraction& ui, const std::string&) {
  return std::make_unique<PlayListDialog>(ui);
}
// The only maker that uses the recording, so the file has to be written before this one is called.
std::unique_ptr<Dialog> MakeInfo(UserInteraction& ui, const std::string& recording) {
  return std::make_unique<FileInfoDialog>(recording, ui);
}
std::unique_ptr<Dialog> MakeFileManagement(UserInteraction& ui, const std::string&) {
  return std::make_unique<FileManagementDialog>("/nonexistent-folder", ui);
}
std::unique_ptr<Dialog> MakeCopyAndRename(UserInteraction& ui, const std::string&) {
  return std::make_unique<CopyAndRenameDialog>(std::vector<std::string>{}, "/tmp", ui);
}
std::unique_ptr<Dialog> MakeOffload(UserInteraction& ui, const std::string&) {
  return std::make_unique<OffloadDialog>("/tmp", ui);
}

// The table is built on the first call and kept. The data function and the test both index this
// same vector, so a row number means the same case in both.
const std::vector<ResizeCase>& Cases() {
  static const std::vector<ResizeCase> cases = {
      {"main window", MakeMainWindow,
       Named<MainWindow>([](const MainWindow& d) -> QWidget* { return d.StatusPaneWidget(); }),
       true, Named<MainWindow>([](const MainWindow& d) -> QWidget* { return d.ExitButton(); }),
       false, false},
      {"About box", MakeAbout,
       Named<AboutDialog>([](const AboutDialog& d) -> QWidget* { return d.VersionLabel(); }), false,
       Named<AboutDialog>([](const AboutDialog& d) -> QWidget* { return d.OkButton(); }), true,
       false},
      {"profile editor", MakeProfileEditor, nullptr, false,
       Named<ProfileEditorDialog>(
           [](const ProfileEditorDialog& d) -> QWidget* { return d.SaveButton(); }),
       true, true},
      {"profile file", MakeCollection,
       Named<ProfileCollectionDialog>(
           [](const ProfileCollectionDialog& d) -> QWidget* { return d.ProfileList(); }),
       true, Named<ProfileCollectionDialog>([](const ProfileCollectionDialog& d) -> QWidget* {
         return d.SaveFileButton();
       }),
       true, true},
      {"play list", MakePlayList,
       Named<PlayListDialog>([](const PlayListDialog& d) -> QWidget* { return d.FileList(); }),
       true, Named<PlayListDialog>([](const PlayListDialog& d) -> QWidget* {
         return d.SaveFileButton();
       }),
       true, true},
#ifdef TK6200_HAVE_SPECTROGRAM
      // The spectrogram below the buttons takes the room; the buttons stay above it.
      {"data file information", MakeInfo,
       [](const Dialog& d) { return d.findChild<QWidget*>(QStringLiteral("spectrogram")); }, true,
       Named<FileInfoDialog>([](const FileInfoDialog& d) -> QWidget* { return d.CloseButton(); }),
       true, false},
#else
      {"data file information", MakeInfo,
       Named<FileInfoDialog>([](const FileInfoDialog& d) -> QWidget* { return d.PathField(); }),
       false,
       Named<FileInfoDialog>([](const FileInfoDialog& d) -> QWidget* { return d.CloseButton(); }),
       true, true},
#endif
      {"file management", MakeFileManagement,
       Named<FileManagementDialog>(
           [](const FileManagementDialog& d) -> QWidget* { return d.Room(); }),
       true, Named<FileManagementDialog>([](const FileManagementDialog& d) -> QWidget* {
         return d.CloseButton();
       }),
       true, true},
      {"copy and rename", MakeCopyAndRename,
       Named<CopyAndRenameDialog>(
           [](const CopyAndRenameDialog& d) -> QWidget* { return d.DestinationField(); }),
       false, Named<CopyAndRenameDialog>([](const CopyAndRenameDialog& d) -> QWidget* {
         return d.OkButton();
       }),
       true, true},
      {"offload", MakeOffload,
       Named<OffloadDialog>([](const OffloadDialog& d) -> QWidget* { return d.ArchiveField(); }),
       false,
       Named<OffloadDialog>([](const OffloadDialog& d) -> QWidget* { return d.OffloadButton(); }),
       true, true},
  };
  return cases;
}  // namespace

// A widget with its rectangle in the dialog's coordinates at the moment of collecting. The
// rectangle does not follow later resizes, so the controls are collected anew for each check.
struct Placed {
  QWidget* widget;
  QRect rect;
  QString Name() const {
    // A widget without a text property gives an invalid variant, which turns into an empty string,
    // so a list is reported by its object name followed by ''.
    return widget->objectName() + QStringLiteral(" '") + widget->property("text").toString() +
           QStringLiteral("'");
  }
};

// Where a control of a dialog is, in the dialog's coordinates.
QRect PlaceIn(const Dialog& dialog, const QWidget* widget) {
  // mapTo needs the dialog to be an ancestor of the widget, at whatever depth.
  return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
}

// The visible controls and the group boxes of a dialog, where they are now in the
// dialog; a group box laid out by a layout holds its controls as its children.
void Collect(const Dialog& dialog, std::vector<Placed>& controls, std::vector<Placed>& groups) {
  // Direct children only: the inner parts of a compound control, such as the viewport of a list,
  // lie on top of their own parent and would count as covering it.
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Asks whether the child would show along with the dialog, so controls hidden on purpose
    // cannot cause a fault.
    if (!child->isVisibleTo(&dialog)) continue;
    if (qobject_cast<QGroupBox*>(child) == nullptr) {
      // The child's parent is the dialog, so its geometry is already in the dialog's coordinates;
      // the children of a group box further down need mapping first.
      controls.push_back({child, child->geometry()});
      continue;
    }
    // Group boxes are kept apart from the controls because a box overlaps all it frames, which the
    // test for covering would report.
    groups.push_back({child, child->geometry()});
    for (QWidget* inner : child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (inner->isVisibleTo(&dialog)) controls.push_back({inner, PlaceIn(dialog, inner)});
  }
}

// Which group box frames which control, at the size the dialog opens with.
using Framing = std::vector<std::pair<QWidget*, QWidget*>>;

// Goes by position and not by parentage, so a control that is a sibling drawn over a group box
// counts as framed too. A control only partly inside a box is not recorded. The pointers are not
// owned and hold as long as the dialog does.
Framing FramingOf(const Dialog& dialog) {
  std::vector<Placed> controls, groups;
  Collect(dialog, controls, groups);
  Framing framing;
  for (const Placed& group : groups)
    for (const Placed& control : controls)
      if (group.rect.contains(control.rect)) framing.emplace_back(group.widget, control.widget);
  return framing;
}

// Empty when the layout is sound; otherwise what is wrong.
QString LayoutFault(const Dialog& dialog, const Framing& framing) {
  std::vector<Placed> controls, groups;
  Collect(dialog, controls, groups);
  // For a dialog of 200 by 100 this spans x 0 to 199 and y 0 to 99; a control may touch the border
  // but not cross it.
  const QRect window(QPoint(0, 0), dialog.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    if (!window.contains(controls[i].rect)) return controls[i].Name() + " leaves the window";
    // Starting at i + 1 compares each pair once and no control with itself. Controls that merely
    // touch do not intersect: one at x 0 with width 10 and one at x 10 are fine.
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (controls[i].rect.intersects(controls[j].rect))
        return controls[i].Name() + " covers " + controls[j].Name();
  }
  // Uses the pairs recorded at the opening size. Working them out again here would drop a control
  // that has left its box, and the fault would go unseen.
  for (const auto& [group, control] : framing)
    if (!group->geometry().contains(PlaceIn(dialog, control)))
      return Placed{control, {}}.Name() + " leaves its group box " +
             group->property("title").toString();
  return {};
}

}  // namespace

// Qt Test runs initTestCase once, then the _data slot to build the rows, then the test slot once
// per row, each time with a new dialog.
class ResizeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void dialogsFollowTheirSize_data();
  void dialogsFollowTheirSize();

 private:
  test::TempDir dir_;
  std::string recording_;
};

// Redirects both variables before any dialog is made, so that code looking up the home or
// configuration folder through them lands in the temporary folder and not in that of the person
// running the test.
void ResizeTest::initTestCase() {
  ::setenv("HOME", dir_.File("home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir_.File("home/.config").c_str(), 1);
  recording_ = dir_.File("REC001.WAV");
  test::WriteBytes(recording_, test::RecordingBytes());
}

void ResizeTest::dialogsFollowTheirSize_data() {
  QTest::addColumn<int>("which");
  // The column carries an index, as int is a type QFETCH can read without registering anything.
  for (size_t i = 0; i < Cases().size(); ++i) QTest::newRow(Cases()[i].name) << static_cast<int>(i);
}

void ResizeTest::dialogsFollowTheirSize() {
  QFETCH(int, which);
  const ResizeCase& expected = Cases()[size_t(which)];
  // Declared before the dialog and so destroyed after it, since the dialog is given a reference to
  // it.
  test::ScriptedInteraction ui;
  auto dialog = expected.make(ui, recording_);
  dialog->show();
  // Sizes and positions are read only after the window is up, when the layout has been applied.
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  const QSize opened = dialog->size();
  // A fixed size shows up as equal minimum and maximum.
  QVERIFY2(dialog->minimumSize() != dialog->maximumSize(), "the dialog cannot be resized");
  // With a minimum above the opening size, the last step of the loop could not return to that
  // size.
  QVERIFY(dialog->minimumSize().width() <= opened.width());
  QVERIFY(dialog->minimumSize().height() <= opened.height());
  const Framing framing = FramingOf(*dialog);
  // Checked before any resize, so that a fault present from the start is not blamed on one.
  const QString atOpening = LayoutFault(*dialog, framing);
  QVERIFY2(atOpening.isEmpty(), qPrintable(atOpening));

  QWidget* content = expected.content ? expected.content(*dialog) : nullptr;
  QVERIFY(!expected.content || content != nullptr);
  const QSize contentOpened = content != nullptr ? content->size() : QSize();
  QWidget* button = expected.button(*dialog);
  QVERIFY(button != nullptr);
  // Relative to the button's parent, as in the comparison at the end of the loop; the two must
  // stay in the same coordinates.
  const QRect buttonOpened = button->geometry();

  const QSize grow(180, 140);
  // Larger first, then far below the minimum, then back, which shows that the layout returns to
  // where it started.
  for (QSize size : {opened + grow, QSize(60, 40), opened}) {
    dialog->resize(size);
    // The window system may apply a resize later, so the size is polled. expandedTo takes the
    // larger value in each direction: asking for 60x40 with a minimum of 400x300 must end at
    // 400x300.
    QTRY_COMPARE(dialog->size(), size.expandedTo(dialog->minimumSize()));
    const QString fault = LayoutFault(*dialog, framing);
    QVERIFY2(
        fault.isEmpty(),
        qPrintable(
            QStringLiteral("at %1x%2: %3").arg(dialog->width()).arg(dialog->height()).arg(fault)));
    // Taken from the size reached, not the one requested. It is negative when the dialog has
    // shrunk: 450x350 down to 400x300 gives -50 and -50.
    const QSize change = dialog->size() - opened;
    // The content is measured only at the larger size; at the minimum just the layout and the
    // button are checked.
    if (content != nullptr && size == opened + grow) {
      // All of the extra width has to go to the content: 300 wide at opening must become 480.
      QCOMPARE(content->width(), contentOpened.width() + grow.width());
      if (expected.contentGrowsDown)
        QCOMPARE(content->height(), contentOpened.height() + grow.height());
    }
    // A button at (300, 250) that follows both edges must be at (480, 390) after growing by
    // 180x140; one that follows only the right edge must be at (480, 250).
    const QPoint expectedPlace =
        buttonOpened.topLeft() + QPoint(expected.buttonFollowsRight ? change.width() : 0,
                                        expected.buttonFollowsBottom ? change.height() : 0);
    QCOMPARE(button->geometry(), QRect(expectedPlace, buttonOpened.size()));
  }
}

// Makes the application object and runs the slots. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(ResizeTest)
#include "ResizeTest.moc"
