/*
 * Checks that the reader opens regular files only, reads them whole up to a caller's limit, and
 * gives an errno for each kind of path it refuses. One reader is opened repeatedly within each
 * test, so reuse after both success and failure is covered too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/RegularFileReader.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;
using test::kNullDevice;
using test::TempDir;

TEST(RegularFileReader, ReadsRegularFilesWithinTheLimit) {
  TempDir dir;
  test::WriteBytes(dir.File("a"), {1, 2, 3, 4});
  RegularFileReader reader;
  ASSERT_EQ(reader.Open(dir.File("a")), 0);
  EXPECT_EQ(reader.Size(), 4u);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(reader.ReadAll(bytes, 4), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
  // The limit is inclusive: four bytes pass with 4 and fail with 3. The failure also empties the
  // vector, which still held the bytes of the read before.
  EXPECT_EQ(reader.ReadAll(bytes, 3), EFBIG);
  EXPECT_TRUE(bytes.empty());

  test::WriteBytes(dir.File("empty"), {});
  ASSERT_EQ(reader.Open(dir.File("empty")), 0);
  EXPECT_EQ(reader.ReadAll(bytes, 0), 0);
  EXPECT_TRUE(bytes.empty());
}

// A FIFO without a writer would block a plain open forever.
TEST(RegularFileReader, TellsMissingFromUnusable) {
  TempDir dir;
  fs::create_directory(dir.Path() / "folder");
  test::WriteBytes(dir.File("locked"), {1});
  struct Case {
    std::string path;
    int error;
  };
  std::vector<Case> cases = {
      {dir.File("missing"), ENOENT},
      {"", ENOENT},
      {dir.File("folder"), EISDIR},
      {kNullDevice, EINVAL},
  };
  // A path through a file: Windows finds no such path.
  cases.push_back({dir.File("locked/x"), test::kWindows ? ENOENT : ENOTDIR});
  // Stays true where permission bits don't exist, which skips the EACCES check at the end.
  bool privileged = true;
  if (test::kFifosAndLinksAvailable) {
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    cases.push_back({dir.File("pipe"), EINVAL});
  }
  if (test::kPermissionBitsAvailable) {
    ASSERT_EQ(::chmod(dir.File("locked").c_str(), 0), 0);
    // Root can read the file even with mode 0, so the refusal is expected only when access()
    // fails.
    privileged = ::access(dir.File("locked").c_str(), R_OK) == 0;
  }
  RegularFileReader reader;
  for (const Case& c : cases) {
    EXPECT_EQ(reader.Open(c.path), c.error) << c.path;
    EXPECT_FALSE(reader.IsOpen());
  }
  if (!privileged) {
    EXPECT_EQ(reader.Open(dir.File("locked")), EACCES);
  }
}

}  // namespace
}  // namespace tk6200
