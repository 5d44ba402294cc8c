// Pictures of the main window and every dialog, for a look by eye:
//   gui_snapshots OUTDIR [--format IMAGE] [--recordings FOLDER] [IMAGE...]
//       each window as OUTDIR/<name>.png; --format formats IMAGE (it is erased) and
//       takes the main window while the work runs; --recordings lists FOLDER in File
//       management
//   gui_snapshots --screen FILE.png  the whole screen (a running program included)
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#include "GuiFixtures.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/MainWindow.h"
#include "gui/app/StatusPaneView.h"
#include "gui/controls/ComboBox.h"
#include "gui/datafiles/CopyAndRenameDialog.h"
#include "gui/datafiles/FileInfoDialog.h"
#include "gui/datafiles/FileManagementDialog.h"
#include "gui/playlist/PlayListDialog.h"
#include "gui/profiles/ProfileCollectionDialog.h"
#include "gui/profiles/ProfileEditorDialog.h"
#include "profiles/ProfileFiles.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;

namespace {

// Leaves the window hidden but alive. Failures go to stderr and the run carries on, so one bad
// picture does not cost the others.
void Save(QWidget& window, const QString& folder, const char* name) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "%s not shown\n", name);
  // Keeps handling events a little longer, so that pending paints are done before the grab.
  QTest::qWait(100);
  const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
  if (!window.grab().save(path)) std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
  window.hide();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Read from the application object after it has taken out the options Qt handles itself; mid(1)
  // drops the program name.
  const QStringList args = QApplication::arguments().mid(1);
  if (args.size() == 2 && args[0] == QStringLiteral("--screen")) {
    QTest::qWait(300);
    // Window id 0 stands for the whole screen. Unlike the dialog pictures, a failed save here
    // shows in the exit code.
    return QGuiApplication::primaryScreen()->grabWindow(0).save(args[1]) ? 0 : 1;
  }
  if (args.isEmpty()) {
    std::fprintf(stderr, "usage: gui_snapshots OUTDIR [IMAGE...] | --screen FILE.png\n");
    return 2;
  }
  const QString out = args[0];
  // Creates missing parent folders too and accepts a folder that already exists.
  QDir().mkpath(out);
  std::vector<std::string> images;
  std::string formatImage;
  std::string recordings;
  for (qsizetype i = 1; i < args.size(); ++i) {
    // An option takes the next argument by moving i on: with OUT --format a.img b.img, a.img is
    // the image to format and only b.img goes to the list. If an option is repeated, the last
    // value counts.
    if (args[i] == QStringLiteral("--format") && i + 1 < args.size())
      formatImage = args[++i].toStdString();
    else if (args[i] == QStringLiteral("--recordings") && i + 1 < args.size())
      recordings = args[++i].toStdString();
    else
      images.push_back(args[i].toStdString());
  }

  // The folder and the interaction object are declared before the windows that use them, so they
  // are destroyed after them.
  test::TempDir dir;
  test::ScriptedInteraction ui;

  MainWindow window(ui, images);
  if (window.CardSelector()->count() > 0) {
    window.CardSelector()->setCurrentIndex(0);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // sent by hand to make the window react to the choice.
    emit window.CardSelector()->activated(0);
  }
  // Sample text for the picture; nothing is formatted at this point.
  window.StatusPaneWidget()->Append(
      "\n12:00:00 Format started!\n12:00:04 Please wait (format) 4000 ms");
  Save(window, out, "main-window");

  if (!formatImage.empty()) {
    // The main window while a format runs: the pause after the format is long enough
    // to take the picture in the middle of the work.
    qputenv("TK6200_FORMAT_SLEEP", "3000");
    // A separate interaction object keeps the answer queued for the format away from the other
    // windows.
    test::ScriptedInteraction formatUi;
    formatUi.answers.push_back(MsgResult::kYes);
    MainWindow busy(formatUi, {formatImage});
    busy.CardSelector()->setCurrentIndex(0);
    emit busy.CardSelector()->activated(0);
    busy.show();
    if (!QTest::qWaitForWindowExposed(&busy)) std::fprintf(stderr, "main window not shown\n");
    // Started before the click, because the click handler runs inside mouseClick. At 2000 ms it
    // falls within the 3000 ms pause, provided events are handled during the work. With busy as
    // context the callback is dropped if the window is gone.
    QTimer::singleShot(2000, &busy, [&busy, &out] {
      busy.grab().save(out + QStringLiteral("/main-window-during-format.png"));
    });
    QTest::mouseClick(busy.FormatButton(), Qt::LeftButton);
    Save(busy, out, "main-window-after-format");
  }

  AboutDialog about;
  Save(about, out, "about");

  ProfileRec record = DefaultProfile();
  SetProfileName(record, "NIGHT");
  ProfileEditorDialog editor(ui, record);
  Save(editor, out, "profile-editor");

  const std::string collection = dir.File("set.kvprof");
  std::vector<ProfileRec> records;
  for (const char* name : {"NIGHT", "DUSK", "BATS"}) {
    records.push_back(DefaultProfile());
    SetProfileName(records.back(), name);
  }
  // Has to be written before the dialog opens it by the same path.
  WriteProfileCollection(collection, records);
  ProfileCollectionDialog profiles(ui);
  profiles.OpenCollection(collection);
  // Rows count from zero, so this makes the second entry the current one.
  profiles.ProfileList()->setCurrentRow(1);
  Save(profiles, out, "profile-file");

  PlayListDialog playList(ui);
  for (const char* name : {"REC001.WAV", "REC002.WAV", "CALLS.WAV"}) {
    // Each path is queued before its click, since the click is handled before mouseClick returns.
    ui.files.push_back(dir.File(name));
    QTest::mouseClick(playList.AddButton(), Qt::LeftButton);
  }
  playList.FileList()->setCurrentRow(1);
  Save(playList, out, "play-list");

  const std::string folder = dir.File("recordings");
  // The folder must exist before the recordings are written into it; the information, management
  // and copy dialogs below all use it.
  QDir().mkpath(QString::fromStdString(folder));
  for (const char* name : {"REC001.WAV", "REC002.WAV", "REC003.WAV"})
    test::WriteBytes(folder + "/" + name, test::RecordingBytes());
  FileInfoDialog info(folder + "/REC001.WAV", ui);
  Save(info, out, "data-file-information");

  FileManagementDialog list(folder, ui);
  // The index names only the first cell of the second row; the Rows flag extends the selection to
  // the whole row.
  list.List()->selectionModel()->select(list.List()->model()->index(1, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  Save(list, out, "file-management");

  // An extra picture of the caller's own folder, next to the one made from generated recordings.
  if (!recordings.empty()) {
    FileManagementDialog demo(recordings, ui);
    Save(demo, out, "file-management-demo");
  }

  CopyAndRenameDialog copy({folder + "/REC002.WAV"}, folder, ui);
  Save(copy, out, "copy-and-rename");
  // Reached even when a picture could not be saved; such failures are told only on stderr.
  return 0;
}
