/*
 * Starts the command line program: it prepares the console, collects the arguments as strings and
 * hands them with the standard streams to RunTk6200, whose result becomes the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv) {
  tk6200::UseUtf8Console();
  const std::vector<std::string> arguments = tk6200::ProgramArguments(argc, argv);
  std::vector<const char*> pointers;
  for (const auto& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  return tk6200::cli::RunTk6200(static_cast<int>(arguments.size()), pointers.data(), std::cout,
                                std::cerr, std::cin);
}
