#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "card/check/CapacityCheck.h"
#include "card/check/CardReadiness.h"
#include "core/card/session/FaultyDevice.h"
#include "support/FatImage.h"
#include "support/TempDir.h"

namespace tk6200::test {
namespace {

// A fake card: it claims the size of its image but holds only `real` bytes; a transfer
// past them lands at its offset modulo `real`, as the cheap controllers do.
class WrappingDevice : public BlockDevice {
 public:
  WrappingDevice(std::unique_ptr<BlockDevice> inner, uint64_t real)
      : inner_(std::move(inner)), real_(real) {}
  int Lock() override { return inner_->Lock(); }
  int Unlock() override { return inner_->Unlock(); }
  int Dismount() override { return 0; }
  int Eject() override { return 0; }
  int Flush() override { return inner_->Flush(); }
  bool Close() override { return inner_->Close(); }
  int Seek(int64_t offset) override {
    position_ = static_cast<uint64_t>(offset);
    return 0;
  }
  int Read(void* buffer, size_t length, size_t* done) override {
    return Transfer(static_cast<uint8_t*>(buffer), nullptr, length, done);
  }
  int Write(const void* buffer, size_t length, size_t* done) override {
    return Transfer(nullptr, static_cast<const uint8_t*>(buffer), length, done);
  }
  uint64_t Size() const override { return inner_->Size(); }
  uintptr_t HandleValue() const override { return inner_->HandleValue(); }

 private:
  int Transfer(uint8_t* out, const uint8_t* in, size_t length, size_t* done) {
    *done = 0;
    while (*done < length) {
      uint64_t at = (position_ + *done) % real_;
      size_t piece = static_cast<size_t>(std::min<uint64_t>(length - *done, real_ - at));
      size_t moved = 0;
      int rc = out != nullptr ? inner_->ReadAt(at, out + *done, piece, &moved)
                              : inner_->WriteAt(at, in + *done, piece, &moved);
      *done += moved;
      if (rc != 0) return rc;
    }
    position_ += length;
    return 0;
  }
  std::unique_ptr<BlockDevice> inner_;
  uint64_t real_;
  uint64_t position_ = 0;
};

DeviceOpener WrappingOpener(uint64_t real) {
  return [real](const std::string& path, bool readWrite) {
    OpenResult opened = OpenImageDevice(path, readWrite);
    if (opened.device == nullptr) return opened;
    return OpenResult{std::make_unique<WrappingDevice>(std::move(opened.device), real), 0};
  };
}

// The capacity test on a prepared card: the boot sectors, FATs, FSInfo and the root
// folder and files end byte for byte as they began, fsck.fat finds nothing, and a card
// that wraps round is reported with its real size.
class CapacityTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
    ASSERT_TRUE(card_.Make());
    ASSERT_TRUE(card_.AddFile("::/PROFILE.INI", std::string(32, 'p')));
    ASSERT_TRUE(card_.AddFile("::/NIGHT.LST", std::string(16, 'l')));
    layout_ = card_.Layout();
    before_ = Kept();
  }
  // Everything but the free clusters: the sectors before the data area, the root
  // folder's cluster and the two files' (clusters 2 to 4 of a fresh image).
  std::vector<uint8_t> Kept() {
    std::vector<uint8_t> bytes = card_.ReadAt(0, uint64_t{layout_.firstDataSector} * 512);
    std::vector<uint8_t> used = card_.ReadAt(layout_.ClusterOffset(2), 3 * 512);
    bytes.insert(bytes.end(), used.begin(), used.end());
    return bytes;
  }
  void ExpectAsItWas() {
    EXPECT_TRUE(Kept() == before_);
    FsckResult fsck = card_.Fsck();
    EXPECT_TRUE(fsck.Clean()) << fsck.output;
    EXPECT_EQ(card_.Type("::/PROFILE.INI"), std::string(32, 'p'));
  }

  TempDir dir_;
  FatImage card_{dir_};
  ImageLayout layout_;
  std::vector<uint8_t> before_;
};

TEST_F(CapacityTestTest, AnHonestCardHoldsAllItClaims) {
  uint64_t reports = 0;
  CapacityResult result = CheckCapacity(card_.Path(), OpenCardDevice,
                                        [&reports](const char*, uint64_t, uint64_t) { ++reports; });
  ASSERT_TRUE(result.ran) << result.message;
  EXPECT_TRUE(result.full);
  EXPECT_EQ(result.usableBytes, result.claimedBytes);
  EXPECT_EQ(result.claimedBytes, uint64_t{layout_.totalSectors} * 512);
  EXPECT_EQ(result.testedBytes, (uint64_t{layout_.dataClusters} - 3) * 512);
  EXPECT_GT(reports, 0u);
  ExpectAsItWas();
  // The pattern left in the free clusters is no firmware, and the card stays ready.
  CardReadiness after = CheckCardReadiness(card_.Path());
  EXPECT_FALSE(after.firmwareFound);
  EXPECT_TRUE(after.onlyOurFiles);
}

TEST_F(CapacityTestTest, AWrappingCardIsReportedWithItsRealSize) {
  // Real sizes below, at and just past the middle of the card, none a multiple of a MiB.
  for (uint64_t real : {uint64_t{12345} * 1024, uint64_t{20000} * 1024 + 512,
                        uint64_t{layout_.totalSectors} * 512 - 4096 * 512}) {
    SCOPED_TRACE(real);
    CapacityResult result = CheckCapacity(card_.Path(), WrappingOpener(real));
    ASSERT_TRUE(result.ran) << result.message;
    EXPECT_FALSE(result.full);
    EXPECT_EQ(result.usableBytes, real);
    ExpectAsItWas();
  }
}

TEST_F(CapacityTestTest, AWriteThatFailsEndsTheUsableSpaceThereAndChangesNothingElse) {
  auto script = std::make_shared<DeviceScript>();
  script->FailFrom(DeviceOp::Write, 4, EIO);
  CapacityResult result = CheckCapacity(card_.Path(), FaultyOpener(script));
  ASSERT_TRUE(result.ran) << result.message;
  EXPECT_FALSE(result.full);
  EXPECT_LT(result.usableBytes, result.claimedBytes);
  EXPECT_GT(result.usableBytes, uint64_t{layout_.firstDataSector} * 512);
  ExpectAsItWas();
}

TEST_F(CapacityTestTest, ACardWithOtherFilesIsRefusedUntouched) {
  for (const char* extra : {"::/REC0001.WAV", "::/Folder/"}) {
    SCOPED_TRACE(extra);
    TempDir dir;
    FatImage other(dir);
    ASSERT_TRUE(other.Make());
    ASSERT_TRUE(other.AddFile("::/PROFILE.INI", std::string(32, 'p')));
    if (std::string(extra).back() == '/')
      ASSERT_TRUE(other.MakeDir("::/Folder"));
    else
      ASSERT_TRUE(other.AddFile(extra, "recording"));
    auto script = std::make_shared<DeviceScript>();
    CapacityResult result = CheckCapacity(other.Path(), FaultyOpener(script));
    EXPECT_FALSE(result.ran);
    EXPECT_FALSE(result.message.empty());
    EXPECT_TRUE(script->TraceOf("Write").empty());
  }
}

}  // namespace
}  // namespace tk6200::test
