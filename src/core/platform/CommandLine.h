#pragma once

#include <string>
#include <vector>

namespace tk6200 {

// The program's arguments as UTF-8 texts: argv as it is on Linux; on Windows the wide
// command line, since argv there holds only what the local code page can spell.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Text the program writes to a console shows as UTF-8 (on Windows the console's output
// code page is set; elsewhere nothing is to do).
void UseUtf8Console();

}  // namespace tk6200
