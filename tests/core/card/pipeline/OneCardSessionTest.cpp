#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PipelineTestBase.h"
#include "ui/CardJobs.h"
#include "card/pipeline/HeldCard.h"
#include "core/card/session/FaultyDevice.h"

namespace tk6200::test {
namespace {

// "Format" and "Transfer file" open and lock the card once for the format, the copy of
// the profile and the clean stage, and give it back before the closing message.
class OneCardSessionTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.MakeDir("::/DIR"));
    ASSERT_TRUE(image_.AddFile("::/DIR/inner file.wav", std::string(2500, 'i')));
    ASSERT_TRUE(image_.AddFile("::/REC00001.WAV", std::string(1500, 'r')));
    script_ = std::make_shared<DeviceScript>();
    profile_ = HostFile("field.kvprof", std::string(96, 'f'));
  }
  bool Run(const std::string& profile) {
    ui_.answers = {MsgResult::kYes};
    return ui::PrepareCard(Choice(), profile, &pane_, ui_, FaultyOpener(script_));
  }
  std::shared_ptr<DeviceScript> script_;
  std::string profile_;
};

TEST_F(OneCardSessionTest, FormatAndTransferFileOpenLockAndCloseTheCardOnce) {
  struct Case {
    const char* name;
    bool withProfile;
    std::vector<std::string> files;
  };
  for (const Case& c :
       {Case{"Format", false, {}}, Case{"Transfer file", true, {"::/PROFILE.INI"}}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.AddFile("::/OLD.TXT", std::string(900, 'o')));
    *script_ = DeviceScript{};
    pauses_.clear();
    ui_.shown.clear();
    ui_.progress.clear();

    EXPECT_TRUE(Run(c.withProfile ? profile_ : ""));

    EXPECT_EQ(script_->TraceOf("Open"), (std::vector<std::string>{"Open rw"}));
    EXPECT_EQ(script_->calls[DeviceOp::Lock], 1);
    EXPECT_EQ(script_->calls[DeviceOp::Unlock], 1);
    EXPECT_EQ(script_->calls[DeviceOp::Close], 1);
    // The card is ejected before it is unlocked and closed, and nothing follows the close.
    std::vector<std::string> ends;
    for (const std::string& entry : script_->trace) {
      if (entry == "Eject" || entry == "Unlock" || entry == "Close") ends.push_back(entry);
    }
    EXPECT_EQ(ends, (std::vector<std::string>{"Eject", "Unlock", "Close"}));
    EXPECT_EQ(script_->trace.back(), "Close");
    EXPECT_EQ(pauses_, (std::vector<int>{4000, 1000, 2000, 400}));
    EXPECT_EQ(ui_.Texts().back(), "Please remove disk/memory card!");
    // The window follows the format to its end.
    ASSERT_FALSE(ui_.progress.empty());
    EXPECT_EQ(ui_.progress.back().first, ui_.progress.back().second);
    EXPECT_EQ(image_.ListAll(), c.files);
    if (c.withProfile) {
      EXPECT_EQ(image_.Type("::/PROFILE.INI"), std::string(96, 'f'));
    }
    FsckResult fsck = image_.Fsck();
    EXPECT_TRUE(fsck.Clean()) << fsck.output;
  }
}

TEST_F(OneCardSessionTest, CardThatCannotBeLockedIsNotFormatted) {
  script_->Fail(DeviceOp::Lock, 0, EBUSY);
  auto before = ReadBytes(image_.Path());
  EXPECT_FALSE(Run(profile_));
  EXPECT_EQ(ui_.Texts().back(), "Format failed!");
  EXPECT_NE(Pane().find("Format result code: 3"), std::string::npos) << Pane();
  EXPECT_EQ(Pane().find("Clean started!"), std::string::npos) << Pane();
  EXPECT_EQ(ReadBytes(image_.Path()), before);
  EXPECT_EQ(script_->calls[DeviceOp::Write], 0);
  EXPECT_EQ(script_->calls[DeviceOp::Close], 1);
}

TEST_F(OneCardSessionTest, CardThatOnlyReadsIsQueriedButNotFormatted) {
  // The open for writing is refused; the volume query still reads the label.
  script_->Fail(DeviceOp::Open, 1, EACCES);
  auto before = ReadBytes(image_.Path());
  EXPECT_FALSE(Run(""));
  EXPECT_EQ(script_->TraceOf("Open"), (std::vector<std::string>{"Open rw", "Open ro"}));
  ExpectInOrder({"Label : KORVANEL", "Format result code: 5 (volume not found)"});
  EXPECT_EQ(ui_.Texts().back(), "Format failed!");
  EXPECT_EQ(ReadBytes(image_.Path()), before);
}

TEST_F(OneCardSessionTest, CardPulledDuringTheCopyLeavesAFormattedCardAndAFailure) {
  // Writes fail from the first one of the profile copy on: after the format's writes.
  int formatWrites = 0;
  {
    auto counting = std::make_shared<DeviceScript>();
    ASSERT_TRUE(image_.Make());
    FatImage copy(dir_, "copy.img");
    std::filesystem::copy_file(image_.Path(), copy.Path());
    ui_.answers = {MsgResult::kYes};
    ASSERT_TRUE(ui::PrepareCard(Choice(copy.Path()), "", &pane_, ui_, FaultyOpener(counting)));
    // The format alone, without the clean stage: its writes end with the boot sector.
    std::vector<int64_t>& offsets = counting->writeOffsets;
    auto boot = std::find(offsets.begin(), offsets.end(), 0);
    ASSERT_NE(boot, offsets.end());
    formatWrites = static_cast<int>(boot - offsets.begin()) + 1;
  }
  ASSERT_TRUE(image_.Make());
  script_->FailFrom(DeviceOp::Write, formatWrites + 1, EIO);
  pane_.Clear();
  EXPECT_FALSE(Run(profile_));
  EXPECT_EQ(ui_.Texts().back(), "Format failed!");
  EXPECT_NE(Pane().find("PROFILE.INI creation from " + profile_ + " FAILED."), std::string::npos)
      << Pane();
  EXPECT_TRUE(image_.ListAll().empty());
  EXPECT_EQ(script_->calls[DeviceOp::Close], 1);
  // The copy stopped at its first write: the card is as the format left it.
  FsckResult fsck = image_.Fsck();
  EXPECT_TRUE(fsck.Clean()) << fsck.output;
}

TEST_F(OneCardSessionTest, LentHandlesBehaveAsHandlesOfTheirOwn) {
  HeldCard held(FaultyOpener(script_));
  DeviceOpener lend = held.Opener();
  OpenResult reading = lend(image_.Path(), false);
  OpenResult writing = lend(image_.Path(), true);
  ASSERT_NE(reading.device, nullptr);
  ASSERT_NE(writing.device, nullptr);
  EXPECT_EQ(held.OpenCount(), 1);
  EXPECT_EQ(writing.device->Lock(), 0);

  std::vector<uint8_t> sector(512);
  size_t done = 0;
  EXPECT_EQ(reading.device->WriteAt(0, sector.data(), sector.size(), &done), EBADF);
  EXPECT_EQ(reading.device->ReadAt(0, sector.data(), sector.size(), &done), 0);
  EXPECT_EQ(done, 512u);
  // A handle given back transfers nothing more; the others go on.
  EXPECT_TRUE(reading.device->Close());
  EXPECT_EQ(reading.device->ReadAt(0, sector.data(), sector.size(), &done), EBADF);
  EXPECT_EQ(writing.device->Seek(512), 0);
  EXPECT_EQ(writing.device->Read(sector.data(), sector.size(), &done), 0);
  EXPECT_EQ(writing.device->Unlock(), 0);
  EXPECT_TRUE(writing.device->Close());
  EXPECT_EQ(script_->calls[DeviceOp::Unlock], 0);
  EXPECT_EQ(script_->calls[DeviceOp::Close], 0);

  EXPECT_TRUE(held.Release());
  EXPECT_EQ(script_->calls[DeviceOp::Unlock], 1);
  EXPECT_EQ(script_->calls[DeviceOp::Close], 1);
  EXPECT_EQ(lend(image_.Path(), false).error, EBADF);
  EXPECT_EQ(script_->TraceOf("Open").size(), 1u);
}

}  // namespace
}  // namespace tk6200::test
