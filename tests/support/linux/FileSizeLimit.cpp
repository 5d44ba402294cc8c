/*
 * Runs a callback in a forked child under RLIMIT_FSIZE, so the limit leaves the calling process
 * alone, and returns its exit status.
 */
#include "support/FileSizeLimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace tk6200::test {

int RunWithFileSizeLimit(uint64_t limitBytes, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Without this the first write past the limit would kill the child.
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(255);
    ::_exit(body() & 0xFF);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  // Only the low 8 bits of the body's result arrive here: 256 reads as 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool FileSizeLimitAvailable() {
  return true;
}

}  // namespace tk6200::test
