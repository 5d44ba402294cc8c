#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "support/TempDir.h"

namespace tk6200::test {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Runs the command-line program in process, with the given standard input.
inline Outcome Tk6200(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), "tk6200");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  std::istringstream in(input);
  int code = cli::RunTk6200(static_cast<int>(argv.size()), argv.data(), out, err, in);
  return {code, out.str(), err.str()};
}

// Whether a program the test reads its results with (an independent reader) is installed.
inline bool Have(const char* tool) {
  return RunCommand(std::string("command -v ") + tool + " >/dev/null") == 0;
}

}  // namespace tk6200::test
