#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <vector>

#include "card/verify/JournalingDevice.h"
#include "card/verify/WriteJournal.h"
#include "platform/OpenCardDevice.h"
#include "support/TempDir.h"

namespace tk6200::test {
namespace {

constexpr uint64_t kImageSectors = 256;

class WriteJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(path_, std::ios::binary)
        .write(std::string(kImageSectors * 512, '\x5a').data(), kImageSectors * 512);
  }
  std::unique_ptr<BlockDevice> Open(bool readWrite) {
    OpenResult opened = OpenImageDevice(path_, readWrite);
    EXPECT_NE(opened.device, nullptr);
    return std::move(opened.device);
  }
  // Changes one byte of the image behind the journal's back, as a failing card does.
  void Corrupt(uint64_t byteOffset) {
    std::fstream f(path_, std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(static_cast<std::streamoff>(byteOffset));
    char c = 0;
    f.get(c);
    f.seekp(static_cast<std::streamoff>(byteOffset));
    f.put(static_cast<char>(c ^ 0x01));
  }

  TempDir dir_;
  std::string path_ = dir_.File("card.img");
};

// Writes of every shape (whole sectors, pieces of sectors, one over another) through a
// journaling device: the journal then agrees with the medium, and a byte changed in any
// written sector afterwards is named by its sector, while changes elsewhere are not ours.
TEST_F(WriteJournalTest, ReadBackNamesTheFirstChangedSectorOfAnyWriteSequence) {
  std::mt19937 random(6200);
  for (int round = 0; round < 40; ++round) {
    SetUp();
    auto journal = std::make_shared<WriteJournal>();
    std::set<uint64_t> touched;
    {
      JournalingDevice device(Open(true), journal);
      for (int w = 0; w < 12; ++w) {
        bool aligned = random() % 2 == 0;
        uint64_t offset = aligned ? random() % 200 * 512 : random() % (200 * 512);
        size_t length = aligned ? (1 + random() % 20) * 512 : 1 + random() % 3000;
        std::vector<uint8_t> bytes(length);
        // Runs of equal sectors as well as varied ones.
        uint8_t fill = static_cast<uint8_t>(random());
        for (size_t i = 0; i < length; ++i)
          bytes[i] = random() % 4 == 0 ? static_cast<uint8_t>(random()) : fill;
        size_t done = 0;
        ASSERT_EQ(device.WriteAt(offset, bytes.data(), length, &done), 0);
        for (uint64_t s = offset / 512; s * 512 < offset + length; ++s) touched.insert(s);
      }
      device.Close();
    }
    auto reader = Open(false);
    ReadBackResult clean = ReadBack(*journal, *reader);
    ASSERT_TRUE(clean.ok) << "round " << round << " sector " << clean.sector;
    EXPECT_EQ(clean.compared, touched.size());
    EXPECT_EQ(journal->SectorCount(), touched.size());

    uint64_t untouched = kImageSectors - 1;
    while (touched.count(untouched) != 0) --untouched;
    Corrupt(untouched * 512 + 7);
    EXPECT_TRUE(ReadBack(*journal, *reader).ok);

    std::vector<uint64_t> list(touched.begin(), touched.end());
    uint64_t victim = list[random() % list.size()];
    Corrupt(victim * 512 + random() % 512);
    ReadBackResult found = ReadBack(*journal, *reader);
    EXPECT_FALSE(found.ok);
    EXPECT_EQ(found.sector, victim);
    EXPECT_EQ(found.readError, 0);
  }
}

// Counts the reads that reach the medium.
class CountingReader : public BlockDevice {
 public:
  explicit CountingReader(std::unique_ptr<BlockDevice> inner) : inner_(std::move(inner)) {}
  int Lock() override { return 0; }
  int Unlock() override { return 0; }
  int Dismount() override { return 0; }
  int Eject() override { return 0; }
  int Flush() override { return 0; }
  bool Close() override { return inner_->Close(); }
  int Seek(int64_t offset) override { return inner_->Seek(offset); }
  int Read(void* buffer, size_t length, size_t* done) override {
    ++reads;
    return inner_->Read(buffer, length, done);
  }
  int Write(const void*, size_t, size_t*) override { return EROFS; }
  int ReadAt(uint64_t offset, void* buffer, size_t length, size_t* done) override {
    ++reads;
    return inner_->ReadAt(offset, buffer, length, done);
  }
  uint64_t Size() const override { return inner_->Size(); }
  uintptr_t HandleValue() const override { return inner_->HandleValue(); }
  int reads = 0;

 private:
  std::unique_ptr<BlockDevice> inner_;
};

TEST_F(WriteJournalTest, SectorsOfDifferentContentAreReadBackTogether) {
  // A firmware image: every sector different, 64 KiB in 1 KiB writes, then a run of
  // equal sectors right after it and one sector apart from both.
  auto journal = std::make_shared<WriteJournal>();
  {
    JournalingDevice device(Open(true), journal);
    std::vector<uint8_t> chunk(1024);
    for (uint64_t at = 0; at < (64u << 10); at += chunk.size()) {
      for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<uint8_t>((at + i) / 512 * 31);
      size_t done = 0;
      ASSERT_EQ(device.WriteAt(16 * 512 + at, chunk.data(), chunk.size(), &done), 0);
    }
    std::vector<uint8_t> equal(8 * 512, 0x11);
    size_t done = 0;
    ASSERT_EQ(device.WriteAt((16 + 128) * 512, equal.data(), equal.size(), &done), 0);
    ASSERT_EQ(device.WriteAt(200 * 512, equal.data(), 512, &done), 0);
    device.Close();
  }
  CountingReader reader(Open(false));
  ReadBackResult result = ReadBack(*journal, reader);
  ASSERT_TRUE(result.ok) << result.sector;
  EXPECT_EQ(result.compared, 128u + 8u + 1u);
  EXPECT_EQ(reader.reads, 2);

  // A changed sector in the middle of a batch is still named by itself.
  Corrupt((16 + 100) * 512 + 3);
  result = ReadBack(*journal, reader);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.sector, 16u + 100u);
  EXPECT_EQ(result.compared, 100u);
}

TEST_F(WriteJournalTest, ZeroedTablesOfALargeCardCostAFewRuns) {
  // 32 MiB of zeros in 64 KiB pieces (the FATs of a 128 GiB card), one sector of data
  // in the middle and a rewrite of a piece: three runs, not 65536 hashes.
  WriteJournal journal;
  std::vector<uint8_t> zeros(64 << 10, 0);
  for (uint64_t at = 0; at < (32u << 20); at += zeros.size())
    journal.Record(1024 * 512 + at, zeros.data(), zeros.size());
  std::vector<uint8_t> data(512, 0xF8);
  journal.Record(1024 * 512 + (5u << 20), data.data(), data.size());
  journal.Record(1024 * 512, zeros.data(), zeros.size());
  EXPECT_EQ(journal.Runs().size(), 3u);
  EXPECT_EQ(journal.SectorCount(), (32u << 20) / 512);
}

TEST_F(WriteJournalTest, ASectorPastTheEndOfTheMediumIsNamedAsUnreadable) {
  // A card smaller than the writes that went to it: the read-back cannot reach them.
  WriteJournal journal;
  std::vector<uint8_t> bytes(3 * 512, 0x5a);
  journal.Record((kImageSectors - 1) * 512, bytes.data(), bytes.size());
  auto reader = Open(false);
  ReadBackResult result = ReadBack(journal, *reader);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.sector, kImageSectors);
  EXPECT_NE(result.readError, 0);
  EXPECT_EQ(result.compared, 1u);  // the last sector of the image reads back as written
}

}  // namespace
}  // namespace tk6200::test
