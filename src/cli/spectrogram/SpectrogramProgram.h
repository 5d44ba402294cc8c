#pragma once

#include <iosfwd>

namespace tk6200::cli {

// `tk6200 spectrogram`: PNG pictures of recordings. Needs a QGuiApplication (for the
// fonts); any platform plugin does, "offscreen" included.
int RunSpectrogramProgram(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace tk6200::cli
