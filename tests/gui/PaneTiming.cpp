// Not a test: how long File management's pane takes to show the picture of a recording
// after it is selected (bench/spectrogram/bench.sh runs it). Usage: FOLDER [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/datafiles/FileManagementDialog.h"
#include "gui/spectrogram/RecordingPane.h"
#include "gui/spectrogram/SpectrogramView.h"
#include "support/ScriptedInteraction.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    tk6200::test::ScriptedInteraction ui;
    // A fresh folder name each run would defeat nothing: pictures are kept by file, so each
    // run selects the recording at a different pane size.
    tk6200::gui::FileManagementDialog dialog(argv[1], ui);
    dialog.resize(dialog.width() + run * 8, dialog.height());
    dialog.show();
    QApplication::processEvents();
    auto* view = dialog.Pane()->View();
    QSignalSpy shown(view, &tk6200::gui::SpectrogramView::PictureShown);
    QElapsedTimer timer;
    timer.start();
    dialog.List()->setCurrentIndex(dialog.List()->model()->index(0, 0));
    if (shown.count() == 0 && !shown.wait(10000)) return 1;
    view->repaint();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  std::printf("pane picture of %s: median %.1f ms, lowest %.1f, highest %.1f (%d runs)\n", argv[1],
              times[times.size() / 2], times.front(), times.back(), runs);
  return 0;
}
