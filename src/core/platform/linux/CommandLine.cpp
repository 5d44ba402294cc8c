/*
 * Copies argv into strings; the console needs no setup here.
 */
#include "platform/CommandLine.h"

namespace tk6200 {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

}  // namespace tk6200
