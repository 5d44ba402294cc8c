/*
 * Checks the dialogs and messages around making cleaned copies of recordings. The first two tests
 * script one file dialog answer per case and compare both the returned choice and the request that
 * the dialog received. The last one needs no dialog: it fills a batch outcome by hand and reads
 * the status lines and the shortfall message made from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ui/CleanFileJob.h"

namespace tk6200::test {
namespace {

TEST(CleanFileJobTest, TheOpenDialogGivesOneOrSeveralRecordings) {
  struct Case {
    const char* name;
    std::optional<std::string> scripted;
    std::optional<std::vector<std::string>> expected;
  };
  // Several files arrive as one answer with a newline between the paths; the result is a list even
  // for a single file, and a cancel gives no list at all.
  for (const Case& c : {Case{"cancel", std::nullopt, std::nullopt},
                        Case{"one", "/d/REC001.WAV", {{"/d/REC001.WAV"}}},
                        Case{"two", "/d/A.WAV\n/d/B.WAV", {{"/d/A.WAV", "/d/B.WAV"}}}}) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction person;
    person.files = {c.scripted};
    EXPECT_EQ(ui::ChooseRecordingsToClean(person), c.expected);
    ASSERT_EQ(person.fileRequests.size(), 1u);
    EXPECT_FALSE(person.fileRequests[0].save);
    EXPECT_NE(person.fileRequests[0].options & kAllowMultiSelect, 0u);
  }
}

TEST(CleanFileJobTest, TheSaveDialogOffersTheCleanNameAndRefusesTheRecordingItself) {
  TempDir dir;
  const std::string source = dir.File("REC001.WAV");
  WriteText(source, "RIFF");
  struct Case {
    const char* name;
    std::optional<std::string> scripted;
    std::optional<std::string> expected;
    size_t boxes;
  };
  // A cancel and the source itself both give no target, so the number of boxes tells them apart: 0
  // for the cancel, 1 for the refusal.
  for (const Case& c : {Case{"cancel", std::nullopt, std::nullopt, 0},
                        Case{"new name", dir.File("REC001_c.WAV"), dir.File("REC001_c.WAV"), 0},
                        Case{"the source", source, std::nullopt, 1}}) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction person;
    person.files = {c.scripted};
    EXPECT_EQ(ui::ChooseCleanTarget(source, person), c.expected);
    ASSERT_EQ(person.fileRequests.size(), 1u);
    EXPECT_TRUE(person.fileRequests[0].save);
    EXPECT_EQ(person.fileRequests[0].initialName, "REC001_c.WAV");
    ASSERT_EQ(person.shown.size(), c.boxes);
    if (c.boxes > 0) {
      EXPECT_NE(person.shown[0].text.find("is the source file itself"), std::string::npos);
    }
  }
}

TEST(CleanFileJobTest, ABatchTellsEachRecordingAndTheCount) {
  BatchCleanOutcome outcome;
  // A cleaned item is reported by its target path, a failed one by its own message.
  outcome.items = {{"/d/A.WAV", "/e/A_c.WAV", {true, ""}},
                   {"/d/B.WAV", "/e/B_c.WAV", {false, "File '/e/B_c.WAV' already exists!"}}};
  outcome.cleaned = 1;
  EXPECT_EQ(ui::BatchCleanStatusLines(outcome, 2, "/e"),
            (std::vector<std::string>{"Cleaned copy written to /e/A_c.WAV",
                                      "File '/e/B_c.WAV' already exists!",
                                      "Cleaned 1 of 2 recordings into /e"}));
  // The shortfall is the total less the cleaned count: 2 - 1 = 1.
  EXPECT_EQ(ui::BatchCleanShortfallMessage(outcome, 2),
            "1 of 2 recordings were not cleaned; the status pane says why.");
  outcome.stopped = true;
  EXPECT_EQ(ui::BatchCleanStatusLines(outcome, 2, "/e").back(),
            "Cleaned 1 of 2 recordings into /e (stopped)");
  // One recording is still missing, but a stopped batch gives no shortfall message; the status
  // line already says it was stopped.
  EXPECT_EQ(ui::BatchCleanShortfallMessage(outcome, 2), "");
  outcome = BatchCleanOutcome{};
  outcome.cleaned = 2;
  EXPECT_EQ(ui::BatchCleanShortfallMessage(outcome, 2), "");
}

}  // namespace
}  // namespace tk6200::test
