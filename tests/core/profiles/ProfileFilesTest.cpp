/*
 * Runs the profile file readers and writers against real files in a temporary directory and
 * compares both the returned message and the bytes. An empty message means success; error texts
 * are compared exactly, path included. The collection reader returns records, file name, message
 * and a new flag together, while the single-profile reader fills a record the caller passes in and
 * must leave it alone on failure. Two parameterized suites vary the file length, and a third puts
 * both writers through the same failing writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "profiles/ProfileFiles.h"
#include "support/FileSizeLimit.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// A record whose name is the given text (zero-padded) and whose other bytes tell records apart.
std::vector<uint8_t> RecordBytes(const std::string& name, uint8_t fill) {
  // The fill covers the whole record first and the name field is zeroed afterwards, so only the
  // bytes behind the name keep it. RecordBytes("", 0x22) is therefore a record without a name
  // whose other bytes are all 0x22.
  std::vector<uint8_t> bytes(kProfileRecSize, fill);
  std::fill(bytes.begin(), bytes.begin() + kProfileNameField, 0);
  // The name is not cut here, so callers keep it shorter than the name field; that leaves a zero
  // behind it.
  std::copy(name.begin(), name.end(), bytes.begin());
  return bytes;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Goes through ToBytes for each record, so expected file contents use the record's byte layout and
// not the struct's memory.
std::vector<uint8_t> Bytes(std::span<const ProfileRec> records) {
  std::vector<uint8_t> all;
  for (const ProfileRec& record : records) {
    const ProfileBytes one = ToBytes(record);
    all.insert(all.end(), one.begin(), one.end());
  }
  return all;
}

class ProfileFilesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so tests can reuse names such as
  // set.kvprof without seeing each other's files.
  test::TempDir dir_;
};

struct LengthCase {
  std::size_t length;
  std::size_t records;  // read back when the length is accepted
  bool accepted;
};

class CollectionLengthTest : public ProfileFilesTest,
                             public ::testing::WithParamInterface<LengthCase> {};

// A length is accepted when it is a multiple of the 32-byte record and holds at most ten records.
// 320 bytes give 10 records; 352 bytes are 11 whole records and are refused as a whole, not cut to
// ten. Zero bytes count as a valid, empty collection.
TEST_P(CollectionLengthTest, OnlyWholeRecordsUpToTenAreAccepted) {
  const LengthCase& c = GetParam();
  const std::string path = dir_.File("set.kvprof");
  // The reader drops records without a name, so zero bytes here would bring the count below length
  // / 32.
  std::vector<uint8_t> bytes(c.length, 'N');  // every record named
  WriteBytes(path, bytes);

  const ProfileCollectionData data = ReadProfileCollection(path);
  // A file in the wrong format still exists: it is not new and keeps its file name, unlike a
  // missing or unreadable one.
  EXPECT_FALSE(data.isNew);
  EXPECT_EQ(data.fileName, path);
  if (c.accepted) {
    EXPECT_EQ(data.message, "");
    EXPECT_EQ(data.records.size(), c.records);
  } else {
    EXPECT_EQ(data.message, "Unable to read file " + path + " - wrong format!");
    EXPECT_TRUE(data.records.empty());
  }
  // The same bytes in memory give the same records, and write back as they were.
  std::vector<ProfileRec> decoded;
  // On refusal data.records is empty, so the comparison that follows also requires the decoder to
  // leave its output empty.
  ASSERT_EQ(DecodeProfileCollection(bytes, decoded), c.accepted);
  EXPECT_EQ(decoded, data.records);
  if (c.accepted) {
    EXPECT_EQ(ProfileFileBytes(decoded), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, CollectionLengthTest,
                         ::testing::Values(LengthCase{0, 0, true}, LengthCase{32, 1, true},
                                           LengthCase{320, 10, true}, LengthCase{352, 0, false},
                                           LengthCase{33, 0, false}, LengthCase{16, 0, false},
                                           LengthCase{100, 0, false}));

TEST_F(ProfileFilesTest, CollectionDropsRecordsWithoutNameAndKeepsOrder) {
  const std::string path = dir_.File("set.kvprof");
  const auto first = RecordBytes("FIRST", 0x11);
  const auto third = RecordBytes("THIRD", 0x33);
  WriteBytes(path, Concat({first, RecordBytes("", 0x22), third}));

  const ProfileCollectionData data = ReadProfileCollection(path);
  ASSERT_EQ(data.message, "");
  ASSERT_EQ(data.records.size(), 2u);
  EXPECT_EQ(ProfileName(data.records[0]), "FIRST");
  EXPECT_EQ(ProfileName(data.records[1]), "THIRD");

  // Writing back closes the gap: the file shrinks from 96 to 64 bytes because the dropped middle
  // record is not kept anywhere.
  ASSERT_EQ(WriteProfileCollection(path, data.records), "");
  EXPECT_EQ(ReadBytes(path), Concat({first, third}));
}

TEST_F(ProfileFilesTest, MissingOrUnnamedCollectionIsNewAndEmptyWithoutMessage) {
  // An empty path is handled like a missing file: the caller gets a new collection with no file
  // name, and nothing is reported.
  for (const std::string& path : {dir_.File("missing.kvprof"), std::string()}) {
    const ProfileCollectionData data = ReadProfileCollection(path);
    EXPECT_TRUE(data.isNew) << path;
    EXPECT_EQ(data.fileName, "") << path;
    EXPECT_EQ(data.message, "") << path;
    EXPECT_TRUE(data.records.empty()) << path;
  }
}

// A file that is there but cannot be read is never taken for a missing one: it must not
// be saved over. A FIFO would block a plain open forever.
TEST_F(ProfileFilesTest, ExistingFileThatCannotBeReadIsAnError) {
  SKIP_WITHOUT_FIFOS_AND_LINKS();
  ASSERT_EQ(::mkfifo(dir_.File("pipe.kvprof").c_str(), 0600), 0);
  // The second path is the temporary directory itself, which exists but has no bytes to read as a
  // file.
  for (const std::string& path : {dir_.File("pipe.kvprof"), dir_.Path().string()}) {
    const ProfileCollectionData data = ReadProfileCollection(path);
    EXPECT_EQ(data.message, "Can not read file " + path + " !");
    EXPECT_TRUE(data.records.empty()) << path;
    EXPECT_EQ(data.fileName, "") << "saving asks for a name first";
    // The single-profile reader reports the same text and must not have touched the record it was
    // given.
    ProfileRec record = DefaultProfile();
    EXPECT_EQ(ReadSingleProfile(path, record), "Can not read file " + path + " !");
    EXPECT_EQ(record, DefaultProfile());
  }
}

TEST_F(ProfileFilesTest, CodesOutsideTheTablesSurviveReadAndWrite) {
  const std::string path = dir_.File("odd.kvprof");
  std::vector<uint8_t> bytes(kProfileRecSize);
  // The bytes run from 0xF0 down to 0xD1, so none of them is zero. The name is therefore not empty
  // and the record is kept, while every field holds a code far above the listed ones, which must
  // come back unchanged.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xF0 - i);
  WriteBytes(path, bytes);
  const ProfileCollectionData data = ReadProfileCollection(path);
  ASSERT_EQ(data.records.size(), 1u);
  ASSERT_EQ(WriteProfileCollection(path, data.records), "");
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(ProfileFilesTest, EmptyCollectionWritesAnEmptyFile) {
  const std::string path = dir_.File("empty.kvprof");
  // An older file is put there first, so the size of zero shows that its 32 bytes were really
  // replaced.
  WriteBytes(path, RecordBytes("OLD", 1));
  ASSERT_EQ(WriteProfileCollection(path, {}), "");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

struct SingleCase {
  std::size_t length;
  bool accepted;
};

class SingleLengthTest : public ProfileFilesTest,
                         public ::testing::WithParamInterface<SingleCase> {};

// The rule differs from that for collections in two ways: an empty file is refused, since there is
// no first record, and ten records are no limit. 640 bytes are 20 records and are accepted; 40
// bytes are one record and a remainder and are refused.
TEST_P(SingleLengthTest, AnyWholeNumberOfRecordsGivesTheFirst) {
  const SingleCase& c = GetParam();
  const std::string path = dir_.File("one.kvspro");
  std::vector<uint8_t> bytes;
  // The letters repeat every 26 bytes, which does not divide 32, so records differ: the first
  // begins with 'A', the second with 'G' (32 % 26 = 6). Returning a later record would show up in
  // the comparison.
  for (std::size_t i = 0; i < c.length; ++i) bytes.push_back(static_cast<uint8_t>('A' + i % 26));
  WriteBytes(path, bytes);

  ProfileRec record = DefaultProfile();
  const std::string message = ReadSingleProfile(path, record);
  if (c.accepted) {
    EXPECT_EQ(message, "");
    EXPECT_EQ(Bytes(std::span(&record, 1)),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + kProfileRecSize));
  } else {
    EXPECT_EQ(message, "Unable to read file " + path + " - wrong format!");
    EXPECT_EQ(record, DefaultProfile()) << "a refused file leaves the record alone";
  }
  // Parsing the same bytes from memory must agree with the file reader, with an empty optional in
  // place of the format message.
  const auto parsed = ParseSingleProfile(bytes);
  ASSERT_EQ(parsed.has_value(), c.accepted);
  if (parsed) {
    EXPECT_EQ(*parsed, record);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SingleLengthTest,
                         ::testing::Values(SingleCase{32, true}, SingleCase{64, true},
                                           SingleCase{640, true}, SingleCase{0, false},
                                           SingleCase{40, false}, SingleCase{16, false}));

// Unlike the collection reader, which starts a new collection for a missing file, this one has no
// record to offer and reports an error.
TEST_F(ProfileFilesTest, SingleProfileMissingFileCannotBeRead) {
  const std::string path = dir_.File("none.kvspro");
  ProfileRec record = DefaultProfile();
  EXPECT_EQ(ReadSingleProfile(path, record), "Can not read file " + path + " !");
  EXPECT_EQ(record, DefaultProfile());
}

// Only collections drop unnamed records. Here the record comes back without a message, and its LED
// intensity, the last byte, shows that the rest was read as well.
TEST_F(ProfileFilesTest, SingleProfileWithEmptyNameIsStillReturned) {
  const std::string path = dir_.File("blank.kvspro");
  WriteBytes(path, RecordBytes("", 0x05));
  ProfileRec record = DefaultProfile();
  EXPECT_EQ(ReadSingleProfile(path, record), "");
  EXPECT_EQ(ProfileName(record), "");
  EXPECT_EQ(record.ledIntensity, 0x05);
}

TEST_F(ProfileFilesTest, DefaultProfileWrittenAsSingleFile) {
  const std::string path = dir_.File("default.kvspro");
  ASSERT_EQ(WriteSingleProfile(path, DefaultProfile()), "");
  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 32u);
  // Bytes 0 to 9 are the empty name. The last four, at offsets 28 to 31, hold trigger source 2, HP
  // filter 0, a zero byte and LED intensity 3.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10), std::vector<uint8_t>(10, 0));
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
            (std::vector<uint8_t>{0x02, 0x00, 0x00, 0x03}));
}

TEST_F(ProfileFilesTest, SingleFileReplacesLongerFile) {
  const std::string path = dir_.File("old.kvspro");
  // The old file is three records long, so writing over its start without shortening it would
  // leave 64 bytes of 'x' behind the new record.
  WriteBytes(path, std::vector<uint8_t>(96, 'x'));
  ProfileRec record = DefaultProfile();
  SetProfileName(record, "NEW");
  ASSERT_EQ(WriteSingleProfile(path, record), "");
  EXPECT_EQ(ReadBytes(path), Bytes(std::span(&record, 1)));
}

// Every writer must report a write it could not finish, whether opening, writing or
// flushing fails.
struct WriteFailureCase {
  const char* what;
  // One signature for both writers lets each failure test run on either; the returned text is the
  // writer's own message.
  std::string (*write)(const std::string& path);
};
// Names the case in test listings (instead of its bytes).
void PrintTo(const WriteFailureCase& c, std::ostream* os) {
  *os << c.what;
}

std::string WriteOneRecordCollection(const std::string& path) {
  ProfileRec record = DefaultProfile();
  SetProfileName(record, "A");
  return WriteProfileCollection(path, std::span(&record, 1));
}
std::string WriteDefaultSingle(const std::string& path) {
  return WriteSingleProfile(path, DefaultProfile());
}

class WriteFailureTest : public ProfileFilesTest,
                         public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailureTest, MissingFolderIsReported) {
  // The writer must not create the missing folder, so opening the file is the step that fails.
  const std::string path = dir_.File("no-such-folder/set.kvprof");
  EXPECT_EQ(GetParam().write(path), "Can not write to file " + path + " !");
}

TEST_P(WriteFailureTest, FullDeviceIsReported) {
  // On Linux /dev/full can be opened but every write to it fails for lack of space. With buffered
  // output that error may come only at the flush, so a writer that checks just the opening would
  // report success.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(GetParam().write("/dev/full"), "Can not write to file /dev/full !");
}

TEST_P(WriteFailureTest, FullDiskLeavesTheOldFileByteForByte) {
  const std::string path = dir_.File("set.kvprof");
  const std::vector<uint8_t> old = Concat({RecordBytes("OLD1", 1), RecordBytes("OLD2", 2)});
  WriteBytes(path, old);
  if (!test::FileSizeLimitAvailable()) GTEST_SKIP() << "no file size limit on this system";
  // Both writers put out one 32-byte record, so a limit of 16 bytes stops them halfway. The result
  // is 1 when the expected message came back, while 255 is taken to mean that the limit could not
  // be set.
  const int result = test::RunWithFileSizeLimit(
      16, [&] { return GetParam().write(path) == "Can not write to file " + path + " !"; });
  if (result == 255) GTEST_SKIP() << "no file size limit here";
  EXPECT_EQ(result, 1);
  // The failed write must leave both old records in place, and the folder must still hold exactly
  // one entry.
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1)
      << "no temporary file is left behind";
}

TEST_P(WriteFailureTest, ReadOnlyFolderIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  SKIP_WITHOUT_PERMISSION_BITS();
  const auto folder = dir_.Path() / "locked";
  std::filesystem::create_directory(folder);
  // Read and execute without write: the folder can be entered and listed, but no file can be
  // created in it.
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string path = (folder / "set.kvprof").string();
  // An EXPECT and not an ASSERT, so that a mismatch still reaches the line that restores the
  // folder's permissions.
  EXPECT_EQ(GetParam().write(path), "Can not write to file " + path + " !");
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST_P(WriteFailureTest, EmptyPathIsReported) {
  // The two spaces in the expected text are where the empty path stands between "file" and the
  // exclamation mark.
  EXPECT_EQ(GetParam().write(""), "Can not write to file  !");
}

// The text in what becomes part of the test name, so it must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Writers, WriteFailureTest,
                         ::testing::Values(WriteFailureCase{"collection", WriteOneRecordCollection},
                                           WriteFailureCase{"single", WriteDefaultSingle}),
                         [](const auto& p) { return std::string(p.param.what); });

}  // namespace
}  // namespace tk6200
