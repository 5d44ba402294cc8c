#include "Cli.h"

namespace tk6200::cli {

void AddProfileCommands(CLI::App&, CliContext&) {}

}  // namespace tk6200::cli
