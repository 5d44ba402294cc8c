#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/RegularFileReader.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;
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
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "folder");
  test::WriteBytes(dir.File("locked"), {1});
  ASSERT_EQ(::chmod(dir.File("locked").c_str(), 0), 0);
  const bool privileged = ::access(dir.File("locked").c_str(), R_OK) == 0;
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {dir.File("missing"), ENOENT}, {"", ENOENT},          {dir.File("pipe"), EINVAL},
      {dir.File("folder"), EISDIR},  {"/dev/null", EINVAL}, {dir.File("locked/x"), ENOTDIR},
  };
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
