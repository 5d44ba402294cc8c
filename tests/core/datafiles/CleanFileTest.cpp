/*
 * Tests the cleaning of a recording: the block between the 44-byte wave header and the samples is
 * cut out, and the two sizes in the header are set for the shorter file. The file tests build a
 * recording in a temporary folder, often with patched header fields, run CleanDataFile and compare
 * the target with the source. The offsets used are 4 for the RIFF size, 16 for the format chunk's
 * size, 40 for the data size, 44 for the end of the header and 288 for the first sample after a
 * 244-byte block. Failure tests check the message and what is left on disk.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/CleanFile.h"
#include "support/AllocatedBytes.h"
#include "support/FileSizeLimit.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::BlockFields;
using test::GetLe32;
using test::MakeRecording;
using test::ReadBytes;
using test::RunCommand;
using test::ShellQuote;
using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// Copies the bytes from the given offset to the end. The offset must not exceed bytes.size(),
// since the iterator arithmetic is unchecked.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& bytes, size_t from) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<long>(from), bytes.end());
}

TEST(ComputeCleanSizes, ThreeKindsOfSourceSizes) {
  struct Case {
    const char* name;
    // The format and data chunk sizes as the source's header states them, and the length of the
    // block to cut. The size below is the length of the whole source file, which may contradict
    // them.
    uint32_t format, data, block;
    uint64_t size;
    uint32_t riff, newData;
  } cases[] = {
      // The data size counts the block: both sizes shrink by the block.
      {"counts block", 16, 1244, 244, 44 + 1244, 36 + 1000, 1000},
      // The data size already leaves the block out: only the RIFF size is set.
      {"leaves block out", 16, 1000, 244, 44 + 1244, 36 + 1000, 1000},
      // Neither: the sizes of what the copy holds, never more and never wrapped.
      {"trailing bytes", 16, 900, 244, 44 + 1244, 1244 + 44 - 244 - 8, 900 - 244},
      {"cut off", 16, 100000, 244, 44 + 1244, 36 + 1000, 1000},
      {"unfinished, sizes 0", 16, 0, 244, 44 + 1244, 36 + 1000, 1000},
      {"ends inside the block", 16, 0, 1000, 44 + 500, 36, 0},
      {"ends inside the header", 0, 0, 244, 20, 36, 0},
      {"only header left", 16, 244, 244, 44 + 244, 36, 0},
      // Found by fuzzing: a 12-byte format chunk makes the sizes agree, but after the
      // 44-byte header the copy holds 4 bytes fewer than the data size says.
      {"short format chunk", 12, 70, 33, 110, 102 - 33, 33},
      {"largest file", 16, 4294967250u, 244, 4294967294ull, 4294967286u - 244, 4294967250u - 244},
  };
  // The RIFF size follows from the file length: 1288 - 244 - 8 = 1036, and never less than 36 for
  // a bare header. The data size is capped by what the copy holds: the short format chunk claims
  // 70 - 33 = 37 bytes, but 110 - 33 - 44 = 33 are there, so 33 is expected.
  for (const auto& c : cases) {
    CleanSizes sizes = ComputeCleanSizes(c.format, c.data, c.block, c.size);
    EXPECT_EQ(sizes.riffSize, c.riff) << c.name;
    EXPECT_EQ(sizes.dataSize, c.newData) << c.name;
  }
}

TEST(CleanDataFile, RemovesTheBlockAndFixesTheSizes) {
  TempDir dir;
  const std::string source = dir.File("REC001.WAV");
  const std::string target = dir.File("REC001_c.WAV");
  auto recording = MakeRecording(BlockFields{}, 244, 5000);
  WriteBytes(source, recording);
  CleanResult result = CleanDataFile(source, target);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.message, "");
  auto out = ReadBytes(target);
  // 44 + 244 + 5000 = 5288 bytes go in and 5044 come out. The RIFF size is then 5036, because it
  // leaves out the RIFF tag and the size field itself, 8 bytes together.
  ASSERT_EQ(out.size(), recording.size() - 244);
  EXPECT_EQ(GetLe32(out, 4), out.size() - 8);
  EXPECT_EQ(GetLe32(out, 40), 5000u);
  // The whole header is compared, so a change to the format fields between the two sizes would
  // show as well.
  auto expectedHeader = test::MakeWaveHeader(static_cast<uint32_t>(out.size() - 8), 5000);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 44), expectedHeader);
  EXPECT_EQ(Tail(out, 44), test::MakeSamples(5000));
  EXPECT_EQ(ReadBytes(source), recording) << "the source is never changed";
}

TEST(CleanDataFile, SizeCasesOnFiles) {
  struct Case {
    const char* name;
    uint32_t dataSize;  // as stored in the source
    uint32_t riffOut, dataOut;
  } cases[] = {
      {"leaves block out", 1000, 36 + 1000, 1000},
      {"claims more than it holds", 7000, 36 + 1000, 1000},
      {"claims less than its block", 0, 36 + 1000, 1000},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto recording = MakeRecording(BlockFields{}, 244, 1000);
    // The file holds 44 + 244 + 1000 = 1288 bytes in each round and just the claim in its header
    // varies. A claim of 7000 and one of 0 must both end as 1000, the bytes that are really there.
    test::PutLe32(recording, 40, c.dataSize);
    // 12345 fits none of the cases, so a right RIFF size in the target cannot have been derived
    // from the stored one.
    test::PutLe32(recording, 4, 12345);
    WriteBytes(dir.File("s.WAV"), recording);
    ASSERT_TRUE(CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV")).ok) << c.name;
    auto out = ReadBytes(dir.File("t.WAV"));
    EXPECT_EQ(out.size(), 44u + 1000u);
    EXPECT_EQ(GetLe32(out, 4), c.riffOut) << c.name;
    EXPECT_EQ(GetLe32(out, 40), c.dataOut) << c.name;
  }
}

TEST(CleanDataFile, BlockLengthDecidesWhatIsRemoved) {
  struct Case {
    const char* name;
    uint32_t length;
    std::string firmware;
    size_t removed;
  } cases[] = {
      // The identification does not make a 176-byte block longer here.
      {"short with TK6200 id", 176, test::kTk6200Id, 176}, {"short plain", 176, "", 176},
      {"short with TK310 id", 176, test::kTk310Id, 176},   {"33", 33, "", 33},
      {"long TK6200 block", 300, test::kTk6200Id, 300},
  };
  for (const auto& c : cases) {
    TempDir dir;
    BlockFields f;
    // The length stated inside the block decides the cut, whatever identification stands beside
    // it.
    f.length = c.length;
    f.firmware = c.firmware;
    // The room for the block is at least 244 bytes, even when the block states fewer. With a
    // length of 176 the source has 44 + 244 + 2000 = 2288 bytes and the target 2112: the other 68
    // bytes of that room stay in front of the samples.
    auto recording = MakeRecording(f, std::max<size_t>(c.length, 244), 2000);
    WriteBytes(dir.File("s.WAV"), recording);
    ASSERT_TRUE(CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV")).ok) << c.name;
    auto out = ReadBytes(dir.File("t.WAV"));
    EXPECT_EQ(out.size(), recording.size() - c.removed) << c.name;
    EXPECT_EQ(Tail(out, 44), Tail(recording, 44 + c.removed)) << c.name;
    EXPECT_EQ(GetLe32(out, 40), GetLe32(recording, 40) - c.removed) << c.name;
  }
}

// A recording without samples is 288 bytes long and is cleaned, not refused. What remains is a
// bare header with a RIFF size of 44 - 8 = 36 and a data size of 0.
TEST(CleanDataFile, HeaderAndBlockOnlyGivesHeaderOnly) {
  TempDir dir;
  WriteBytes(dir.File("s.WAV"), MakeRecording(BlockFields{}, 244, 0));
  ASSERT_TRUE(CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV")).ok);
  auto out = ReadBytes(dir.File("t.WAV"));
  ASSERT_EQ(out.size(), 44u);
  EXPECT_EQ(GetLe32(out, 4), 36u);
  EXPECT_EQ(GetLe32(out, 40), 0u);
}

// A recording the recorder never finished, or one cut off by a full card: the copy's
// sizes are those of the bytes it holds.
TEST(CleanDataFile, CutOffAndUnfinishedRecordingsGetTheirTrueSizes) {
  TempDir dir;
  struct Case {
    const char* name;
    uint32_t riffSize, dataSize;  // as the recorder left them
  } cases[] = {{"unfinished", 0, 0}, {"cut off", 36 + 244 + 900000, 244 + 900000}};
  for (const auto& c : cases) {
    // Both rounds hold 44 + 244 + 3000 = 3288 bytes, while the cut-off header claims 900244 bytes
    // of data. The target has to say 3036 and 3000 either way.
    auto recording = MakeRecording(BlockFields{}, 244, 3000);
    test::PutLe32(recording, 4, c.riffSize);
    test::PutLe32(recording, 40, c.dataSize);
    WriteBytes(dir.File("s.WAV"), recording);
    // The second round finds the t.WAV of the first and must still succeed: without a third
    // argument an existing target is replaced.
    ASSERT_TRUE(CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV")).ok) << c.name;
    auto out = ReadBytes(dir.File("t.WAV"));
    ASSERT_EQ(out.size(), 44u + 3000u) << c.name;
    EXPECT_EQ(GetLe32(out, 4), out.size() - 8) << c.name;
    EXPECT_EQ(GetLe32(out, 40), 3000u) << c.name;
  }
}

TEST(CleanDataFile, RefusalsLeaveTheTargetAlone) {
  TempDir dir;
  BlockFields tk310;
  // With this identification and the default block length the source is refused, whereas
  // BlockLengthDecidesWhatIsRemoved expects a 176-byte block with the same identification to be
  // cleaned. A change to the format check has to keep both results.
  tk310.firmware = test::kTk310Id;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"plain.WAV", test::MakeWave(std::vector<uint8_t>(3000, 0x7f))},
      {"tk310.WAV", MakeRecording(tk310)},
      {"notes.txt", std::vector<uint8_t>(500, 'n')},
      {"short.WAV", std::vector<uint8_t>(30, 0)},
  };
  for (const auto& c : cases) {
    const std::string source = dir.File(c.name);
    const std::string target = dir.File(std::string("out_") + c.name);
    WriteBytes(source, c.bytes);
    WriteBytes(target, std::vector<uint8_t>(100, 1));  // the user's file stays
    CleanResult result = CleanDataFile(source, target);
    EXPECT_FALSE(result.ok);
    // A plain wave file, another recorder's file, a text and a file shorter than the header all
    // get this one message, without the chunk sizes that the next test looks for.
    EXPECT_EQ(result.message, "File '" + source + "' has NOT the format of a TK6200 data file!");
    EXPECT_EQ(ReadBytes(target), std::vector<uint8_t>(100, 1)) << c.name;
    // Nor is a missing target created.
    EXPECT_FALSE(CleanDataFile(source, dir.File("new_") + c.name).ok);
    EXPECT_FALSE(fs::exists(dir.File("new_") + c.name)) << c.name;
  }
}

// Chunk sizes that disagree with each other or with the layout: no copy, and the
// message says why.
TEST(CleanDataFile, ChunkSizesThatDisagreeAreRefused) {
  TempDir dir;
  struct Case {
    const char* name;
    // Both values are patched into an otherwise good recording. A data size of 0 passes as
    // unfinished, but 1 and 100 are neither 0 nor enough for the 244-byte block. 0xFFFFFFF0 is
    // there for sums in 32 bits, where adding 16 gives 0.
    uint32_t formatSize, dataSize;
  } cases[] = {
      {"data smaller than the block", 16, 100},
      {"data of one byte", 16, 1},
      {"format size wrapping", 0xFFFFFFF0u, 244 + 1000},
      {"format size 18", 18, 244 + 1000},
      {"format size 0", 0, 244 + 1000},
  };
  for (const auto& c : cases) {
    auto recording = MakeRecording(BlockFields{}, 244, 1000);
    test::PutLe32(recording, 16, c.formatSize);
    test::PutLe32(recording, 40, c.dataSize);
    WriteBytes(dir.File("s.WAV"), recording);
    CleanResult result = CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV"));
    EXPECT_FALSE(result.ok) << c.name;
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix check. The text after the format size is left open; that size has to appear
    // unsigned, as 4294967280 in the wrapping case.
    EXPECT_EQ(result.message.rfind("File '" + dir.File("s.WAV") +
                                       "' has NOT the format of a TK6200 data file! Its chunk "
                                       "sizes disagree (format chunk " +
                                       std::to_string(c.formatSize) + " bytes",
                                   0),
              0u)
        << result.message;
    EXPECT_FALSE(fs::exists(dir.File("t.WAV"))) << c.name;
  }
}

TEST(CleanDataFile, UnreadableSourceAndUncreatableTarget) {
  TempDir dir;
  const std::string missing = dir.File("missing.WAV");
  CleanResult result = CleanDataFile(missing, dir.File("t.WAV"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "Unable to read file '" + missing + "'!");
  EXPECT_FALSE(fs::exists(dir.File("t.WAV")));
  // Devices and pipes are no targets: the copy could never be put in place whole.
  std::vector<std::string> targets = {dir.File("none/t.WAV"), dir.Path().string(),
                                      test::kNullDevice};
  if (test::kFifosAndLinksAvailable) {
    // A FIFO as the source must not block.
    ASSERT_EQ(::mkfifo(dir.File("pipe.WAV").c_str(), 0600), 0);
    result = CleanDataFile(dir.File("pipe.WAV"), dir.File("t.WAV"));
    EXPECT_EQ(result.message, "Unable to read file '" + dir.File("pipe.WAV") + "'!");
    EXPECT_FALSE(fs::exists(dir.File("t.WAV")));
    // The FIFO serves twice: above as a source that nobody writes to, below as a target that must
    // be refused.
    targets.push_back(dir.File("pipe.WAV"));
  }

  // A good source, so that each refusal below comes from the target: a missing folder, a
  // directory, a device or the FIFO.
  WriteBytes(dir.File("s.WAV"), MakeRecording(BlockFields{}));
  for (const std::string& target : targets) {
    result = CleanDataFile(dir.File("s.WAV"), target);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Unable to create file '" + target + "'!");
  }
}

TEST(CleanDataFile, NeverTargetsTheSourceItself) {
  TempDir dir;
  const std::string source = dir.File("REC.WAV");
  auto recording = MakeRecording(BlockFields{}, 244, 3000);
  WriteBytes(source, recording);
  // A hard link has its own name but is the same file, so comparing path texts would miss it.
  fs::create_hard_link(source, dir.File("hard.WAV"));
  // The folder has to exist, or the path sub/../REC.WAV would not lead back to the source.
  fs::create_directory(dir.Path() / "sub");
  std::vector<std::string> targets = {source, dir.File("hard.WAV"), dir.File("sub/../REC.WAV")};
  if (test::kFifosAndLinksAvailable) {
    fs::create_symlink(source, dir.File("link.WAV"));
    targets.push_back(dir.File("link.WAV"));
  }
  for (const auto& target : targets) {
    CleanResult result = CleanDataFile(source, target);
    EXPECT_FALSE(result.ok) << target;
    EXPECT_EQ(result.message, "Unable to create file '" + target + "'!");
    // Checked after each target, because opening the source for writing with truncation would
    // already destroy it, even if the copy then failed.
    EXPECT_EQ(ReadBytes(source), recording) << target;
  }
  // The same through a link as the source.
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  // Now the link is the source and the real file the target, so the link has to be followed on the
  // source side too.
  CleanResult result = CleanDataFile(dir.File("link.WAV"), source);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(ReadBytes(source), recording);
}

TEST(CleanDataFile, FullDiskLeavesTheOldTargetByteForByte) {
  TempDir dir;
  WriteBytes(dir.File("s.WAV"), MakeRecording(BlockFields{}, 244, 64 << 10));
  const std::vector<uint8_t> old(5000, 'o');
  WriteBytes(dir.File("t.WAV"), old);
  const std::string expected = "Error while writing file '" + dir.File("t.WAV") + "' !";
  if (!test::FileSizeLimitAvailable()) GTEST_SKIP() << "no file size limit on this system";
  // The copy needs 44 + 65536 = 65580 bytes but may write 16384, so it breaks off part way. The
  // comparison comes back as a number: 1 when the message was the expected one, 0 when not. 255
  // means the limit could not be used.
  const int result = test::RunWithFileSizeLimit(16 << 10, [&] {
    return CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV")).message == expected;
  });
  if (result == 255) GTEST_SKIP() << "no file size limit here";
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadBytes(dir.File("t.WAV")), old);
  // The two entries are s.WAV and the old t.WAV; a partly written copy would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2) << "no temporary file left";
}

TEST(CleanDataFile, ExistingTargetIsKeptUnlessReplacing) {
  TempDir dir;
  WriteBytes(dir.File("s.WAV"), MakeRecording(BlockFields{}, 244, 3000));
  WriteBytes(dir.File("t.WAV"), {1, 2, 3});
  // The third argument set to false forbids replacing. The message is the one for a target that
  // cannot be created, so a caller cannot tell the two apart by the text. With true the same call
  // succeeds and the 3 bytes become 3044.
  CleanResult result = CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV"), false);
  EXPECT_EQ(result.message, "Unable to create file '" + dir.File("t.WAV") + "'!");
  EXPECT_EQ(ReadBytes(dir.File("t.WAV")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV"), true).ok);
  EXPECT_EQ(fs::file_size(dir.File("t.WAV")), 44u + 3000u);
}

TEST(CleanDataFile, LargeRecordingStreamsIdentically) {
  TempDir dir;
  // Several copy buffers, with a hole in the middle and one at the end.
  auto recording = MakeRecording(BlockFields{}, 244, (5 << 20) / 2);
  WriteBytes(dir.File("s.WAV"), recording);
  {
    // Opened without O_TRUNC, so that the recording just written stays and can be given holes.
    int fd = ::open(dir.File("s.WAV").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
#ifdef __linux__
    // Punching turns the range into zeros and KEEP_SIZE leaves the file length alone. A file
    // system that cannot punch keeps its data, which is accepted because the expected bytes are
    // read back from the file below.
    ASSERT_EQ(::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 1 << 20, 2 << 20) == 0 ||
                  errno == EOPNOTSUPP,
              true);
#endif
    // The extra 1 MiB is a hole the header's sizes know nothing of. The RIFF size in the target
    // must cover it all the same.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(recording.size() + (1 << 20))), 0);
    ::close(fd);
  }
  recording = ReadBytes(dir.File("s.WAV"));  // what the holes read as
  ASSERT_TRUE(CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV")).ok);
  auto out = ReadBytes(dir.File("t.WAV"));
  ASSERT_EQ(out.size(), recording.size() - 244);
  EXPECT_TRUE(Tail(out, 44) == Tail(recording, 288));
  EXPECT_EQ(GetLe32(out, 4), out.size() - 8);
}

// What the desktop program shows while a large recording is cleaned: the sample bytes
// done, rising, ending at all of them; for sources with holes, and for targets on the
// same and on another file system (where the kernel cannot copy between them).
TEST(CleanDataFile, ProgressRisesToTheSampleBytesWhereverTheTargetIs) {
  TempDir dir;
  struct Source {
    const char* name;
    size_t samples;
    bool holes;
  };
  const Source sources[] = {
      {"no samples", 0, false},
      {"small", 3000, false},
      {"more than one step of the kernel's copy", (20 << 20) + 7, false},
      {"holes in the middle and at the end", (5 << 20) / 2, true},
  };
  std::vector<std::string> folders = {dir.Path().string()};
  // Another file system, when the machine has one: the copy then goes through this
  // program.
  const char* other = nullptr;
#ifdef __linux__
  struct stat here {};
  struct stat shm {};
  // mkdtemp writes the final name into this array and returns a pointer to it, so the array has to
  // outlive removeOther, which keeps that pointer.
  char otherTemplate[] = "/dev/shm/tk6200-clean-XXXXXX";
  other = ::mkdtemp(otherTemplate);
  // A differing device number shows that the folder really lies on another file system. Without
  // one, the test runs with the temporary folder alone.
  if (other != nullptr && ::stat(dir.Path().c_str(), &here) == 0 && ::stat(other, &shm) == 0 &&
      here.st_dev != shm.st_dev)
    folders.push_back(other);
#endif
  // Deletes the second folder when the test ends, also when a failed ASSERT returns early. It
  // covers a folder that was made but not used because its device was the same; null means none
  // was made.
  struct RemoveOther {
    const char* path;
    ~RemoveOther() {
      if (path != nullptr) fs::remove_all(path);
    }
  } removeOther{other};
  for (const Source& c : sources) {
    const std::string source = dir.File("s.WAV");
    auto recording = MakeRecording(BlockFields{}, 244, c.samples);
    WriteBytes(source, recording);
    // The first hole runs from 1 MiB to 2 MiB, inside the 2.5 MiB of samples. The file then grows
    // from 2621728 to 3670304 bytes, so the progress has to end at 3670304 - 288 = 3670016.
    if (c.holes) {
      int fd = ::open(source.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
#ifdef __linux__
      (void)::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 1 << 20, 1 << 20);
#endif
      ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(recording.size() + (1 << 20))), 0);
      ::close(fd);
      recording = ReadBytes(source);
    }
    for (const std::string& folder : folders) {
      SCOPED_TRACE(std::string(c.name) + " into " + folder);
      const std::string target = folder + "/t.WAV";
      std::vector<std::pair<uint64_t, uint64_t>> seen;
      CleanResult result =
          CleanDataFile(source, target, true, CleanMetadata::kNone,
                        [&seen](uint64_t done, uint64_t total) { seen.emplace_back(done, total); });
      ASSERT_TRUE(result.ok) << result.message;
      const uint64_t samples = recording.size() - 288;
      // A recording without samples has to report too. As the values must rise strictly and end at
      // 0, that is exactly one call, with 0 of 0.
      ASSERT_FALSE(seen.empty());
      for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].second, samples);
        if (i > 0) {
          EXPECT_GT(seen[i].first, seen[i - 1].first);
        }
      }
      EXPECT_EQ(seen.back().first, samples);
      auto out = ReadBytes(target);
      ASSERT_EQ(out.size(), recording.size() - 244);
      EXPECT_TRUE(Tail(out, 44) == Tail(recording, 288));
      // Removed so that the next source starts again without a target in this folder.
      fs::remove(target);
    }
  }
}

// The size limit on sparse files: nothing near 4 GiB is ever written, since only the data
// ranges of the source are copied.
TEST(CleanDataFile, SizeLimitOnSparseRecordings) {
  // Windows copies every byte of a sparse file: gibibytes of disk for this test.
  if (test::kWindows) GTEST_SKIP() << "no copies that keep holes on this system";
  TempDir dir;
  auto head = MakeRecording(BlockFields{}, 244, 4096);
  // The limit is 2^32 - 2 bytes for the whole source file. One byte more is refused, although
  // 4294967295 - 8 would still fit the 32-bit RIFF size.
  const uint64_t largest = 4294967294ull;
  for (uint64_t size : {largest, largest + 1}) {
    const std::string source = dir.File("big" + std::to_string(size) + ".WAV");
    auto bytes = head;
    test::PutLe32(bytes, 4, static_cast<uint32_t>(size - 8));
    test::PutLe32(bytes, 40, static_cast<uint32_t>(size - 44));
    WriteBytes(source, bytes);
    // Extends the 4384 bytes written so far with a hole. Where holes are not supported this would
    // fill the disk space for real, hence the check of the allocated bytes that follows.
    fs::resize_file(source, size);
    if (test::FileAllocatedBytes(source) > (64 << 20)) GTEST_SKIP() << "no sparse files here";

    const std::string target = dir.File("out" + std::to_string(size) + ".WAV");
    CleanResult result = CleanDataFile(source, target);
    if (size > largest) {
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.message, "File size exceeds maximum '" + source + "'!");
      EXPECT_FALSE(fs::exists(target));
      continue;
    }
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(fs::file_size(target), size - 244);
    EXPECT_LT(test::FileAllocatedBytes(target), 64u << 20) << "holes stay holes";
    int fd = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Just the start is read back, since the whole target would need 4 GiB of memory: the header,
    // the 4096 sample bytes and 16 bytes of the hole, which must be zeros.
    std::vector<uint8_t> start(44 + 4096 + 16);
    ASSERT_EQ(::pread(fd, start.data(), start.size(), 0), static_cast<ssize_t>(start.size()));
    ::close(fd);
    // 4294967294 - 252 = 4294967042 for the RIFF size and 4294967294 - 288 = 4294967006 for the
    // data size, both close below the 32-bit limit.
    EXPECT_EQ(GetLe32(start, 4), static_cast<uint32_t>(size - 8 - 244));
    EXPECT_EQ(GetLe32(start, 40), static_cast<uint32_t>(size - 44 - 244));
    EXPECT_EQ(std::vector<uint8_t>(start.begin() + 44, start.begin() + 44 + 4096),
              test::MakeSamples(4096));
    EXPECT_EQ(std::vector<uint8_t>(start.begin() + 44 + 4096, start.end()),
              std::vector<uint8_t>(16, 0));
    fs::remove(target);
  }
}

// Python's wave module as an independent reader of the cleaned file.
TEST(CleanDataFile, CleanedFileReadsAsPlainWave) {
  // The system's interpreter starts fastest; any other on the path serves too.
  const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  // Importing the module checks for the interpreter and for wave in one go, and the test is
  // skipped if either is missing.
  if (RunCommand(python + " -c 'import wave' 2>/dev/null") != 0) GTEST_SKIP() << "no python3";
  TempDir dir;
  WriteBytes(dir.File("s.WAV"), MakeRecording(BlockFields{}, 244, 6000));
  ASSERT_TRUE(CleanDataFile(dir.File("s.WAV"), dir.File("t.WAV")).ok);
  std::string output;
  ASSERT_EQ(RunCommand(python +
                           " -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                           "f=w.readframes(w.getnframes()); print(w.getnframes(), len(f), "
                           "w.getframerate())\" " +
                           ShellQuote(dir.File("t.WAV")),
                       &output),
            0);
  // The recording was made with 6000 bytes of samples. At 2 bytes a frame the reader finds 3000
  // frames, at a rate of 384000 per second.
  EXPECT_EQ(output, "3000 6000 384000\n");
}

TEST(SuggestCleanName, UnderscoreCBeforeTheExtension) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/rec/REC001.WAV", "REC001_c.WAV"}, {"/rec/A.B.WAV", "A.B_c.WAV"},
      {"/rec/REC001", "REC001_c."},        {"/rec.d/REC001", "REC001_c."},
      {"REC001.WAV", "REC001_c.WAV"},
  };
  // The last dot of the file name starts the extension, so A.B.WAV gives A.B_c.WAV, and the dot in
  // the folder rec.d does not count. A name without an extension still ends in a dot.
  for (const auto& c : cases) EXPECT_EQ(SuggestCleanName(c.path), c.name) << c.path;
  // The path form keeps the folder in front: a bare name stays bare, and a file in the root gets a
  // single slash.
  EXPECT_EQ(SuggestCleanPath("/rec/A.B.WAV"), "/rec/A.B_c.WAV");
  EXPECT_EQ(SuggestCleanPath("/A.WAV"), "/A_c.WAV");
  EXPECT_EQ(SuggestCleanPath("A.WAV"), "A_c.WAV");
}

}  // namespace
}  // namespace tk6200
