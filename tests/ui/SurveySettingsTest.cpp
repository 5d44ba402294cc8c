/*
 * Turns typed survey entries into settings and checks both outcomes. Each row of a table goes
 * through SurveySettingsFrom; an accepted row is then handed on to SurveyStatusLine, while a
 * refused one must leave a reason in the message. The time expansion choices are checked apart
 * from that, by their texts and by the position a factor maps to.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/SurveySettings.h"

namespace tk6200::test {
namespace {

// The survey dialog's OK on both desktop programs: what it takes, what it refuses with the
// reason, and the status line it leaves.
TEST(SurveySettingsTest, OkTakesRightEntriesAndRefusesAWrongLineOrZone) {
  struct Case {
    const char* name;
    ui::SurveyEntries entries;
    bool taken;
    std::size_t fields;
    const char* statusLine;  // when taken
  };
  const Case cases[] = {
      {"nothing typed", {"", "", 1}, true, 0, "Cleaned copies get 0 survey fields"},
      {"fields, comments and blank lines",
       {"# site\nNABat|Site Name: Pond 4\n\nNote: windy\n", "", 1},
       true,
       2,
       "Cleaned copies get 2 survey fields"},
      {"a zone with spaces around it, x10",
       {"Note: x", "  +02:00 ", 10},
       true,
       1,
       "Cleaned copies get 1 survey fields, time zone +02:00, time expansion x10"},
      {"a line without a key", {"just words", "", 1}, false, 0, ""},
      {"a zone that is none", {"Note: x", "Mars/Olympus", 1}, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    const auto settings = ui::SurveySettingsFrom(c.entries, &message);
    // This has to be an ASSERT: the optional is dereferenced further down, so a wrongly refused
    // row must end the test here.
    ASSERT_EQ(settings.has_value(), c.taken) << message;
    if (!c.taken) {
      EXPECT_FALSE(message.empty());
      continue;
    }
    EXPECT_EQ(settings->survey.size(), c.fields);
    EXPECT_EQ(settings->timeExpansion, c.entries.timeExpansion);
    // A plus sign stands for "a zone was typed", which holds for the accepted rows of this table.
    // A row with a zone such as -05:00 would need a different condition.
    EXPECT_EQ(settings->timeZone.has_value(), c.entries.zone.find('+') != std::string::npos);
    EXPECT_EQ(ui::SurveyStatusLine(*settings, c.entries.zone), c.statusLine);
  }
}

TEST(SurveySettingsTest, TheTimeExpansionChoicesAreTheRecordersFactors) {
  std::vector<std::string> shown;
  for (unsigned factor : ui::TimeExpansionFactors())
    shown.push_back(ui::TimeExpansionChoice(factor));
  EXPECT_EQ(shown, (std::vector<std::string>{"None (as recorded)", "x5 slower", "x10 slower",
                                             "x20 slower"}));
  EXPECT_EQ(ui::TimeExpansionChoiceIndex(10), 2u);
  EXPECT_EQ(ui::TimeExpansionChoiceIndex(7), 0u);  // not offered: as recorded
}

}  // namespace
}  // namespace tk6200::test
