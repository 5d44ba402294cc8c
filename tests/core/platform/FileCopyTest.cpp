/*
 * Runs file copies between real files and checks both the returned errno value and what is left on
 * disk. The fixture gives each test a fresh folder with a source and a target path, but creates
 * neither file. Later tests force failures through a device that is always full and through a
 * limit on file size, to see which targets are removed and which stay.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "PlatformTestSupport.h"
#include "platform/FileCopy.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;
using test::PatternBytes;
using test::ReadBytes;
using test::WriteBytes;

class FileCopyTest : public ::testing::Test {
 protected:
  // Must stay the first member: the two paths below are built from it, and members are initialised
  // in the order they are declared.
  test::TempDir dir_;
  std::string source_ = dir_.File("source.wav");
  std::string target_ = dir_.File("target.wav");
};

TEST_F(FileCopyTest, OverwriteDecidesWhatHappensToAnExistingTarget) {
  // Larger than one copy chunk and not a multiple of it.
  const auto content = PatternBytes((1 << 20) + 123, 1);
  // 1572871 bytes against 1048699 in the source, so a target that was not cut to length would keep
  // some 500 KB of the old data.
  const auto old = PatternBytes((3 << 19) + 7, 2);  // longer: must not leave a tail
  struct Case {
    const char* name;
    bool targetExists;
    bool overwrite;
    int result;
    bool targetIsCopy;
  };
  for (const Case& c : std::vector<Case>{{"new target", false, false, 0, true},
                                         {"new target, overwrite", false, true, 0, true},
                                         {"existing kept", true, false, EEXIST, false},
                                         {"existing replaced", true, true, 0, true}}) {
    SCOPED_TRACE(c.name);
    // Each case starts without a target; removing a file that is not there is no error.
    fs::remove(target_);
    WriteBytes(source_, content);
    if (c.targetExists) WriteBytes(target_, old);
    EXPECT_EQ(CopyHostFile(source_, target_, c.overwrite), c.result);
    EXPECT_EQ(ReadBytes(target_), c.targetIsCopy ? content : old);
    EXPECT_EQ(ReadBytes(source_), content);
  }
}

TEST_F(FileCopyTest, CopyKeepsTheModificationTime) {
  WriteBytes(source_, PatternBytes(1000, 3));
  // The first entry is the access time and the second the modification time. They differ, so a
  // mix-up of the two would show.
  struct timespec times[2] = {{1600000000, 0}, {1500000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source_.c_str(), times, 0), 0);
  ASSERT_EQ(CopyHostFile(source_, target_, false), 0);
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  // Only whole seconds are compared, as not every file system keeps nanoseconds.
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
}

// Emptying the target before reading would destroy the source here. The two links have other
// names, so comparing paths would not catch them; the files themselves must be compared.
TEST_F(FileCopyTest, RefusesToCopyAFileOntoItself) {
  const auto content = PatternBytes(5000, 4);
  WriteBytes(source_, content);
  std::string hardLink = dir_.File("link.wav");
  std::string symLink = dir_.File("sym.wav");
  ASSERT_EQ(::link(source_.c_str(), hardLink.c_str()), 0);
  ASSERT_EQ(::symlink(source_.c_str(), symLink.c_str()), 0);
  for (const auto& target : {source_, hardLink, symLink}) {
    SCOPED_TRACE(target);
    // Overwriting is allowed, so the refusal can not come from the target merely existing.
    EXPECT_EQ(CopyHostFile(source_, target, true), EINVAL);
    EXPECT_EQ(ReadBytes(source_), content);
  }
}

TEST_F(FileCopyTest, SourceThatCannotBeReadCreatesNoTarget) {
  EXPECT_EQ(CopyHostFile(dir_.File("missing.wav"), target_, false), ENOENT);
  EXPECT_EQ(CopyHostFile(dir_.Path().string(), target_, true), EISDIR);
  // The source has to be opened before the target is created, or an empty target would be left
  // behind.
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(FileCopyTest, TargetFolderMissingReportsTheError) {
  WriteBytes(source_, PatternBytes(10, 5));
  EXPECT_EQ(CopyHostFile(source_, dir_.File("no/such/folder.wav"), false), ENOENT);
}

TEST_F(FileCopyTest, FailedWriteToAnExistingDeviceIsReportedAndTheDeviceLeftAlone) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteBytes(source_, PatternBytes(70000, 6));
  // This device accepts being opened and fails each write with ENOSPC, so the error arises in the
  // middle of the copy.
  EXPECT_EQ(CopyHostFile(source_, "/dev/full", true), ENOSPC);
  EXPECT_EQ(CopyHostFile(source_, "/dev/full", false), EEXIST);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));  // not removed: the copy did not create it
}

// A file-size limit makes writes into a new file fail part way, as a full card would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write returns EFBIG instead.
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays, since an ordinary process could not
    // raise it again when the old values are put back.
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  bool Ok() const { return ok_; }

 private:
  struct rlimit old_ {};
  sighandler_t oldHandler_;
  bool ok_ = false;
};

TEST_F(FileCopyTest, FailedCopyRemovesTheTargetItCreatedButKeepsOneItFound) {
  const auto content = PatternBytes(256 << 10, 7);
  WriteBytes(source_, content);
  std::string existing = dir_.File("existing.wav");
  WriteBytes(existing, PatternBytes(100, 8));
  // The results are kept and checked after the scope ends, so that the test's own output is not
  // written under the limit.
  int created = 0, overwritten = 0;
  {
    // 64 KiB lets the first part of the 256 KiB through, so the failure comes after the target has
    // been opened and partly written.
    FileSizeLimit limit(64 * 1024);
    if (!limit.Ok()) GTEST_SKIP() << "cannot limit the file size";
    created = CopyHostFile(source_, target_, false);
    overwritten = CopyHostFile(source_, existing, true);
  }
  EXPECT_EQ(created, EFBIG);
  EXPECT_FALSE(fs::exists(target_));
  EXPECT_EQ(overwritten, EFBIG);
  EXPECT_TRUE(fs::exists(existing));  // its bytes are gone, but it was not ours to delete
}

}  // namespace
}  // namespace tk6200
