// What only a whole process shows: FIFOs, odd file names on a terminal, signals, hard
// links and full disks. Each case runs the program as a user does and judges from outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/SafeText.h"
#include "cli/CliRunner.h"
#include "core/datafiles/RecordingFixture.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200::cli {
namespace {

using test::BlockFields;
using test::MakeRecording;
using test::Outcome;
using test::ReadText;
using test::TempDir;
using test::Tk6200;
using test::WriteBytes;
namespace fs = std::filesystem;

BlockFields Fields(const std::string& name, const std::string& date) {
  BlockFields f;
  f.recorderName = name;
  f.date = date;
  return f;
}

// Names and metadata may hold any bytes: every output is valid UTF-8, JSON parses, and
// no escape sequence reaches the terminal as it stands.
TEST(OutputText, NamesAndMetadataWithAnyBytesGiveValidText) {
  TempDir dir;
  const std::string folder = dir.File("rec");
  fs::create_directory(folder);
  BlockFields f = Fields("R\x1B[31m1", "10\xE9\xE9" "0315123456");
  f.latitude = "N 52\x1B]0;owned\x07";
  const std::string odd = folder + "/REC\xFF\x1B[2J.WAV";
  WriteBytes(odd, MakeRecording(f));
  WriteBytes(folder + "/PLAIN.WAV", MakeRecording(Fields("R2", "100315123456")));
  std::vector<std::vector<std::string>> runs = {
      {"list", folder},
      {"list", folder, "--format", "json"},
      {"info", odd},
      {"info", odd, "--save", dir.File("info.txt")},
      {"list", folder, "--export", dir.File("list.json")},
  };
  for (const auto& args : runs) {
    Outcome r = Tk6200(args);
    EXPECT_EQ(r.code, 0) << testing::PrintToString(args) << r.err;
    EXPECT_TRUE(IsValidUtf8(r.out)) << r.out;
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
  }
  for (const char* written : {"info.txt", "list.json"}) {
    const std::string text = ReadText(dir.File(written));
    EXPECT_TRUE(IsValidUtf8(text)) << written;
    EXPECT_EQ(text.find('\x1B'), std::string::npos) << written;
  }
  // An independent reader takes the JSON.
  if (std::system("python3 -c 'import json' 2>/dev/null") == 0) {
    const std::string json = dir.File("out.json");
    test::WriteText(json, Tk6200({"list", folder, "--format", "json"}).out);
    EXPECT_EQ(
        std::system(("python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " + json).c_str()),
        0);
    EXPECT_EQ(std::system(("python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " +
                           dir.File("list.json"))
                              .c_str()),
              0);
  }
}

// A FIFO named as a recording is refused at once, with or without --save: nothing
// waits for a writer that never comes.
TEST(InfoCommand, FifoIsRefusedWithoutBlocking) {
  TempDir dir;
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  const std::string fifo = dir.File("pipe.WAV");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (bool save : {false, true}) {
    std::vector<std::string> args = {"info", fifo};
    if (save) args.insert(args.end(), {"--save", dir.File("x.txt")});
    // In a child with an alarm: a blocking open would end it by SIGALRM.
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(10);
      ::_exit(Tk6200(args).code == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "blocked or succeeded";
    EXPECT_FALSE(fs::exists(dir.File("x.txt")));
  }
}

// A small file system of its own, where root may mount one: a disk that fills up.
class SmallDisk {
 public:
  SmallDisk(const std::string& path, const char* size) : path_(path) {
    fs::create_directory(path);
    const std::string options = std::string("size=") + size;
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  uint64_t FreeBytes() const {
    struct statvfs st {};
    return ::statvfs(path_.c_str(), &st) == 0 ? uint64_t{st.f_bavail} * st.f_frsize : 0;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

// The capacity test on a card image whose disk fills up: the disk is named as the reason
// (the card is not called smaller), and the disk gets its space back.
TEST(WholeProcess, CapacityTestOnAFullDiskNamesTheDiskAndGivesTheSpaceBack) {
  TempDir dir;
  SmallDisk disk(dir.File("disk"), "6m");
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs of our own (needs root)";
  const std::string card = dir.File("disk/card.img");
  ASSERT_EQ(Tk6200({"mkimage", card, "--size", "64M"}).code, 0);
  const uint64_t before = disk.FreeBytes();
  Outcome r = Tk6200({"check", card, "--capacity", "--yes"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("The disk that holds " + card + " is full"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("smaller than it claims"), std::string::npos) << r.err;
  EXPECT_EQ((r.out + r.err).find("smaller than it claims"), std::string::npos);
  // What the test wrote is given back (a few pages of slack for the file system).
  EXPECT_GE(disk.FreeBytes() + (64u << 10), before);
  // The card is as it was: a later check reads the same file system.
  EXPECT_NE(Tk6200({"check", card}).out.find("no PROFILE.INI"), std::string::npos);
}

// A copy stopped by SIGTERM leaves neither a temporary file nor a partial copy; one
// stopped by SIGKILL leaves a hidden temporary file, which the next run removes.
TEST(WholeProcess, StoppedCopiesLeaveNothingBehind) {
  TempDir dir;
  const std::string source = dir.File("REC1.WAV");
  WriteBytes(source, MakeRecording(Fields("R1", "100315123456"), 244, 48u << 20));
  int run = 0;
  for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
    for (bool clean : {true, false}) {
      // A folder per run: the next run after a kill is a new process, which looks
      // through a folder once; this test's own process stands for it.
      const std::string dest = dir.File("dest" + std::to_string(run++));
      const std::vector<std::string> args =
          clean ? std::vector<std::string>{"clean", source, "--to", dest}
                : std::vector<std::string>{"rename", "--to", dest, source};
      SCOPED_TRACE(testing::PrintToString(args) + " " + std::to_string(signal));
      fs::remove_all(dest);
      fs::create_directory(dest);
      const pid_t child = ::fork();
      if (child == 0) ::_exit(Tk6200(args).code);
      // Stopped while its temporary file is being written.
      bool seen = false;
      for (int i = 0; i < 4000 && !seen; ++i) {
        for (const auto& entry : fs::directory_iterator(dest))
          seen |= entry.path().filename().string().find(".tk6200-") != std::string::npos;
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      ::kill(child, signal);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      if (!seen || !WIFSIGNALED(status)) continue;  // finished before the stop: nothing to judge
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(dest))
        left.push_back(entry.path().filename().string());
      if (signal != SIGKILL) {
        EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
        continue;
      }
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left[0].front(), '.') << left[0];
      EXPECT_NE(left[0].find(".tk6200-"), std::string::npos) << left[0];
      // The next run into the folder finds and removes it.
      EXPECT_EQ(Tk6200(args).code, 0);
      for (const auto& entry : fs::directory_iterator(dest))
        EXPECT_EQ(entry.path().filename().string().find(".tk6200-"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tk6200::cli
