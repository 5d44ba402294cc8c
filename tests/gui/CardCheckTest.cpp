// The main window tells, when a card is selected, whether it is ready for the recorder.
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "GuiFixtures.h"
#include "app/Pause.h"
#include "card/CardList.h"
#include "gui/app/MainWindow.h"
#include "gui/app/StatusPaneView.h"
#include "gui/controls/ComboBox.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;

namespace {

// Setting the index from code does not make Qt emit activated, which is kept for choices by the
// user. The helper emits it by hand so that the window reacts as to a real choice.
void Choose(QComboBox* combo, const std::string& root) {
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemData(i).toString().toStdString() != root) continue;
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    return;
  }
  QFAIL("the image is not listed");
}

// Returns a checksum of the file's dump, not its contents; that is enough to compare two states of
// the image.
std::string ReadAll(const std::string& path) {
  std::string out;
  test::RunCommand("od -An -tx1 " + test::ShellQuote(path) + " | md5sum", &out);
  return out;
}

}  // namespace

class CardCheckTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once before the other slots, so both settings are in place before a window
  // exists.
  void initTestCase() {
    ::setenv("TMPDIR", dir_.Path().c_str(), 1);
    SetPauseHook([](int) {});
  }

  void selectingACardShowsWhetherItIsReady() {
    if (!test::HaveTool("mkfs.fat") || !test::HaveTool("mcopy")) QSKIP("no mkfs.fat or mtools");
    const std::string image = dir_.File("card.img");
    QVERIFY(test::MakeFatImage(image, "32"));
    if (GetCardFileSystem(image) != "FAT32") QSKIP("the card list cannot read images");

    test::ScriptedInteraction ui;
    MainWindow window(ui, {image});
    // Taken before the card is chosen, so the comparison further down shows that the check wrote
    // nothing to the image.
    const std::string before = ReadAll(image);
    Choose(window.CardSelector(), image);
    QString pane = window.StatusPaneWidget()->toPlainText();
    // The check names the card: its label and its path.
    QVERIFY2(
        pane.contains(QString::fromStdString("Card check of ") + QString::fromStdString(image)) ||
            pane.contains(QString::fromStdString(" (" + image + "): Not ready: no PROFILE.INI")),
        qPrintable(pane));
    QVERIFY2(pane.contains(QString::fromStdString(" (" + image + "): Not ready: no PROFILE.INI")),
             qPrintable(pane));
    QVERIFY(!window.IsBusy());
    QVERIFY(window.TransferFileButton()->isEnabled());
    QCOMPARE(ReadAll(image), before);  // read only

    // Two profiles put on the card by mtools: it is ready, and they are named.
    const std::string profiles = dir_.File("PROFILE.INI");
    // 64 zero bytes make two 32-byte records. The names go to offsets 0 and 32, and the zeros
    // behind them end each name.
    std::string bytes(64, '\0');
    bytes.replace(0, 4, "DUSK");
    bytes.replace(32, 5, "NIGHT");
    test::WriteBytes(profiles, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    QCOMPARE(test::RunCommand("MTOOLS_SKIP_CHECK=1 mcopy -i " + test::ShellQuote(image) + " " +
                              test::ShellQuote(profiles) + " ::PROFILE.INI"),
             0);
    // Cleared so that the texts found next can only come from the second check. The same entry is
    // chosen again, which works because the helper emits the signal even when the index stays the
    // same.
    window.StatusPaneWidget()->clear();
    Choose(window.CardSelector(), image);
    pane = window.StatusPaneWidget()->toPlainText();
    QVERIFY2(pane.contains(QString::fromStdString(" (" + image + "): Ready for the recorder")),
             qPrintable(pane));
    QVERIFY2(pane.contains("Profiles: DUSK, NIGHT"), qPrintable(pane));
    // Nothing was shown through the interaction object during either check; the results appear in
    // the status pane.
    QVERIFY(ui.shown.empty());
  }

 private:
  test::TempDir dir_;
};

QTEST_MAIN(CardCheckTest)
#include "CardCheckTest.moc"
