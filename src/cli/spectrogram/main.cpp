// tk6200-spectrogram: the `tk6200 spectrogram` command in a program of its own, so that
// only it loads FFTW, FreeType and libpng and every other command starts as quickly as before.
#include <iostream>

#include "SpectrogramProgram.h"

int main(int argc, char** argv) {
  return tk6200::cli::RunSpectrogramProgram(argc, argv, std::cout, std::cerr);
}
