/*
 * Tests the offload of a card into an archive folder from the dialog to the closing report.
 * InitialOffloadFields fills the dialog, CheckOffloadFields accepts or refuses the entries,
 * RunOffload does the copying, and ReportOffload shows the result and decides whether the dialog
 * closes. An archive that passed the check is remembered between calls and offered by the next
 * dialog, so the tests share that piece of state. The report tests build their results by hand and
 * copy nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/datafiles/RecordingFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ui/OffloadJob.h"

namespace tk6200::test {
namespace {

namespace fs = std::filesystem;

TEST(OffloadJobTest, ChecksRefuseInABoxAndAPassedOneIsTheNextDialogsArchive) {
  struct Case {
    const char* name;
    std::string archive;
    std::string nameTemplate;
    std::string refusal;  // empty: passes
  };
  for (const Case& c :
       {Case{"no archive", "", "{name}", "Please select the archive folder!"},
        Case{"folder in the template", "/a1", "a/{name}", "Name template 'a/{name}': "},
        Case{"unclosed field", "/a2", "{name", "Name template '{name': a '{' without"},
        Case{"passes", "/a3", "{date}_{name}", ""}}) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction person;
    ui::OffloadFields fields = ui::InitialOffloadFields("/card");
    // The archive offered so far, which may come from an earlier case; a refused entry must leave
    // it unchanged.
    const std::string before = fields.archive;
    fields.archive = c.archive;
    fields.nameTemplate = c.nameTemplate;
    EXPECT_EQ(ui::CheckOffloadFields(fields, person), c.refusal.empty());
    if (c.refusal.empty()) {
      EXPECT_TRUE(person.shown.empty());
      EXPECT_EQ(ui::InitialOffloadFields("/card").archive, c.archive);
    } else {
      ASSERT_EQ(person.shown.size(), 1u);
      // Only the start is compared, so a case may leave out the detailed reason that follows.
      EXPECT_EQ(person.shown[0].text.rfind(c.refusal, 0), 0u) << person.shown[0].text;
      EXPECT_EQ(ui::InitialOffloadFields("/card").archive, before);
    }
  }
}

TEST(OffloadJobTest, ANewDialogShowsTheCardAndTheDefaultName) {
  // The archive is not compared here, because it depends on which check passed last in this
  // process.
  const ui::OffloadFields fields = ui::InitialOffloadFields("/media/card");
  EXPECT_EQ(fields.card, "/media/card");
  EXPECT_EQ(fields.nameTemplate, "{name}");
  EXPECT_EQ(fields.site, "");
  EXPECT_FALSE(fields.recover);
}

TEST(OffloadJobTest, BrowseKeepsTheFieldWhenNothingIsChosen) {
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    std::optional<std::string> expected;
  };
  // An empty answer counts as a cancel: both return no value, and the caller keeps its old text.
  for (const Case& c : {Case{"cancel", std::nullopt, std::nullopt}, Case{"empty", "", std::nullopt},
                        Case{"chosen", "/archive", "/archive"}}) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction person;
    person.folders = {c.answer};
    EXPECT_EQ(ui::BrowseOffloadArchive("/old", person), c.expected);
    // The scripted answer was used up, so the folder dialog really was opened.
    EXPECT_TRUE(person.folders.empty());
  }
}

TEST(OffloadJobTest, AFolderIsOffloadedAndAMissingOneIsTold) {
  TempDir dir;
  fs::create_directories(dir.File("card/DATA"));
  WriteBytes(dir.File("card/DATA/REC001.WAV"), MakeRecording(BlockFields{}));
  ui::OffloadFields fields = ui::InitialOffloadFields(dir.File("card"));
  fields.archive = dir.File("archive");
  fields.site = "Oder";
  size_t reports = 0;
  // Counts the progress reports; their number is left open, and only the absence of any would fail
  // the test.
  const ui::OffloadRun run = ui::RunOffload(fields, [&](const OffloadProgressInfo&) {
    ++reports;
    return true;
  });
  ASSERT_TRUE(run.opened) << run.error;
  EXPECT_EQ(run.summary.copied, 1u);
  EXPECT_GT(reports, 0u);
  // The site becomes a folder of its own below the archive.
  EXPECT_TRUE(fs::is_directory(dir.File("archive/Oder")));

  fields.card = dir.File("missing.img");
  // Run without a progress callback, which is optional. A card that cannot be opened is told by
  // opened and error in the result.
  const ui::OffloadRun missing = ui::RunOffload(fields);
  EXPECT_FALSE(missing.opened);
  EXPECT_FALSE(missing.error.empty());
}

TEST(OffloadJobTest, TheReportClosesTheDialogOnlyAfterAnOffload) {
  // Two summaries that differ in weight: a damaged file is a warning on a finished offload, while
  // an error text means that the offload as a whole failed.
  OffloadSummary damaged;
  damaged.damaged = 1;
  OffloadSummary unusable;
  unusable.error = "Cannot create /a";
  struct Case {
    const char* name;
    ui::OffloadRun run;
    bool closes;
    MsgIcon icon;
    std::string text;
  };
  // An unopened card shows the run's error and an unusable archive the summary's; both keep the
  // dialog open. A run that copied nothing still closes it. The last case has no text, so its
  // wording is not compared.
  for (const Case& c :
       {Case{"not opened", {false, "Cannot open /x", {}}, false, MsgIcon::kError, "Cannot open /x"},
        Case{"archive unusable", {true, "", unusable}, false, MsgIcon::kError, "Cannot create /a"},
        Case{"nothing to do",
             {true, "", {}},
             true,
             MsgIcon::kInformation,
             "Offloaded 0 files (0.0 MB) to /a\n0 already in the archive, 0 damaged, 0 recovered, "
             "0 failed"},
        Case{"damaged", {true, "", damaged}, true, MsgIcon::kWarning, ""}}) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction person;
    EXPECT_EQ(ui::ReportOffload(c.run, "/a", person), c.closes);
    ASSERT_EQ(person.shown.size(), 1u);
    EXPECT_EQ(person.shown[0].icon, c.icon);
    if (!c.text.empty()) {
      EXPECT_EQ(person.shown[0].text, c.text);
    }
  }
}

TEST(OffloadJobTest, TheSummaryNamesDamagedAndFailedFiles) {
  OffloadSummary summary;
  summary.copied = 2;
  // Shown in units of 1,000,000 bytes with one decimal: 2,500,000 gives 2.5 MB.
  summary.bytesCopied = 2'500'000;
  summary.damaged = 1;
  summary.failed = 1;
  summary.stopped = true;
  OffloadItem damaged;
  damaged.file.path = "/DATA/R1.WAV";
  damaged.file.damage = "chain ends early";
  // A damaged file can still be copied: the damage text puts it on the Damaged line, not the
  // result.
  damaged.result = OffloadResult::kCopied;
  OffloadItem failed;
  failed.result = OffloadResult::kFailed;
  // The Failed line consists of this message alone, so the message has to name the file itself.
  failed.message = "R2.WAV: disk full";
  summary.items = {damaged, failed};
  summary.problems = {"SHA256SUMS not written"};
  // The counts come first, then the stop, the damaged files, the failed ones and the general
  // problems. The number of copied files is the summary's counter and is not counted from the
  // items: it says 2, though only one item is marked as copied.
  EXPECT_EQ(
      ui::OffloadSummaryText(summary, "/arch"),
      "Offloaded 2 files (2.5 MB) to /arch\n0 already in the archive, 1 damaged, 0 recovered, "
      "1 failed\nStopped before the last file.\nDamaged: /DATA/R1.WAV (chain ends early)\n"
      "Failed: R2.WAV: disk full\nSHA256SUMS not written");
}

}  // namespace
}  // namespace tk6200::test
