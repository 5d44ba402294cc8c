/*
 * Checks, once for each card pause, that its length comes from an environment variable of its own,
 * that an out-of-range value brings the default back, and that a common switch turns it to 0. The
 * variables and the switch outlive a single case, so TearDown puts both back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/Pause.h"

namespace tk6200 {
namespace {

struct PauseCase {
  CardPause pause;
  const char* variable;
  int fallback;
};

class CardPauseTest : public ::testing::TestWithParam<PauseCase> {
 protected:
  void TearDown() override {
    ::unsetenv(GetParam().variable);
    SetCardPausesEnabled(true);
  }
};

TEST_P(CardPauseTest, ReadFromItsOwnVariableAndSwitchedOffTogether) {
  const PauseCase& c = GetParam();
  ::unsetenv(c.variable);
  EXPECT_EQ(CardPauseMs(c.pause), c.fallback);
  ::setenv(c.variable, "7", 1);
  EXPECT_EQ(CardPauseMs(c.pause), 7);
  ::setenv(c.variable, "90000", 1);  // out of range: the default again
  EXPECT_EQ(CardPauseMs(c.pause), c.fallback);
  ::setenv(c.variable, "7", 1);
  SetCardPausesEnabled(false);
  EXPECT_EQ(CardPauseMs(c.pause), 0);
  SetCardPausesEnabled(true);
  // The 7 returns without being set again: the switch hides the configured length and does not
  // erase it.
  EXPECT_EQ(CardPauseMs(c.pause), 7);
}

INSTANTIATE_TEST_SUITE_P(
    AllPauses, CardPauseTest,
    ::testing::Values(PauseCase{CardPause::kOpen, "TK6200_OPEN_SLEEP", 1000},
                      PauseCase{CardPause::kFormat, "TK6200_FORMAT_SLEEP", 4000},
                      PauseCase{CardPause::kClean, "TK6200_CLEAN_SLEEP", 2000},
                      PauseCase{CardPause::kFlush, "TK6200_FLUSH_SLEEP", 400}));

}  // namespace
}  // namespace tk6200
