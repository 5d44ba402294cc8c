#pragma once

#include <iosfwd>

namespace tk6200::cli {

// `tk6200 spectrogram`: PNG pictures of recordings.
int RunSpectrogramProgram(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace tk6200::cli
