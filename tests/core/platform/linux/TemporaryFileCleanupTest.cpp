// A writer's temporary file never outlives its process: a stop by SIGINT, SIGTERM or
// SIGHUP removes it at once, and one a SIGKILL left is removed by the next writer into
// the folder. Each case runs the writer in a child process and stops that.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/AtomicFileWriter.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Runs a writer in a child that stops itself with `signal` while its file is half
// written; returns the signal that ended the child (0 when it ended otherwise).
int StoppedWriter(const std::string& target, int signal, int writers = 1) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<std::unique_ptr<AtomicFileWriter>> open;
    for (int i = 0; i < writers; ++i) {
      open.push_back(std::make_unique<AtomicFileWriter>(target + std::to_string(i)));
      if (open.back()->Open() != 0 || open.back()->Write("half of it") != 0) ::_exit(3);
    }
    ::raise(signal);
    ::_exit(4);  // not reached: the signal ends the child
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return 0;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(TemporaryFileCleanup, StopSignalsRemoveEveryTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    test::TempDir dir;
    EXPECT_EQ(StoppedWriter(dir.File("copy.WAV"), signal, 3), signal) << signal;
    EXPECT_TRUE(Names(dir.Path()).empty()) << testing::PrintToString(Names(dir.Path()));
  }
}

TEST(TemporaryFileCleanup, KilledWritersLeftoversGoWithTheNextWriter) {
  test::TempDir dir;
  ASSERT_EQ(StoppedWriter(dir.File("copy.WAV"), SIGKILL), SIGKILL);
  ASSERT_EQ(Names(dir.Path()).size(), 1u);  // a hidden temporary file stays behind
  // Files that only look alike, and the user's own, stay.
  const std::vector<std::string> kept = {".copy.WAV.tk6200-1-2.tmp", ".notes.tk6200-x-1-2.tmp",
                                         "copy.WAV.tk6200-99999999-1-2.tmp", "mine.tmp"};
  for (const std::string& name : kept) test::WriteText(dir.File(name), "keep");
  // A second run writes into the folder (its target is another file).
  const pid_t child = ::fork();
  if (child == 0) ::_exit(WriteFileAtomically(dir.File("other.txt"), "other") == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> names = Names(dir.Path());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = kept;
  expected.push_back("other.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

// A temporary file of a live process is never touched, however old it is.
TEST(TemporaryFileCleanup, LiveWritersFilesStay) {
  test::TempDir dir;
  // This test's own process stands for a run that is still writing.
  const std::string live = ".x.tk6200-" + std::to_string(::getpid()) + "-0-0.tmp";
  test::WriteText(dir.File(live), "live");
  const pid_t child = ::fork();
  if (child == 0) ::_exit(WriteFileAtomically(dir.File("other.txt"), "other") == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(dir.File(live)));
  EXPECT_EQ(Names(dir.Path()).size(), 2u);
}

}  // namespace
}  // namespace tk6200
