#include "Cli.h"

namespace tk6200::cli {

void AddCardCommands(CLI::App&, CliContext&) {}

}  // namespace tk6200::cli
