/*
 * Checks the raw firmware transfer against image files standing in for cards. Each test writes a
 * firmware file, runs TransferFirmware on a new context, then compares the card bytes, the
 * recorded write offsets and the exact pane text. The expected messages are built from firmware_,
 * so that member must name the same file that is passed to Transfer. Writes go out in chunks of
 * 1024 bytes, starting at card sector 4096 less the volume's hidden sectors.
 */
#include <cerrno>
#include <filesystem>

#include "card/operations/CardMessages.h"
#include "card/operations/FirmwareTransfer.h"
#include "core/card/session/EngineTestBase.h"

namespace tk6200::test {
namespace {

// The i / 256 term stops the bytes from repeating every 256: index 0 gives 1 and index 256 gives
// 2, so a misplaced block shows up. A shorter pattern is a prefix of a longer one, which the
// failed write test relies on.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256 + 1);
  return bytes;
}

class FirmwareTransferTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
    ASSERT_TRUE(card_.Make());
    firmware_ = dir_.File("recorder.TK6200");
  }

  // Runs a transfer on a fresh context, as the button does.
  int Transfer(const std::string& drive, const std::string& image) {
    auto disk = NewDisk();
    return TransferFirmware(*disk, drive, image);
  }

  std::string Started() const {
    return "Transfer of " + firmware_ + " started.\n" +
           "The image is written raw at card sector 4096, over the file system on cards of "
           "about 1 GB and more: format the card after the update.\n";
  }
  std::string Done() const { return "Transfer of " + firmware_ + " performed without errors.\n"; }
  std::string Failed() const { return "Transfer of " + firmware_ + " FAILED!\n"; }

  FatImage card_{dir_};
  std::string firmware_;
};

// The image file begins at the volume, so the hidden sector count at boot sector byte 28 is
// subtracted from 4096. With 63 hidden sectors the data starts at 4033 * 512 = 2064896; with 4096
// it starts at byte 0.
TEST_F(FirmwareTransferTest, ImageLandsAtCardSector4096WhateverThePartitionOffset) {
  // With 4096 hidden sectors the image overwrites the volume's boot sector.
  for (uint32_t hidden : {0u, 63u, 4096u}) {
    SCOPED_TRACE(hidden);
    ASSERT_TRUE(card_.Make());
    card_.PutLe32At(28, hidden);
    uint64_t at = (4096ull - hidden) * 512;
    // The sector just behind the three chunks is saved first, to prove later that the transfer did
    // not run past them.
    std::vector<uint8_t> before = card_.ReadAt(at + 3072, 512);
    std::vector<uint8_t> image = Pattern(2500);
    WriteBytes(firmware_, image);
    pane_.Clear();
    // A new script empties writeOffsets, so the offsets compared below belong to this pass alone.
    script_ = std::make_shared<DeviceScript>();

    EXPECT_EQ(Transfer(card_.Path(), firmware_), 0);
    // Three chunks, the last one padded with zeros.
    std::vector<uint8_t> expected = image;
    // 2500 bytes fill two chunks and 452 bytes of a third; the other 572 bytes must be zeros.
    expected.resize(3072, 0);
    EXPECT_EQ(card_.ReadAt(at, 3072), expected);
    EXPECT_EQ(card_.ReadAt(at + 3072, 512), before);
    EXPECT_EQ(script_->writeOffsets,
              (std::vector<int64_t>{int64_t(at), int64_t(at + 1024), int64_t(at + 2048)}));
    EXPECT_EQ(Pane(),
              kPaneOpen + "Volume id:      KORVANEL   \n" + Started() +
                  (hidden == 4096u ? "The firmware range overlaps the boot sectors of the file "
                                     "system.\n"
                                   : "") +
                  kPaneClose + Done());
  }
}

// The target would be (4096 - 8192) * 512, a negative offset. It is refused with 0x16, which is
// EINVAL, after the start message but before any write.
TEST_F(FirmwareTransferTest, VolumeStartingPastSector4096IsRefused) {
  card_.PutLe32At(28, 8192);
  WriteBytes(firmware_, Pattern(2500));
  EXPECT_EQ(Transfer(card_.Path(), firmware_), 1);
  EXPECT_TRUE(script_->writeOffsets.empty());
  EXPECT_EQ(Pane(), kPaneOpen + "Volume id:      KORVANEL   \n" + Started() +
                        "Seek failed: 0x00000016\n" + kPaneClose + Failed());
}

// 262144 bytes are 256 chunks of 1024. The remaining 37856 bytes of the image are dropped, yet the
// transfer still reports success.
TEST_F(FirmwareTransferTest, LongImageIsCutAt256KiB) {
  std::vector<uint8_t> image = Pattern(300000);
  WriteBytes(firmware_, image);
  std::vector<uint8_t> tail = card_.ReadAt(4096ull * 512 + 262144, 1024);
  EXPECT_EQ(Transfer(card_.Path(), firmware_), 0);
  EXPECT_EQ(script_->writeOffsets.size(), 256u);
  EXPECT_EQ(card_.ReadAt(4096ull * 512, 262144),
            std::vector<uint8_t>(image.begin(), image.begin() + 262144));
  EXPECT_EQ(card_.ReadAt(4096ull * 512 + 262144, 1024), tail);
  EXPECT_EQ(Pane().substr(Pane().size() - Done().size()), Done());
}

// An empty image succeeds with no write at all, while 1025 bytes need a second chunk holding one
// data byte and 1023 zeros.
TEST_F(FirmwareTransferTest, ShortAndExactImagesAreWrittenInWholeChunks) {
  struct Case {
    size_t size;
    size_t chunks;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{1024, 1}, Case{1025, 2}}) {
    SCOPED_TRACE(c.size);
    ASSERT_TRUE(card_.Make());
    std::vector<uint8_t> image = Pattern(c.size);
    WriteBytes(firmware_, image);
    script_ = std::make_shared<DeviceScript>();
    EXPECT_EQ(Transfer(card_.Path(), firmware_), 0);
    EXPECT_EQ(script_->writeOffsets.size(), c.chunks);
    image.resize(c.chunks * 1024, 0);
    EXPECT_EQ(card_.ReadAt(4096ull * 512, image.size()), image);
  }
}

// The second path is a directory, which must be refused just like a missing file. The empty trace
// and the absent kPaneOpen show that the image is opened before the device.
TEST_F(FirmwareTransferTest, ImageThatCannotBeOpenedFailsBeforeTheCardIsTouched) {
  for (std::string path : {dir_.File("missing.TK6200"), dir_.Path().string()}) {
    SCOPED_TRACE(path);
    pane_.Clear();
    script_ = std::make_shared<DeviceScript>();
    // Failed() names firmware_, so it has to follow the path under test.
    firmware_ = path;
    EXPECT_EQ(Transfer(card_.Path(), path), 1);
    EXPECT_TRUE(script_->writeOffsets.empty());
    EXPECT_TRUE(script_->trace.empty());
    EXPECT_EQ(Pane(), "Cannot open " + path + ".\n" + Failed());
  }
}

// A failed open does not end the run: the volume read and the seek still report their own errors.
// Code 2 is ENOENT and 9 is EBADF.
TEST_F(FirmwareTransferTest, CardThatCannotBeOpenedShowsEveryStepFailing) {
  WriteBytes(firmware_, Pattern(10));
  std::string missing = dir_.File("no-card.img");
  EXPECT_EQ(Transfer(missing, firmware_), 1);
  EXPECT_EQ(Pane(), kPaneOpen + "\nError: Open device hDisk \"" + missing +
                        "\" failed : 00000002\n" +
                        "\nPC_read_sectors: Seek failed: 0x00000009\nerr: 1\n" + Started() +
                        "Seek failed: 0x00000009\n" + Failed());
}

TEST_F(FirmwareTransferTest, FailedWriteStopsWithTheBytesWrittenSoFar) {
  WriteBytes(firmware_, Pattern(5000));
  // The second write stops after 512 bytes, so the reported position is 1024 + 512 = 1536, or 600
  // in hex. The failing write leaves no entry in writeOffsets.
  script_->Fail(DeviceOp::Write, 2, EIO, 512);
  EXPECT_EQ(Transfer(card_.Path(), firmware_), 1);
  EXPECT_EQ(script_->writeOffsets, (std::vector<int64_t>{4096 * 512}));
  EXPECT_EQ(card_.ReadAt(4096ull * 512, 1024), Pattern(1024));
  // Part of the image is already on the card here, and kFormatAgain follows the failure line; the
  // refused seek above ends without it.
  EXPECT_EQ(Pane(), kPaneOpen + "Volume id:      KORVANEL   \n" + Started() +
                        "Write failed at 1536, (600): 0x00000005\n" + kPaneClose + Failed() +
                        std::string(kFormatAgain));
}

// Three MiB of zeros reach past the target at 2 MiB. The volume check complains, but the transfer
// goes on, with zero hidden sectors giving the plain offset 4096 * 512.
TEST_F(FirmwareTransferTest, CardWithoutAFileSystemTakesTheImageAtSector4096) {
  std::string blank = dir_.File("blank.img");
  WriteBytes(blank, std::vector<uint8_t>(3 << 20));
  WriteBytes(firmware_, Pattern(100));
  EXPECT_EQ(Transfer(blank, firmware_), 0);
  std::vector<uint8_t> card = ReadBytes(blank);
  std::vector<uint8_t> expected = Pattern(100);
  expected.resize(1024, 0);
  EXPECT_EQ(std::vector<uint8_t>(card.begin() + 4096 * 512, card.begin() + 4096 * 512 + 1024),
            expected);
  EXPECT_EQ(Pane(), kPaneOpen + "Error dataclusters < 65525\n" + Started() + kPaneClose + Done());
}

TEST_F(FirmwareTransferTest, LogFileHoldsTheTransferOfTheLatestContext) {
  WriteBytes(firmware_, Pattern(10));
  Transfer(card_.Path(), firmware_);
  std::string log = LogFile();
  // Searching backwards from position 0 can match just at the start, which makes this a prefix
  // test.
  EXPECT_EQ(log.rfind("\n\nPlease wait!\n", 0), 0u);
  EXPECT_NE(log.find("Transfer of " + firmware_ + " started.\n\n"), std::string::npos);
  // The log holds one more newline after each message than the pane, hence the extra character in
  // the length.
  EXPECT_EQ(log.substr(log.size() - Done().size() - 1), Done() + "\n");
}

}  // namespace
}  // namespace tk6200::test
