#include "Cli.h"

namespace tk6200::cli {

void AddDataFileCommands(CLI::App&, CliContext&) {}

}  // namespace tk6200::cli
