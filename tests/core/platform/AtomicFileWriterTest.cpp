/*
 * Checks that a file is either replaced whole or left as it was. Each test writes into its own
 * temporary folder, then compares the error code, the target's content and, in many cases, the
 * number of folder entries, which gives away a forgotten temporary file. Most tests use the
 * one-call form; the last one drives the writer by hand and stops before the commit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/AtomicFileWriter.h"
#include "support/FileSizeLimit.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// Counts direct entries only, folders and links included; the iterator leaves out the dot entries.
std::size_t EntryCount(const TempDir& dir) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++count;
  return count;
}

TEST(AtomicFileWriter, CreatesAndReplacesKeepingPermissions) {
  TempDir dir;
  const std::string path = dir.File("set.kvprof");
  EXPECT_EQ(WriteFileAtomically(path, "first"), 0);
  EXPECT_EQ(ReadText(path), "first");

  SKIP_WITHOUT_PERMISSION_BITS();
  // 0640 differs from the usual mode of a new file, so a replacement that did not take over the
  // old mode would show.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(WriteFileAtomically(path, "second, longer"), 0);
  EXPECT_EQ(ReadText(path), "second, longer");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits, which st_mode holds beside the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntryCount(dir), 1u) << "no temporary file is left";
}

TEST(AtomicFileWriter, KeepModeNeverReplaces) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  WriteText(path, "the user's");
  // The refusal must come back as EEXIST, so a caller can tell it from a failed write.
  EXPECT_EQ(WriteFileAtomically(path, "new", AtomicFileWriter::Existing::kKeep), EEXIST);
  EXPECT_EQ(ReadText(path), "the user's");
  EXPECT_EQ(EntryCount(dir), 1u);
  EXPECT_EQ(WriteFileAtomically(dir.File("fresh.txt"), "new", AtomicFileWriter::Existing::kKeep),
            0);
  EXPECT_EQ(ReadText(dir.File("fresh.txt")), "new");
}

TEST(AtomicFileWriter, WritesThroughASymbolicLink) {
  TempDir dir;
  fs::create_directory(dir.Path() / "real");
  const std::string real = dir.File("real/list.LST");
  WriteText(real, "old");
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  // Renaming a new file onto the link's own path would replace the link and leave the real file
  // old, so the link has to be resolved first.
  fs::create_symlink(real, dir.File("link.LST"));
  EXPECT_EQ(WriteFileAtomically(dir.File("link.LST"), "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.File("link.LST")));
  EXPECT_EQ(ReadText(real), "new");
}

TEST(AtomicFileWriter, RefusesTargetsThatAreNoRegularFiles) {
  TempDir dir;
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "folder");
  struct Case {
    std::string target;
    int error;
  } cases[] = {
      {dir.File("pipe"), EINVAL},          {dir.File("folder"), EISDIR},
      {dir.File("folder") + "/", EISDIR},  {"", EISDIR},
      {dir.File("missing/x.txt"), ENOENT},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteFileAtomically(c.target, "x"), c.error) << c.target;
  // Only the pipe and the folder are there: no refused write left a temporary file, and the
  // missing folder was not created.
  EXPECT_EQ(EntryCount(dir), 2u);
}

// A rename needs write permission on the folder, not on the file it replaces. The writer must
// therefore honour the file's own read-only mode, or 0444 would protect nothing.
TEST(AtomicFileWriter, ReadOnlyFileStaysProtected) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  const std::string path = dir.File("locked.txt");
  WriteText(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(WriteFileAtomically(path, "new"), EACCES);
  EXPECT_EQ(ReadText(path), "old");
}

TEST(AtomicFileWriter, FullDiskLeavesTheOldFileByteForByte) {
  TempDir dir;
  const std::string path = dir.File("set.kvprof");
  const std::string old(100, 'o');
  WriteText(path, old);
  if (!test::FileSizeLimitAvailable()) GTEST_SKIP() << "no file size limit on this system";
  // 4096 bytes against a limit of 512 make the write fail part way. The limit reports EFBIG where
  // a full disk would report ENOSPC.
  const int result = test::RunWithFileSizeLimit(
      512, [&] { return WriteFileAtomically(path, std::string(4096, 'n')); });
  if (result == 255) GTEST_SKIP() << "no file size limit here";
  EXPECT_EQ(result, EFBIG);
  EXPECT_EQ(ReadText(path), old);
  EXPECT_EQ(EntryCount(dir), 1u) << "the partial temporary file is removed";
}

TEST(AtomicFileWriter, NothingHappensWithoutCommit) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  WriteText(path, "old");
  {
    // The inner scope destroys the writer before the checks, so its clean-up has run by then.
    AtomicFileWriter writer(path);
    ASSERT_EQ(writer.Open(), 0);
    ASSERT_EQ(writer.Write("half"), 0);
  }
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_EQ(EntryCount(dir), 1u);
}

}  // namespace
}  // namespace tk6200
