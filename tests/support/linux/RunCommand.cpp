/*
 * Runs a shell command through popen, gathers its standard output and returns its exit code, or -1
 * when it cannot start or does not exit normally.
 */
#include <sys/wait.h>

#include <cstdio>

#include "support/TempDir.h"

namespace tk6200::test {

int RunCommand(const std::string& command, std::string* output) {
  std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  int status = ::pclose(pipe);
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tk6200::test
