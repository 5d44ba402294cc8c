// tk6200-spectrogram: the `tk6200 spectrogram` command in a program of its own, so that
// only it loads Qt's drawing libraries and every other command starts as quickly as before.
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

#include "SpectrogramProgram.h"

namespace {

// Qt's own notes (a missing runtime folder and the like) mean nothing to the user of a
// command line; only its fatal errors are shown.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) std::cerr << text.toStdString() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietQtMessages);
  // Pictures are drawn into memory: no display is needed.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  return tk6200::cli::RunSpectrogramProgram(argc, argv, std::cout, std::cerr);
}
