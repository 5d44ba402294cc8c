/*
 * Drives card formatting, tidying and the transfer buttons with a scripted person in place of the
 * message boxes and file dialogs. The fixture builds a card image with one recording on it; a test
 * puts its answers into person_, makes the call, and then reads the script's logs, the image and
 * the status pane. All three belong to the fixture, so a test that loops over cases has to reset
 * the script itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/card/pipeline/PipelineTestBase.h"
#include "ui/CardJobs.h"

namespace tk6200::test {
namespace {

// The person's side of a card job: which questions come in which order, what a No does,
// and when the closing message is shown.
class CardJobsTest : public PipelineTest {
 protected:
  // Records the wait cursor's depth at every message box.
  class WatchingInteraction : public ScriptedInteraction {
   public:
    // Filled before the base class answers, so the entries follow the order of the boxes.
    std::vector<int> depthAtMessage;
    MsgResult MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override {
      depthAtMessage.push_back(waitDepth);
      return ScriptedInteraction::MessageBox(text, buttons, icon);
    }
  };

  void SetUp() override {
    PipelineTest::SetUp();
    // A skip in the base SetUp returns from that function only, so this one has to stop by itself.
    if (IsSkipped()) return;
    ASSERT_TRUE(image_.Make());
    // A night's recording that no offload archive holds.
    ASSERT_TRUE(image_.AddFile("::/REC00001.WAV", std::string(5000, 'r')));
  }
  WatchingInteraction person_;
};

TEST_F(CardJobsTest, EraseQuestionComesFirstAndEitherNoWritesNothing) {
  const std::vector<uint8_t> before = ReadBytes(image_.Path());
  struct Case {
    const char* name;
    MsgResult eraseAnswer;
    std::vector<MsgResult> answers;
    size_t confirmationsAsked;
  };
  for (const Case& c : {Case{"No to the erase", MsgResult::kNo, {MsgResult::kYes}, 0},
                        Case{"No to the confirmation", MsgResult::kYes, {MsgResult::kNo}, 1},
                        Case{"no answer at all", MsgResult::kNo, {}, 0}}) {
    SCOPED_TRACE(c.name);
    // Answers and logs start afresh; the image is kept, since no case may change it.
    person_ = WatchingInteraction{};
    person_.eraseAnswer = c.eraseAnswer;
    person_.answers = {c.answers.begin(), c.answers.end()};
    EXPECT_FALSE(ui::FormatCard(Choice(), &pane_, person_));
    ASSERT_EQ(person_.eraseQuestions.size(), 1u);
    EXPECT_NE(person_.eraseQuestions[0].find("The card holds 1 recordings"), std::string::npos);
    EXPECT_EQ(person_.shown.size(), c.confirmationsAsked);
    EXPECT_EQ(person_.waitBegins, 0);
    EXPECT_EQ(ReadBytes(image_.Path()), before);
  }
  EXPECT_EQ(pane_.Text(), "");
}

TEST_F(CardJobsTest, ClosingMessageComesAfterTheWaitCursorIsGone) {
  person_.answers = {MsgResult::kYes};
  EXPECT_TRUE(ui::TidyCard(Choice(), &pane_, person_));
  ASSERT_EQ(person_.Texts().size(), 2u);
  EXPECT_EQ(person_.Texts().back(), "Please remove disk/memory card!");
  EXPECT_EQ(person_.shown.front().buttons, MsgButtons::kYesNo);
  // The confirmation and the closing message both came at depth 0, although a wait did begin once.
  EXPECT_EQ(person_.depthAtMessage, (std::vector<int>{0, 0}));
  EXPECT_EQ(person_.waitBegins, 1);
  EXPECT_TRUE(image_.ListAll().empty());
}

TEST_F(CardJobsTest, ButtonsCheckTheCardBeforeAskingForTheFile) {
  struct Case {
    const char* name;
    void (*button)(const CardChoice&, StatusPane&, UserInteraction&);
  };
  for (const Case& c : {Case{"Transfer file", ui::TransferFileButton},
                        Case{"Transfer firmware", ui::TransferFirmwareButton},
                        Case{"Transfer list", ui::TransferListButton}}) {
    SCOPED_TRACE(c.name);
    person_ = WatchingInteraction{};
    // The empty choice must stop the button at the device check, before it requests a file.
    c.button(CardChoice{}, pane_, person_);
    EXPECT_EQ(person_.Texts(), (std::vector<std::string>{"No device selected!"}));
    EXPECT_TRUE(person_.fileRequests.empty());
  }
}

}  // namespace
}  // namespace tk6200::test
