/*
 * Runs the profile, firmware and play list transfers against a card image that loses or alters one
 * sector, and checks that the read-back notices. Each case runs its operation twice from the same
 * master image: first without a fault, to prove that it succeeds and to find the sector of
 * interest on the finished card, then with that sector made faulty. The second run has to fail,
 * name exactly that sector and make no claim of success.
 */
#include <filesystem>
#include <functional>
#include <string>

#include "ui/CardJobs.h"
#include "card/verify/WriteVerifier.h"
#include "core/card/pipeline/PipelineTestBase.h"
#include "core/card/session/FaultyDevice.h"

namespace tk6200::test {
namespace {

enum class Op { TransferProfile, Firmware, TransferList };
enum class Fault { Drop, Alter };

// Where on the card a written thing lies, found on a card the operation did prepare.
using Target = std::function<uint64_t(FatImage& done)>;

// Gives the first sector of the file's data, as a byte offset divided by 512. A file that is not
// in the root folder gives 0, which the test refuses before it sets a fault.
uint64_t FileDataSector(FatImage& card, const std::string& rawName) {
  ImageLayout l = card.Layout();
  int slot = card.FindSlot(l.rootCluster, RawName(rawName));
  if (slot < 0) return 0;
  return l.ClusterOffset(FatImage::SlotCluster(card.RootSlots()[static_cast<size_t>(slot)])) / 512;
}

uint64_t RootSector(FatImage& card) {
  return card.Layout().ClusterOffset(card.Layout().rootCluster) / 512;
}

struct ReadBackCase {
  const char* name;
  Op op;
  Fault fault;
  Target target;
};

// A card that takes a write and gives back something else (a failing or fake card): the
// operation reads back what it wrote before it lets the card go, fails, and names the
// sector. The same card without the fault is verified.
class ReadBackTest : public PipelineTest, public ::testing::WithParamInterface<ReadBackCase> {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    // The base SetUp can skip the test, and a return there does not end this function, so the
    // images must not be built after it.
    if (IsSkipped()) return;
    ASSERT_TRUE(master_.MakeOurs(34000ull * 1024));
    ASSERT_TRUE(master_.AddFile("::/OLD.WAV", std::string(3000, 'o')));
    profile_ = HostFile("field.kvprof", std::string(96, 'f'));
    list_ = HostFile("PLAY.LST", std::string(1504, 'l'));  // 94 entries of 16 bytes
    firmware_ = HostFile("recorder.TK6200", std::string(5000, 'w'));
  }

  bool Run(Op op, const std::shared_ptr<DeviceScript>& script) {
    // Starting again from the master undoes the earlier run, so the sector found on the finished
    // card is one that the faulty run writes as well. Without overwrite_existing the copy would
    // fail on an image that is already there.
    std::filesystem::copy_file(master_.Path(), image_.Path(),
                               std::filesystem::copy_options::overwrite_existing);
    pane_.Clear();
    ui_.shown.clear();
    // The answers are set afresh for each run, since the two runs put the same questions to the
    // user.
    ui_.answers = {MsgResult::kYes, MsgResult::kYes};
    DeviceOpener opener = FaultyOpener(script);
    switch (op) {
      case Op::TransferProfile:
        return ui::TransferProfile(Choice(), profile_, &pane_, ui_, opener);
      case Op::Firmware:
        return ui::WriteFirmware(Choice(), firmware_, &pane_, ui_, opener);
      case Op::TransferList:
        return ui::TransferPlayList(Choice(), list_, ui_, opener);
    }
    return false;
  }
  // What the user is told: the pane where the operation has one, else its message box.
  std::string Told(Op op) const {
    // The play list transfer is given no pane, so its verdict can only be found in the message
    // boxes.
    if (op != Op::TransferList) return Pane();
    std::string all;
    for (const std::string& text : ui_.Texts()) all += text + "\n";
    return all;
  }

  FatImage master_{dir_, "master.img"};
  std::string profile_, list_, firmware_;
};

TEST_P(ReadBackTest, TheFirstSectorThatDiffersFailsTheOperation) {
  const ReadBackCase& c = GetParam();
  ASSERT_TRUE(Run(c.op, std::make_shared<DeviceScript>())) << Told(c.op);
  if (c.op != Op::TransferList) {
    ExpectInOrder({"Verified: ", "Please remove disk/memory card!"});
  }
  EXPECT_TRUE(image_.Fsck().Clean()) << image_.Fsck().output;
  // Looked up only now because the operation itself creates the files whose place is wanted; the
  // master holds just OLD.WAV.
  const uint64_t sector = c.target(image_);
  ASSERT_GT(sector, 0u);

  // A dropped sector keeps the master's bytes, so a Drop case needs a sector whose content the
  // operation changes. An altered one differs from what was written in its first byte, whatever
  // the content.
  auto script = std::make_shared<DeviceScript>();
  (c.fault == Fault::Drop ? script->droppedSectors : script->alteredSectors)
      .insert(static_cast<int64_t>(sector));
  EXPECT_FALSE(Run(c.op, script));
  std::string told = Told(c.op);
  EXPECT_NE(told.find("Verification FAILED: sector " + std::to_string(sector) + " reads back"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("failing or is not what it claims"), std::string::npos) << told;
  EXPECT_EQ(told.find("Verified: "), std::string::npos) << told;
  if (c.op != Op::TransferList) {
    EXPECT_NE(ui_.Texts().back().find(kReadBackFailedText), std::string::npos);
    EXPECT_EQ(Pane().find("performed without errors"), std::string::npos) << Pane();
  }
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Operations, ReadBackTest,
    ::testing::Values(
        ReadBackCase{"ProfileDataDropped", Op::TransferProfile, Fault::Drop,
                     [](FatImage& card) { return FileDataSector(card, "PROFILE.INI"); }},
        ReadBackCase{"RootFolderAltered", Op::TransferProfile, Fault::Alter, RootSector},
        ReadBackCase{"FatHeadDropped", Op::TransferProfile, Fault::Drop,
                     [](FatImage& card) { return uint64_t{card.Layout().reservedSectors}; }},
        ReadBackCase{"FirmwareSectorDropped", Op::Firmware, Fault::Drop,
                     [](FatImage&) { return uint64_t{4096 + 7}; }},
        ReadBackCase{"FirmwareSectorAltered", Op::Firmware, Fault::Alter,
                     [](FatImage&) { return uint64_t{4096}; }},
        ReadBackCase{"ListDataDropped", Op::TransferList, Fault::Drop,
                     [](FatImage& card) { return FileDataSector(card, "PLAY.LST"); }},
        ReadBackCase{"ListEntryAltered", Op::TransferList, Fault::Alter, RootSector}),
    [](const ::testing::TestParamInfo<ReadBackCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tk6200::test
