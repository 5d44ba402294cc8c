#include <cerrno>
#include <filesystem>

#include "card/operations/RootCleanup.h"
#include "core/card/session/EngineTestBase.h"

namespace tk6200::test {
namespace {

const std::string kProfileText = "[profile]\nsweep=1\n";

// Every positioning, read and write of a whole clean stage fails once, in turn: each
// failure is reported by the sector layer, nothing crashes, and a run that still
// reports success has left the profile alone on a consistent card.
class FaultSweepTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
    ASSERT_TRUE(master_.Make());
    ASSERT_TRUE(master_.MakeDir("::/Folder"));
    ASSERT_TRUE(master_.AddFile("::/Folder/INNER.TXT", std::string(800, 'i')));
    ASSERT_TRUE(master_.AddFile("::/NOTES.TXT", std::string(600, 'n')));
    ASSERT_TRUE(master_.AddFile("::/PROFILE.INI", kProfileText));
    ASSERT_TRUE(master_.AddFile("::/AFTER.TXT", "a"));
  }

  bool CleanStage(TestSession& disk) {
    if (!disk.Mount(card_.Path())) return false;
    RootCleanup root(disk);
    if (!root.PlaceProfileFirst("p.kvprof")) return false;
    if (!root.RemoveAllButProfile("p.kvprof")) return false;
    root.MoveFatForFile("PROFILE.INI");
    return root.WriteRootDir();
  }

  void FreshCard() {
    std::filesystem::copy_file(master_.Path(), card_.Path(),
                               std::filesystem::copy_options::overwrite_existing);
  }

  FatImage master_{dir_, "master.img"};
  FatImage card_{dir_, "card.img"};
};

TEST_F(FaultSweepTest, EveryFailingTransferIsReportedAndNothingCrashes) {
  FreshCard();
  std::map<DeviceOp, int> total;
  {
    auto disk = NewDisk();
    ASSERT_TRUE(CleanStage(*disk));
    total = script_->calls;
  }
  ASSERT_TRUE(card_.Fsck().Clean());
  ASSERT_GT(total[DeviceOp::Write], 5);

  struct Op {
    DeviceOp op;
    std::string message;
  };
  const std::vector<Op> ops = {
      {DeviceOp::Read, "PC_read_sectors: Read failed at 0: 0x00000005"},
      {DeviceOp::Write, "PC_write_sectors: Write failed at sector: "},
  };
  int successes = 0;
  for (const Op& op : ops) {
    for (int nth = 1; nth <= total[op.op]; ++nth) {
      SCOPED_TRACE(op.message + " #" + std::to_string(nth));
      FreshCard();
      pane_.Clear();
      script_ = std::make_shared<DeviceScript>();
      script_->Fail(op.op, nth, EIO);
      bool ok;
      {
        auto disk = NewDisk();
        ok = CleanStage(*disk);
      }
      EXPECT_NE(pane_.Text().find(op.message), std::string::npos) << pane_.Text();
      if (!ok) continue;
      ++successes;
      EXPECT_EQ(card_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
      EXPECT_EQ(card_.Type("::/PROFILE.INI"), kProfileText);
      // Only the advisory free count may be stale, when its sector could not be kept.
      // A FAT copy that could not be written during the move leaves the copies
      // different (the move's result does not decide the clean); nothing else may
      // be wrong.
      bool fatCopyFailed = false;
      for (const std::string& line : card_.Fsck().complaints) {
        if (line.find("FATs differ but appear to be intact") != std::string::npos) {
          fatCopyFailed = true;
          continue;
        }
        if (fatCopyFailed && (line.find("Using first FAT") != std::string::npos ||
                              line.find("Leaving filesystem unchanged") != std::string::npos))
          continue;
        ADD_FAILURE() << line;
      }
    }
  }
  // The failures of the move and of the FSInfo sector do not fail the clean.
  EXPECT_GT(successes, 0);
}

}  // namespace
}  // namespace tk6200::test
