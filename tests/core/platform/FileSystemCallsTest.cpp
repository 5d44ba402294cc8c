// The path calls and the folder reader with names the local code page of a Windows machine
// cannot spell: they must reach the same file as the name a user sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/FileIo.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileSystemCalls.h"
#include "platform/FolderReader.h"
#include "platform/RegularFileReader.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Latin with umlaut and sharp s, Greek, Chinese, and a character beyond the 16-bit plane.
const std::vector<std::string> kNames = {
    "Gr\xC3\xB6\xC3\x9F"
    "e.wav",                                                                         // Größe.wav
    "\xCE\xBD\xCF\x85\xCF\x87\xCF\x84\xCE\xB5\xCF\x81\xCE\xAF\xCE\xB4\xCE\xB1.wav",  // νυχτερίδα
    "\xE8\x9D\x99\xE8\x9D\xA0.WAV",                                                  // 蝙蝠
    "bat-\xF0\x9F\xA6\x87.wav",                                                      // bat-🦇
};

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Join(const TempDir& dir, const std::string& name) {
  return Utf8(dir.Path()) + PathSeparator() + name;
}

TEST(FileSystemCalls, NamesOutsideAsciiAreWrittenFoundReadAndRemoved) {
  TempDir dir;
  for (const auto& name : kNames) {
    SCOPED_TRACE(name);
    const std::string path = Join(dir, name);
    ASSERT_EQ(WriteFileAtomically(path, "content of " + name), 0);
    // The system sees the name the user gave, not a code-page spelling of it.
    EXPECT_TRUE(fs::exists(FromUtf8(path)));

    struct stat st {};
    ASSERT_EQ(StatPath(path, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), ("content of " + name).size());

    RegularFileReader reader;
    ASSERT_EQ(reader.Open(path), 0);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(reader.ReadAll(bytes, 1000), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "content of " + name);
  }

  FolderReader folder(Utf8(dir.Path()));
  ASSERT_TRUE(folder.IsOpen());
  std::vector<std::string> found;
  std::string name;
  while (folder.NextFile(name)) {
    found.push_back(name);
    FileDescriptor file(folder.OpenForReading(name));
    ASSERT_TRUE(file.IsOpen()) << name;
    char first[8] = {};
    EXPECT_EQ(ReadUpTo(file.Fd(), first, 7), 7u);
    EXPECT_EQ(std::string(first), "content");
  }
  std::vector<std::string> expected = kNames;
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);

  for (const auto& each : kNames) EXPECT_EQ(RemovePath(Join(dir, each)), 0) << each;
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(FileSystemCalls, SameFileTellsTheSourceFromAnotherFileBeside) {
  TempDir dir;
  const std::string a = Join(dir, kNames[0]);
  const std::string b = Join(dir, kNames[2]);
  ASSERT_EQ(WriteFileAtomically(a, "a"), 0);
  ASSERT_EQ(WriteFileAtomically(b, "a"), 0);
  EXPECT_TRUE(IsSameFile(a, a));
  // Same folder, same size, same content: still two files.
  EXPECT_FALSE(IsSameFile(a, b));
  EXPECT_FALSE(IsSameFile(a, Join(dir, "missing.wav")));
  // The same file by another spelling of its folder.
  EXPECT_TRUE(
      IsSameFile(a, Utf8(dir.Path()) + PathSeparator() + "." + PathSeparator() + kNames[0]));

  RegularFileReader reader;
  ASSERT_EQ(reader.Open(a), 0);
  EXPECT_TRUE(IsSameFile(reader.Fd(), a));
  EXPECT_FALSE(IsSameFile(reader.Fd(), b));
}

TEST(FolderReader, ListsPlainFilesOnlyAndFailsOnAMissingFolder) {
  TempDir dir;
  fs::create_directory(dir.Path() / "sub folder");
  ASSERT_EQ(WriteFileAtomically(Join(dir, "one.wav"), "1"), 0);
  FolderReader folder(Utf8(dir.Path()));
  std::vector<std::string> found;
  std::string name;
  while (folder.NextFile(name)) found.push_back(name);
  EXPECT_EQ(found, std::vector<std::string>{"one.wav"});
  EXPECT_LT(folder.OpenForReading("missing.wav"), 0);

  FolderReader missing(Join(dir, "no such folder"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.NextFile(name));
}

TEST(FileSystemCalls, TemporaryFolderExistsAndEndsWithASeparator) {
  const std::string folder = TemporaryFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == '/' || folder.back() == '\\');
  struct stat st {};
  ASSERT_EQ(StatPath(folder, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
}  // namespace tk6200
