// `tk6200 spectrogram`: handed over to the program tk6200-spectrogram beside this one, which
// alone loads the drawing libraries.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"
#include "platform/CommandLine.h"

namespace tk6200::cli {

#ifdef TK6200_HAVE_SPECTROGRAM_PROGRAM
namespace {

constexpr const char* kProgramName = "tk6200-spectrogram";

// The helper program's path: beside this program's file.
std::string HelperPath() {
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return kProgramName;
  self.resize(std::size_t(length));
  return self.substr(0, self.find_last_of('/') + 1) + kProgramName;
}

}  // namespace

void AddSpectrogramCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand(
      "spectrogram",
      "Draw spectrograms of recordings as PNG pictures (tk6200 spectrogram --help): "
      "FILE... [-o PNG | --to DIR] [--width W --height H] [--fmin kHz --fmax kHz] [--channel N]");
  cmd->prefix_command();
  cmd->allow_extras();
  cmd->set_help_flag();
  cmd->callback([cmd, &ctx] {
    if (&ctx.out != &std::cout) {
      ReportFailure(ctx, "tk6200 spectrogram runs only as the program.");
      return;
    }
    const std::string helper = HelperPath();
    std::vector<std::string> arguments{helper};
    for (const std::string& argument : cmd->remaining()) arguments.push_back(argument);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    std::cout.flush();
    std::cerr.flush();
    ::execv(helper.c_str(), pointers.data());
    ReportFailure(ctx,
                  "The program '" + helper +
                      "' that draws spectrograms cannot be started; it belongs beside tk6200.");
  });
}
#else
void AddSpectrogramCommand(CLI::App&, CliContext&) {}
#endif

}  // namespace tk6200::cli
