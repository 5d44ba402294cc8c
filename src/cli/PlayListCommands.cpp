#include "Cli.h"

namespace tk6200::cli {

void AddPlayListCommands(CLI::App&, CliContext&) {}

}  // namespace tk6200::cli
