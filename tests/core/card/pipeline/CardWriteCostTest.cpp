#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PipelineTestBase.h"
#include "ui/CardJobs.h"
#include "core/card/session/FaultyDevice.h"

namespace tk6200::test {
namespace {

// A card wears with every write: what tidy writes grows with what it frees, never with
// the card, and the sectors side by side go out together.
class CardWriteCostTest : public PipelineTest {
 protected:
  // count files of `bytes` each in the root, copied in by one mcopy.
  void Fill(int count, uint64_t bytes) {
    std::filesystem::path folder = dir_.Path() / ("files" + std::to_string(count));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i)
      WriteText((folder / ("F" + std::to_string(i) + ".DAT")).string(), std::string(bytes, 'f'));
    ASSERT_EQ(RunCommand("MTOOLS_SKIP_CHECK=1 mcopy -i " + ShellQuote(image_.Path()) + " " +
                         ShellQuote(folder.string()) + "/* ::"),
              0);
  }
};

TEST_F(CardWriteCostTest, TidyWritesWhatItFreesNotTheWholeFat) {
  struct Case {
    int files;
    uint64_t bytes;
  };
  for (Case c : {Case{3, 700}, Case{120, 1500}}) {
    SCOPED_TRACE(std::to_string(c.files) + " files");
    ASSERT_TRUE(image_.Make());
    ASSERT_TRUE(image_.AddFile("::/PROFILE.INI", "[p]"));
    Fill(c.files, c.bytes);
    const ImageLayout layout = image_.Layout();
    const auto files = static_cast<uint64_t>(c.files);
    const uint64_t freed = files * ((c.bytes + layout.ClusterBytes() - 1) / layout.ClusterBytes());
    // What may change: every sector of the root directory, the FAT sectors that hold the
    // freed entries (plus one for where they start and the profile's move) in each copy,
    // the profile's new first cluster and the FSInfo sector twice.
    const uint64_t rootBytes =
        uint64_t{layout.ClusterBytes()} * ((files + 2) * 32 / layout.ClusterBytes() + 1);
    const uint64_t fatBytes = layout.numFats * ((freed * 4 + 511) / 512 + 2) * 512;
    const uint64_t bound = rootBytes + fatBytes + layout.ClusterBytes() + 2 * 512;

    auto script = std::make_shared<DeviceScript>();
    ui_.answers = {MsgResult::kYes};
    ASSERT_TRUE(ui::TidyCard(Choice(), &pane_, ui_, FaultyOpener(script))) << Pane();
    uint64_t written = 0;
    for (const std::string& entry : script->TraceOf("Write"))
      written += std::stoull(entry.substr(6));
    EXPECT_LE(written, bound);
    EXPECT_LT(written, uint64_t{layout.fatSectors} * 512) << "never the whole FAT";
    // Directory sectors side by side in one write, FAT runs in one write per copy.
    EXPECT_LE(script->calls[DeviceOp::Write], 12);
    EXPECT_EQ(image_.ListAll(), (std::vector<std::string>{"::/PROFILE.INI"}));
    FsckResult fsck = image_.Fsck();
    EXPECT_TRUE(fsck.Clean()) << fsck.output;
  }
}

}  // namespace
}  // namespace tk6200::test
