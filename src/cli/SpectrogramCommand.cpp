// `tk6200 spectrogram`: PNG pictures of recordings (spectrogram/SpectrogramProgram).
#include <string>
#include <vector>

#include "Cli.h"

#ifdef TK6200_HAVE_SPECTROGRAM_PROGRAM
#include "SpectrogramProgram.h"
#endif

namespace tk6200::cli {

#ifdef TK6200_HAVE_SPECTROGRAM_PROGRAM
// CLI11 collects what follows the subcommand's name unparsed, and the callback passes it to
// RunSpectrogramProgram as an argv. The callback holds ctx by reference, so ctx must outlive the
// parsing.
void AddSpectrogramCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand(
      "spectrogram",
      "Draw spectrograms of recordings as PNG pictures (tk6200 spectrogram --help): "
      "FILE... [-o PNG | --to DIR] [--width W --height H] [--fmin kHz --fmax kHz] [--channel N]");
  // The command parses its own options, with its own help.
  cmd->prefix_command();
  cmd->allow_extras();
  // Called without a name, this removes the subcommand's help flag, so --help stays among the
  // remaining arguments and reaches the inner parser.
  cmd->set_help_flag();
  cmd->callback([cmd, &ctx] {
    std::vector<std::string> arguments{"tk6200 spectrogram"};
    for (const std::string& argument : cmd->remaining()) arguments.push_back(argument);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    // An argv ends in a null that argc does not count. The pointers borrow from `arguments`, which
    // must not change from here on.
    pointers.push_back(nullptr);
    const int status = RunSpectrogramProgram(static_cast<int>(arguments.size()), pointers.data(),
                                             ctx.out, ctx.err);
    if (status != 0) ctx.exitCode = status;
  });
}
#else
void AddSpectrogramCommand(CLI::App&, CliContext&) {}
#endif

}  // namespace tk6200::cli
