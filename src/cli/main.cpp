#include <iostream>

#include "Cli.h"

int main(int argc, char** argv) {
  return tk6200::cli::RunTk6200(argc, argv, std::cout, std::cerr, std::cin);
}
