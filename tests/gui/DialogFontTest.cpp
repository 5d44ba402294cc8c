// Every window uses the dialog font, 8 points of the system's family, and the main window
// opens at its familiar size in dialog units in any font: its layout takes the font's
// measure instead of fixed pixels.
#include <QApplication>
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

// Dialog units written out independently of the code under test.
struct Expected {
  int averageWidth;
  int height;
  explicit Expected(const QFont& font) {
    QFontMetrics metrics(font);
    int advance = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    averageWidth = (advance / 26 + 1) / 2;
    height = metrics.ascent() + metrics.descent();
  }
  int X(int units) const { return qRound(units * averageWidth / 4.0); }
  int Y(int units) const { return qRound(units * height / 8.0); }
};

using Factory = std::function<std::unique_ptr<QDialog>(UserInteraction&)>;

const std::vector<std::pair<const char*, Factory>>& Windows() {
  static ProfileRec record = DefaultProfile();
  static const std::vector<std::pair<const char*, Factory>> windows{
      {"main window",
       [](UserInteraction& ui) {
         return std::make_unique<MainWindow>(ui, std::vector<std::string>{});
       }},
      {"About box", [](UserInteraction&) { return std::make_unique<AboutDialog>(); }},
      {"data file information",
       [](UserInteraction& ui) {
         return std::make_unique<FileInfoDialog>("/nonexistent.wav", ui);
       }},
      {"file management",
       [](UserInteraction& ui) {
         return std::make_unique<FileManagementDialog>("/nonexistent-folder", ui);
       }},
      {"copy and rename",
       [](UserInteraction& ui) {
         return std::make_unique<CopyAndRenameDialog>(std::vector<std::string>{}, "/tmp", ui);
       }},
      {"offload", [](UserInteraction& ui) { return std::make_unique<OffloadDialog>("/tmp", ui); }},
      {"profile editor",
       [](UserInteraction& ui) { return std::make_unique<ProfileEditorDialog>(ui, record); }},
      {"profile file",
       [](UserInteraction& ui) { return std::make_unique<ProfileCollectionDialog>(ui); }},
      {"play list", [](UserInteraction& ui) { return std::make_unique<PlayListDialog>(ui); }},
  };
  return windows;
}

}  // namespace

class DialogFontTest : public QObject {
  Q_OBJECT

 private slots:
  void everyWindowUsesTheEightPointDialogFont();
  void mainWindowOpensAtItsSizeInAnyFont();
};

void DialogFontTest::everyWindowUsesTheEightPointDialogFont() {
  test::ScriptedInteraction ui;
  for (const auto& [name, make] : Windows()) {
    auto window = make(ui);
    QVERIFY2(window->font().pointSize() == 8, name);
    QVERIFY2(window->font().family() == QApplication::font().family(), name);
  }
}

void DialogFontTest::mainWindowOpensAtItsSizeInAnyFont() {
  // A larger or different font (as on a screen of higher resolution) scales the window;
  // its buttons fit at that size, which is also its smallest.
  test::ScriptedInteraction ui;
  const QFont original = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Serif")));
  auto serif = Windows().front().second(ui);
  QApplication::setFont(original);
  QCOMPARE(serif->font().family(), QStringLiteral("DejaVu Serif"));
  auto plain = Windows().front().second(ui);
  for (const QDialog* window : {serif.get(), plain.get()}) {
    Expected units(window->font());
    QCOMPARE(window->size(), QSize(units.X(320), units.Y(297)));
    QCOMPARE(window->minimumSize(), window->size());
  }
}

QTEST_MAIN(DialogFontTest)
#include "DialogFontTest.moc"
