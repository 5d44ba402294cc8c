// tk6200-spectrogram: the `tk6200 spectrogram` command in a program of its own, so that
// only it loads Qt's drawing libraries and every other command starts as quickly as before.
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

#include "SpectrogramProgram.h"

int main(int argc, char** argv) {
  // Pictures are drawn into memory: no display is needed.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  return tk6200::cli::RunSpectrogramProgram(argc, argv, std::cout, std::cerr);
}
