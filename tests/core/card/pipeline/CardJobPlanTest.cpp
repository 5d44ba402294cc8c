/*
 * Tests card jobs split into PlanCardJob, which reads the card and returns questions or a refusal,
 * and RunCardJob, which carries out a finished plan. The plan is the only thing handed from one
 * step to the other, so a run has to notice by itself that the card is no longer the one that was
 * planned for. The tests compare the whole image before and after to show that planning, and
 * running against a changed card, write nothing. A last test, which uses no card, checks the
 * result codes as std::error_code values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PipelineTestBase.h"
#include "card/pipeline/CardJob.h"

namespace tk6200::test {
namespace {

// The card jobs in their two steps, without a person: the plan reads and tells, the run
// writes only what was planned, on the card that was planned for.
class CardJobPlanTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    // A skip in the base set-up returns only from that function, so without this check the lines
    // below would go on to build the image.
    if (IsSkipped()) return;
    ASSERT_TRUE(image_.Make());
    // The length is passed because the text contains zero bytes, at which the string would
    // otherwise end: 12 characters of name plus 4 zeros. The host list has the same file name but
    // another recording, so the play list job has something to overwrite and its effect can be
    // seen.
    ASSERT_TRUE(image_.AddFile("::/NIGHT.LST", std::string("REC00001.WAV\0\0\0\0", 16)));
    list_ = HostFile("NIGHT.LST", std::string("REC00002.WAV\0\0\0\0", 16));
    firmware_ = HostFile("FIRMWARE.TK6200", std::string(2048, 'w'));
  }
  // Paths of the input files on the host, not on the card.
  std::string list_;
  std::string firmware_;
};

TEST_F(CardJobPlanTest, PlansReadTheCardAndWriteNothing) {
  const std::string card = Choice().text;
  struct Case {
    CardJobKind job;
    std::string input;
    std::vector<std::string> questions;
  };
  // The firmware job asks nothing, while the play list asks because the card already has a file
  // with the name of the list.
  const std::vector<Case> cases = {
      {CardJobKind::kFormat,
       "",
       {"Format of " + card + " will erase all data on it!\r\n Start format?"}},
      {CardJobKind::kTidy,
       "",
       {"Tidying " + card +
        " keeps only PROFILE.INI and removes every other entry of its root folder!\r\n Start?"}},
      {CardJobKind::kFirmware, firmware_, {}},
      {CardJobKind::kPlayList, list_, {"Overwrite existing file on the memory card."}},
  };
  // Taken once before the loop, so a write by any of the plans shows up in its own round.
  const std::vector<uint8_t> before = ReadBytes(image_.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.job));
    const CardPlan plan = PlanCardJob(c.job, Choice(), c.input);
    ASSERT_FALSE(plan.Refused()) << plan.refusal.message;
    std::vector<std::string> questions;
    for (const CardQuestion& question : plan.questions) questions.push_back(question.text);
    EXPECT_EQ(questions, c.questions);
    EXPECT_FALSE(plan.cardFingerprint.empty());
    EXPECT_EQ(ReadBytes(image_.Path()), before);
  }
  // A plan speaks through its questions and its refusal; the pane stays empty until a job runs.
  EXPECT_EQ(pane_.Text(), "");
}

TEST_F(CardJobPlanTest, RefusalsCarryTheirResultAndMessage) {
  // Three bytes are neither a play list nor a profile collection, so the one file serves both
  // cases of bad input.
  const std::string notAList = HostFile("short.LST", "REC");
  struct Case {
    const char* name;
    CardJobKind job;
    CardChoice card;
    std::string input;
    CardResult result;
  };
  for (const Case& c : {
           Case{"nothing selected", CardJobKind::kFormat, CardChoice{}, "",
                CardResult::kNoCardSelected},
           Case{"no play list", CardJobKind::kPlayList, Choice(), notAList, CardResult::kBadInput},
           Case{"no collection", CardJobKind::kTransferProfile, Choice(), notAList,
                CardResult::kBadInput},
       }) {
    SCOPED_TRACE(c.name);
    const CardPlan plan = PlanCardJob(c.job, c.card, c.input);
    EXPECT_EQ(plan.refusal.result, c.result);
    EXPECT_FALSE(plan.refusal.message.empty());
    EXPECT_TRUE(plan.questions.empty());
    // A refused plan runs to its refusal and touches nothing.
    EXPECT_EQ(RunCardJob(plan, &pane_).result, c.result);
  }
  // The image is made again as FAT16, so the refusal now comes from the card and not from the
  // input.
  ASSERT_TRUE(image_.Make(FatImageOptions::Fat16()));
  const CardPlan tidy = PlanCardJob(CardJobKind::kTidy, Choice());
  EXPECT_EQ(tidy.refusal.result, CardResult::kNotFat32);
  // rfind with position 0 matches only at the start, so the message may go on after this sentence.
  EXPECT_EQ(tidy.refusal.message.rfind("Memory card must have a file system of type FAT32!", 0), 0u);
}

TEST_F(CardJobPlanTest, CardChangedBetweenPlanAndRunIsRefusedUntouched) {
  for (CardJobKind job : {CardJobKind::kFormat, CardJobKind::kTidy, CardJobKind::kPlayList}) {
    SCOPED_TRACE(static_cast<int>(job));
    // Each round needs a card without the recording that the previous round added.
    ASSERT_TRUE(image_.Make());
    const CardPlan plan = PlanCardJob(job, Choice(), job == CardJobKind::kPlayList ? list_ : "");
    ASSERT_FALSE(plan.Refused());
    // The recorder, or another program, wrote a recording after the question was asked.
    ASSERT_TRUE(image_.AddFile("::/REC00009.WAV", std::string(3000, 'r')));
    // Read after the recording was added, so the comparison at the end shows that the refused run
    // left that recording and everything else in place.
    const std::vector<uint8_t> changed = ReadBytes(image_.Path());
    const CardOutcome outcome = RunCardJob(plan, &pane_);
    EXPECT_EQ(outcome.result, CardResult::kCardChanged);
    EXPECT_EQ(outcome.message,
              "The memory card changed since it was checked: nothing was written. Start again.");
    EXPECT_EQ(ReadBytes(image_.Path()), changed);
  }
}

TEST_F(CardJobPlanTest, RunOfAnUnchangedCardDoesThePlannedWork) {
  const CardPlan plan = PlanCardJob(CardJobKind::kPlayList, Choice(), list_);
  ASSERT_FALSE(plan.Refused());
  EXPECT_TRUE(RunCardJob(plan, &pane_).Succeeded());
  // The name is 12 characters long; the cut leaves off the zero bytes that follow it in the list.
  EXPECT_EQ(image_.Type("::/NIGHT.LST").substr(0, 12), "REC00002.WAV");

  // Planned only after the play list was written: a plan made earlier would describe a card that
  // has changed since, and its run would be refused.
  const CardPlan format = PlanCardJob(CardJobKind::kFormat, Choice());
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  const CardOutcome formatted = RunCardJob(
      format, &pane_, [&progress](uint64_t done, uint64_t total) { progress.emplace_back(done, total); });
  EXPECT_TRUE(formatted.Succeeded()) << formatted.message;
  EXPECT_EQ(formatted.message, "Please remove disk/memory card!");
  EXPECT_TRUE(image_.ListAll().empty());
  ASSERT_FALSE(progress.empty());
  // The last report must reach the total, so a progress display ends full.
  EXPECT_EQ(progress.back().first, progress.back().second);
  EXPECT_TRUE(image_.Fsck().Clean());
}

TEST(CardResultTest, EveryResultHasItsOwnTextAsAnErrorCode) {
  // Kept by hand, so a new result is covered by this test only once it is added here.
  const std::vector<CardResult> all = {CardResult::kOk,
                                       CardResult::kDeclined,
                                       CardResult::kNoCardSelected,
                                       CardResult::kNotACard,
                                       CardResult::kNoAccess,
                                       CardResult::kNotFat32,
                                       CardResult::kBadInput,
                                       CardResult::kCardChanged,
                                       CardResult::kFormatFailed,
                                       CardResult::kClearFailed,
                                       CardResult::kCopyFailed,
                                       CardResult::kFirmwareFailed,
                                       CardResult::kReadBackFailed};
  std::vector<std::string> texts;
  for (CardResult result : all) {
    // The enum converts to an error code without a cast, which works only while it is registered
    // with the standard library as an error code enum.
    const std::error_code code = result;
    EXPECT_EQ(code.category().name(), std::string("tk6200.card"));
    EXPECT_EQ(code.message(), CardResultText(result));
    // An error code counts as false only when its value is 0, so kOk has to stay the zero value.
    EXPECT_EQ(static_cast<bool>(code), result != CardResult::kOk);
    texts.push_back(CardResultText(result));
  }
  // std::unique finds only neighbouring duplicates, hence the sort. It returns the end of the list
  // exactly when no two results share a text.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
  EXPECT_EQ(CardResultText(CardResult::kFormatFailed), "Format failed!");
  EXPECT_EQ(CardResultText(CardResult::kNoCardSelected), "No device selected!");
}

}  // namespace
}  // namespace tk6200::test
