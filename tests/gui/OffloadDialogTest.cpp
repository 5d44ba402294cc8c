// The "Offload" dialog on a card image made by mkfs.fat and mtools.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstdlib>
#include <filesystem>

#include "GuiFixtures.h"
#include "card/offload/ArchiveRegistry.h"
#include "gui/datafiles/OffloadDialog.h"
#include "support/FatImage.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;
using test::Click;
namespace fs = std::filesystem;

// Drives the dialog through its own widgets against a FAT card image that holds one recording,
// then checks the widgets, the messages and what landed on disk. The image is built once in
// initTestCase, which keeps the recording's bytes in recording_ so that the copy can be compared
// with its source. Both tests share that image and the temporary folder, so they use different
// archive names. Folder choices are queued in the scripted interaction before the click that takes
// them, and messages are collected there instead of waiting for a user.
class OffloadDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void offloadCopiesVerifiesAndRemembersTheArchive();
  void refusalsKeepTheDialogOpen();

 private:
  test::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in the order of
  // declaration.
  test::FatImage image_{dir_};
  std::string recording_;
};

void OffloadDialogTest::initTestCase() {
  // A skip inside initTestCase skips the whole class, so a machine without the tools reports no
  // failures.
  if (!test::FatToolsAvailable()) QSKIP("mkfs.fat or mtools missing");
  ::setenv("HOME", dir_.File("home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir_.File("home/.config").c_str(), 1);
  QVERIFY(image_.Make());
  const auto bytes = test::RecordingBytes();
  recording_.assign(bytes.begin(), bytes.end());
  QVERIFY(image_.AddFile("::/REC001.WAV", recording_));
}

void OffloadDialogTest::offloadCopiesVerifiesAndRemembersTheArchive() {
  test::ScriptedInteraction ui;
  const std::string archive = dir_.File("archive");
  OffloadDialog dialog(image_.Path(), ui);
  dialog.show();
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Offload"));
  QCOMPARE(dialog.CardField()->text().toStdString(), image_.Path());
  QCOMPARE(dialog.NameField()->text(), QStringLiteral("{name}"));
  ui.folders.push_back(archive);
  Click(dialog.BrowseButton());
  QCOMPARE(dialog.ArchiveField()->text().toStdString(), archive);
  QTest::keyClicks(dialog.SiteField(), QStringLiteral("Oder"));
  auto* name = dialog.NameField();
  name->clear();
  QTest::keyClicks(name, QStringLiteral("{date}_{name}"));
  Click(dialog.OffloadButton());

  // The path is archive, typed site, day of the recording, then the name pattern filled in: {date}
  // gives 20100315_123456 and {name} gives REC001. The extension is kept although the pattern does
  // not mention it.
  const std::string copy = archive + "/Oder/2010-03-15/20100315_123456_REC001.WAV";
  QVERIFY2(fs::exists(copy), copy.c_str());
  QCOMPARE(test::ReadText(copy), recording_);
  QVERIFY(fs::exists(archive + "/Oder/2010-03-15/SHA256SUMS"));
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(dialog.Summary().copied, size_t{1});
  QCOMPARE(ui.shown.size(), size_t{1});
  QCOMPARE(ui.shown[0].icon, MsgIcon::kInformation);
  // rfind with position 0 is a test for a prefix, so the rest of the summary text may change
  // freely.
  QVERIFY2(ui.shown[0].text.rfind("Offloaded 1 files", 0) == 0, ui.shown[0].text.c_str());
  // The whole list is compared, so one more remembered archive would fail here.
  QCOMPARE(KnownArchives(), std::vector<std::string>{archive});
}

// One dialog goes through three refusals, and its messages add up, which is why the expected count
// rises from 1 to 3.
void OffloadDialogTest::refusalsKeepTheDialogOpen() {
  test::ScriptedInteraction ui;
  OffloadDialog dialog(image_.Path(), ui);
  dialog.show();
  dialog.ArchiveField()->clear();
  Click(dialog.OffloadButton());
  QCOMPARE(ui.Texts(), std::vector<std::string>{"Please select the archive folder!"});
  QVERIFY(dialog.isVisible());

  // This folder does not exist yet, so its absence after the click shows that the bad name was
  // refused before anything was created.
  QTest::keyClicks(dialog.ArchiveField(), QString::fromStdString(dir_.File("archive2")));
  auto* name = dialog.NameField();
  name->clear();
  QTest::keyClicks(name, QStringLiteral("a/{name}"));
  Click(dialog.OffloadButton());
  QCOMPARE(ui.shown.size(), size_t{2});
  QVERIFY2(ui.shown[1].text.find("cannot stand in a file name") != std::string::npos,
           ui.shown[1].text.c_str());
  QVERIFY(!fs::exists(dir_.File("archive2")));
  QVERIFY(dialog.isVisible());

  // A path that is no card is told, nothing is written.
  name->clear();
  // The name is made valid again so that the card path is the one thing left to refuse.
  QTest::keyClicks(name, QStringLiteral("{name}"));
  auto* card = dialog.CardField();
  card->clear();
  QTest::keyClicks(card, QString::fromStdString(dir_.File("missing.img")));
  Click(dialog.OffloadButton());
  QCOMPARE(ui.shown.size(), size_t{3});
  QCOMPARE(ui.shown[2].icon, MsgIcon::kError);
  QVERIFY(dialog.isVisible());
}

QTEST_MAIN(OffloadDialogTest)
#include "OffloadDialogTest.moc"
