#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "PipelineTestBase.h"
#include "ui/CardJobs.h"
#include "card/fat/SectorIo.h"
#include "card/fat/VolumeCheck.h"
#include "core/card/session/FaultyDevice.h"

namespace tk6200::test {
namespace {

// What fsck.fat -n may say of a card whose operation stopped after some write: clusters
// that no entry names any more (and FAT copies that differ on those alone, which the
// volume checker confirms), the free count that the operation marked unknown, and a new
// serial number in the backup boot sector that the boot sector does not show yet.
// Between the backup boot sector and the boot sector, the two differ in the new volume's
// serial number alone (offsets 67 to 70).
bool IsSerialOnlyDifference(const std::string& line) {
  static const std::regex kDifference(R"(\s*(\d+):[0-9a-f]{2}/[0-9a-f]{2},?)");
  std::string rest = line;
  std::smatch m;
  bool any = false;
  while (std::regex_search(rest, m, kDifference) && m.position(0) == 0) {
    int offset = std::stoi(m[1].str());
    if (offset < 67 || offset > 70) return false;
    any = true;
    rest = m.suffix();
  }
  return any && rest.find_first_not_of(" ") == std::string::npos;
}

bool IsLostClusterTalk(const std::string& line) {
  if (IsSerialOnlyDifference(line)) return true;
  static const char* const kAllowed[] = {
      "Reclaimed",
      "unused cluster",
      "FATs differ but appear to be intact",
      "Using first FAT",
      "Leaving filesystem unchanged",
      "Free cluster summary uninitialized",
      "orphaned",
      "Orphaned",
      "There are differences between boot sector and its backup",
      "This is mostly harmless",
      "Not automatically fixing this",
  };
  for (const char* allowed : kAllowed)
    if (line.find(allowed) != std::string::npos) return true;
  return false;
}

// Every card operation, stopped after its first, second, ... last write as a pulled card
// would stop it, leaves at most lost clusters: never an entry that points into free
// clusters, FAT copies that disagree on a used chain, or a cross-link.
class WriteStopSweepTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(master_.MakeOurs(34000ull * 1024));
    ASSERT_TRUE(master_.MakeDir("::/Music Folder"));
    ASSERT_TRUE(master_.AddFile("::/Music Folder/first song.wav", std::string(1700, '1')));
    ASSERT_TRUE(master_.AddFile("::/Music Folder/SECOND.WAV", std::string(300, '2')));
    // Enough entries for the root to run over its first cluster; every other one deleted
    // again so that the files that follow are fragmented.
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(master_.AddFile("::/note " + std::to_string(i) + ".txt", std::string(600, 'n')));
    for (int i = 0; i < 20; i += 2)
      ASSERT_TRUE(master_.Delete("::/note " + std::to_string(i) + ".txt"));
    ASSERT_TRUE(master_.AddFile("::/BIG.BIN", std::string(9000, 'b')));
    ASSERT_TRUE(master_.AddFile("::/PROFILE.INI", std::string(700, 'p')));
    ASSERT_TRUE(master_.AddFile("::/PLAY.LST", "old list\r\n"));
    ASSERT_TRUE(master_.Fsck().Clean()) << master_.Fsck().output;
    ASSERT_GT(master_.Layout().ClusterBytes(), 0u);
    profile_ = HostFile("field.kvprof", std::string(96, 'f'));
    list_ = HostFile("PLAY.LST", std::string(1504, 'l'));  // 94 entries of 16 bytes
    firmware_ = HostFile("recorder.TK6200", std::string(5000, 'w'));
  }

  void FreshCard() {
    std::filesystem::copy_file(master_.Path(), image_.Path(),
                               std::filesystem::copy_options::overwrite_existing);
  }

  // Runs the operation with writes from `stopAt` on failing; the number of writes tried.
  int Run(const std::function<bool(const DeviceOpener&)>& operation, int stopAt) {
    FreshCard();
    pane_.Clear();
    ui_.shown.clear();
    ui_.answers = {MsgResult::kYes, MsgResult::kYes};
    script_ = std::make_shared<DeviceScript>();
    if (stopAt > 0) script_->FailFrom(DeviceOp::Write, stopAt, EIO);
    lastResult_ = operation(FaultyOpener(script_));
    return script_->calls[DeviceOp::Write];
  }

  void ExpectAtMostLostClusters() {
    FsckResult fsck = image_.Fsck();
    for (const std::string& line : fsck.complaints) {
      if (!IsLostClusterTalk(line)) ADD_FAILURE() << line << "\n" << fsck.output;
    }
    OpenResult opened = OpenImageDevice(image_.Path(), false);
    ASSERT_NE(opened.device, nullptr);
    fat::DeviceSectors io(*opened.device);
    for (const fat::Finding& f :
         fat::FindingsOtherThan(fat::CheckVolume(io), fat::FindingKind::kLostClusters))
      ADD_FAILURE() << f.text;
  }

  void Sweep(const std::function<bool(const DeviceOpener&)>& operation) {
    int total = Run(operation, 0);
    ASSERT_TRUE(lastResult_) << Pane();
    ExpectAtMostLostClusters();
    ASSERT_GT(total, 1);
    for (int stop = 1; stop <= total; ++stop) {
      SCOPED_TRACE("writes from " + std::to_string(stop) + " of " + std::to_string(total) +
                   " fail");
      Run(operation, stop);
      EXPECT_FALSE(lastResult_);
      ExpectAtMostLostClusters();
    }
  }

  FatImage master_{dir_, "master.img"};
  std::shared_ptr<DeviceScript> script_;
  std::string profile_, list_, firmware_;
  bool lastResult_ = false;
};

TEST_F(WriteStopSweepTest, FormatAndTransferProfile) {
  Sweep([this](const DeviceOpener& opener) {
    return ui::TransferProfile(Choice(), profile_, &pane_, ui_, opener);
  });
}

TEST_F(WriteStopSweepTest, Tidy) {
  Sweep([this](const DeviceOpener& opener) { return ui::TidyCard(Choice(), &pane_, ui_, opener); });
}

TEST_F(WriteStopSweepTest, TransferList) {
  Sweep([this](const DeviceOpener& opener) {
    return ui::TransferPlayList(Choice(), list_, ui_, opener);
  });
}

TEST_F(WriteStopSweepTest, Firmware) {
  Sweep([this](const DeviceOpener& opener) {
    return ui::WriteFirmware(Choice(), firmware_, &pane_, ui_, opener);
  });
}

TEST_F(WriteStopSweepTest, FailedWritesAskForAFreshFormat) {
  Run([this](const DeviceOpener& opener) { return ui::TidyCard(Choice(), &pane_, ui_, opener); }, 2);
  EXPECT_NE(pane_.Text().find("the card must be formatted again"), std::string::npos) << Pane();
  Run(
      [this](const DeviceOpener& opener) {
        return ui::WriteFirmware(Choice(), firmware_, &pane_, ui_, opener);
      },
      2);
  EXPECT_NE(pane_.Text().find("the card must be formatted again"), std::string::npos) << Pane();
}

}  // namespace
}  // namespace tk6200::test
