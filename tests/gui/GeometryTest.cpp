// Every dialog built from a template reproduces it: each control's pixel rectangle is its
// template rectangle converted with the dialog font's average character width and height.
// The dialogs laid out by Qt's layouts are checked for their font only.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QTest>
#include <functional>
#include <memory>

#include "gui/app/AboutDialog.h"
#include "gui/app/MainWindow.h"
#include "gui/datafiles/CopyAndRenameDialog.h"
#include "gui/datafiles/FileInfoDialog.h"
#include "gui/datafiles/FileManagementDialog.h"
#include "gui/datafiles/OffloadDialog.h"
#include "gui/playlist/PlayListDialog.h"
#include "gui/profiles/ProfileCollectionDialog.h"
#include "gui/profiles/ProfileEditorDialog.h"
#include "support/ScriptedInteraction.h"

using namespace tk6200;
using namespace tk6200::gui;

namespace {

// MakeDialog's first dialogs are built from templates; the others from layouts.
constexpr int kTemplateDialogs = 3;
// Must match the cases of MakeDialog. Its default case answers 8 and every higher number with the
// play list, so too large a count would test that dialog twice instead of failing.
constexpr int kAllDialogs = 9;

using Factory = std::function<std::unique_ptr<controls::TemplateDialog>(UserInteraction&)>;

// The conversion written out independently of the code under test.
struct Expected {
  int averageWidth;
  int height;
  explicit Expected(const QFont& font) {
    QFontMetrics metrics(font);
    int advance = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters divided by 26 give twice the average width; adding 1 before halving rounds to
    // the nearest pixel. An advance of 312 gives 12, then 13 / 2 = 6.
    averageWidth = (advance / 26 + 1) / 2;
    height = metrics.ascent() + metrics.descent();
  }
  // Four horizontal units make one average character width: at width 6, 10 units are 15 pixels.
  int X(int units) const { return qRound(units * averageWidth / 4.0); }
  // Eight vertical units make one character height: at height 13, 14 units are 22.75, rounded to
  // 23 pixels.
  int Y(int units) const { return qRound(units * height / 8.0); }
};

}  // namespace

class GeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsSitAtTheirTemplateRects_data();
  void controlsSitAtTheirTemplateRects();
  void layoutFollowsTheFont();
  void dialogFontIsEightPoints();

 private:
  // A failed comparison in here returns from Check only, so the calling test carries on with its
  // next statement.
  void Check(controls::TemplateDialog& dialog);
};

void GeometryTest::controlsSitAtTheirTemplateRects_data() {
  QTest::addColumn<int>("which");
  const char* names[] = {"main window", "About box", "file management"};
  // The row number is also MakeDialog's case number, so the names must stand in the order of its
  // first three cases.
  for (int i = 0; i < kTemplateDialogs; ++i) QTest::newRow(names[i]) << i;
}

static std::unique_ptr<QDialog> MakeDialog(int which, UserInteraction& ui) {
  // Static, so that the record outlives this call; an editor that holds on to it by reference
  // still finds it. Every editor made here shares the one record.
  static ProfileRec record = DefaultProfile();
  switch (which) {
    case 0:
      return std::make_unique<MainWindow>(ui, std::vector<std::string>{});
    case 1:
      return std::make_unique<AboutDialog>();
    case 2:
      return std::make_unique<FileManagementDialog>("/nonexistent-folder", ui);
    case 3:
      return std::make_unique<FileInfoDialog>("/nonexistent.wav", ui);
    case 4:
      return std::make_unique<CopyAndRenameDialog>(std::vector<std::string>{}, "/tmp", ui);
    case 5:
      return std::make_unique<OffloadDialog>("/tmp", ui);
    case 6:
      return std::make_unique<ProfileEditorDialog>(ui, record);
    case 7:
      return std::make_unique<ProfileCollectionDialog>(ui);
    default:
      return std::make_unique<PlayListDialog>(ui);
  }
}

// Gives null for a dialog that is not a TemplateDialog, so only numbers below kTemplateDialogs are
// of use here.
static std::unique_ptr<controls::TemplateDialog> MakeTemplateDialog(int which,
                                                                    UserInteraction& ui) {
  return std::unique_ptr<controls::TemplateDialog>(
      qobject_cast<controls::TemplateDialog*>(MakeDialog(which, ui).release()));
}

void GeometryTest::Check(controls::TemplateDialog& dialog) {
  // The dialog's own font is measured, not the application's: layoutFollowsTheFont has already put
  // the application font back when it calls this.
  Expected units(dialog.font());
  const controls::DialogTemplate& table = dialog.TemplateTable();
  QCOMPARE(dialog.size(), QSize(units.X(table.width), units.Y(table.height)));
  for (size_t i = 0; i < table.controls.size(); ++i) {
    const controls::TemplateControl& control = table.controls[i];
    // ControlAt counts in the order of the template table, so one index serves both.
    QWidget* widget = dialog.ControlAt(i);
    QVERIFY2(widget != nullptr, control.text != nullptr ? control.text : "control");
    if (control.id != controls::kNoId) QCOMPARE(widget->property("controlId").toInt(), control.id);
    // Position and size are rounded separately, as the controls must be. At width 6, x = 1 and
    // width = 1 become 2 and 2, ending at 4, while converting the right edge as 2 units would give
    // 3.
    QRect expected(units.X(control.x), units.Y(control.y), units.X(control.width),
                   units.Y(control.height));
    QRect actual = widget->geometry();
    // Names the control in the failure message, since the loop runs over many of them.
    const QByteArray what = QByteArray("control ") + QByteArray::number(control.id) + " " +
                            (control.text != nullptr ? control.text : "");
    if (control.id == 128) {
      // The icon keeps its own size.
      QCOMPARE(actual.topLeft(), expected.topLeft());
      continue;
    }
    if (qobject_cast<QComboBox*>(widget) != nullptr) {
      // A drop-down list's template height includes the dropped-down part.
      QVERIFY2(actual.x() == expected.x() && actual.y() == expected.y() &&
                   actual.width() == expected.width(),
               what.constData());
      // Only an upper limit can be tested: the closed list must not be taller than the template's
      // rectangle.
      QVERIFY2(actual.height() <= expected.height(), what.constData());
      continue;
    }
    QVERIFY2(actual == expected, what.constData());
  }
}

void GeometryTest::controlsSitAtTheirTemplateRects() {
  QFETCH(int, which);
  test::ScriptedInteraction ui;
  auto dialog = MakeTemplateDialog(which, ui);
  QVERIFY(dialog != nullptr);
  Check(*dialog);
}

void GeometryTest::layoutFollowsTheFont() {
  // A larger or different font (as on a screen of higher resolution) scales the layout.
  test::ScriptedInteraction ui;
  // The application font is global to the program, so it has to be put back for the tests that
  // follow.
  const QFont original = QApplication::font();
  QFont other(QStringLiteral("DejaVu Serif"));
  QApplication::setFont(other);
  // Both dialogs are made while the serif font is set: number 0 is the main window, number 2 the
  // file management.
  auto dialog = MakeTemplateDialog(0, ui);
  auto listing = MakeTemplateDialog(2, ui);
  // Put back before the first comparison, because a failing QCOMPARE leaves the function at once
  // and would skip a later restore.
  QApplication::setFont(original);
  // Shows that the dialog kept the font it was made with; otherwise the checks below would measure
  // the ordinary font and prove nothing about scaling.
  QCOMPARE(dialog->font().family(), other.family());
  Check(*dialog);
  Check(*listing);
}

void GeometryTest::dialogFontIsEightPoints() {
  test::ScriptedInteraction ui;
  for (int which = 0; which < kAllDialogs; ++which) {
    // MakeDialog, not MakeTemplateDialog, because the layout-built dialogs are included here and
    // the cast would turn them into null.
    auto dialog = MakeDialog(which, ui);
    QCOMPARE(dialog->font().pointSize(), 8);
    QCOMPARE(dialog->font().family(), QApplication::font().family());
  }
}

QTEST_MAIN(GeometryTest)
#include "GeometryTest.moc"
