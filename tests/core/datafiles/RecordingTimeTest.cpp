/*
 * Pins down how a recording's timestamp is put together from the recorder's date text, its GPS
 * time, a time zone setting and the file time. The date gives local time, and its distance from
 * the GPS time gives the UTC offset. Without a usable date the file time steps in, shown in the
 * set zone or in UTC. The tests first take the steps singly, then the fallback as a whole.
 */
#include <gtest/gtest.h>

#include "datafiles/RecordingTime.h"

namespace tk6200 {
namespace {

// Digits are taken in pairs from the year on, and the precision names the last pair that held. In
// 100315126099 the minute 60 is out of range, so the result stops at hour 12 and the 99 is dropped
// too. A bad year, month or day leaves no date at all.
TEST(RecorderDate, EveryFormAndHowMuchOfTheTimeItHolds) {
  struct Case {
    const char* raw;
    const char* iso;  // nullptr: no date
    TimePrecision precision;
  } cases[] = {
      {"100315123456", "2010-03-15T12:34:56", TimePrecision::kSecond},
      {"1003151234", "2010-03-15T12:34:00", TimePrecision::kMinute},
      {"10031512", "2010-03-15T12:00:00", TimePrecision::kHour},
      {"100315", "2010-03-15T00:00:00", TimePrecision::kDay},
      {"100315 12:34:56", "2010-03-15T12:34:56", TimePrecision::kSecond},
      {"100315-12:34", "2010-03-15T12:34:00", TimePrecision::kMinute},
      {"080229235959", "2008-02-29T23:59:59", TimePrecision::kSecond},  // leap day
      {"100315126099", "2010-03-15T12:00:00", TimePrecision::kHour},    // as far as valid
      {"090229000000", nullptr, TimePrecision::kDay},                   // no 29 February in 2009
      {"101315123456", nullptr, TimePrecision::kDay},
      {"100300", nullptr, TimePrecision::kDay},
      {"1003", nullptr, TimePrecision::kDay},
      {"", nullptr, TimePrecision::kDay},
      {"AB0315123456", nullptr, TimePrecision::kDay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    auto clock = ParseRecorderDate(c.raw);
    if (c.iso == nullptr) {
      EXPECT_FALSE(clock.has_value());
      continue;
    }
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(IsoDateTime(clock->local), c.iso);
    EXPECT_EQ(clock->precision, c.precision);
  }
}

// The offset is local time minus GPS time, taken across midnight where that is nearer. 05:34:56
// minus 23:34:56 is -18 hours, which a day's shift turns into +06:00; 23:34:56 minus 04:34:56 is
// +19 hours and becomes -05:00.
TEST(RecorderDate, OffsetFromTheGpsTimeToTheNearestQuarterHour) {
  struct Case {
    const char* date;
    const char* gps;
    const char* offset;  // nullptr: none
  } cases[] = {
      {"100315123456", "12:34:56", "+00:00"},
      {"100315123456", "10:34:57", "+02:00"},  // a second apart
      {"100315053456", "23:34:56", "+06:00"},  // the day before in UTC
      {"100315233456", "04:34:56", "-05:00"},  // the day after in UTC
      {"100315123456", "07:04:56", "+05:30"},
      {"100315123456", "06:49:56", "+05:45"},
      {"100315123456", "12:44:56", nullptr},    // ten minutes: no offset
      {"100315123456", "123456.00", "+00:00"},  // plain digits with a fraction
      {"100315123456", "12:34", nullptr},
      {"100315123456", "no fix", nullptr},
      {"100315123456", "25:00:00", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.gps);
    // Neither a zone nor a file time is passed, so an offset can come from the two clock texts
    // alone.
    GuanoTimestamp stamp = MakeGuanoTimestamp(c.date, c.gps, std::nullopt, std::nullopt);
    if (c.offset == nullptr) {
      EXPECT_FALSE(stamp.offset.has_value());
      // 19 characters are a bare 2010-03-15T12:34:56; an offset would follow from position 19 on.
      EXPECT_EQ(stamp.text.size(), 19u) << stamp.text;
    } else {
      ASSERT_TRUE(stamp.offset.has_value());
      EXPECT_EQ(OffsetText(*stamp.offset), c.offset);
      EXPECT_EQ(stamp.text.substr(19), c.offset);
    }
  }
}

// Fixed offsets are accepted up to +14:00 and down to -12:00. Texts that look like file paths must
// be refused, as zone names are commonly looked up as files.
TEST(TimeZone, OffsetsAndZoneNames) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"+02:00", true},
               {"-0330", true},
               {"+05", true},
               {"Z", true},
               {"UTC", true},
               {"+14:00", true},
               {"-12:00", true},
               {"+15:00", false},
               {"-13:00", false},
               {"+02:60", false},
               {"+2", false},
               {"", false},
               {"../../etc/passwd", false},
               {"/etc/localtime", false},
               {"Mars/Olympus", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string message;
    EXPECT_EQ(ParseTimeZoneSetting(c.text, &message).has_value(), c.ok) << message;
  }
  std::string message;
  auto fixed = ParseTimeZoneSetting("-0330", &message);
  ASSERT_TRUE(fixed.has_value());
  // Offsets are in minutes: -(3 * 60 + 30) = -210. A fixed offset does not depend on the date, so
  // a default one will do.
  EXPECT_EQ(OffsetAtLocalTime(*fixed, LocalDateTime{}), -210);
#ifndef _WIN32
  auto berlin = ParseTimeZoneSetting("Europe/Berlin", &message);
  ASSERT_TRUE(berlin.has_value()) << message;
  EXPECT_EQ(OffsetAtLocalTime(*berlin, {2010, 1, 15, 12, 0, 0}), 60);
  EXPECT_EQ(OffsetAtLocalTime(*berlin, {2010, 7, 15, 12, 0, 0}), 120);
  // Either side of the change to summer time (2010-03-28 02:00 CET).
  EXPECT_EQ(OffsetAtLocalTime(*berlin, {2010, 3, 28, 1, 59, 0}), 60);
  // Clocks jump from 02:00 to 03:00 that night, so 03:01 is the second minute of summer time.
  EXPECT_EQ(OffsetAtLocalTime(*berlin, {2010, 3, 28, 3, 1, 0}), 120);
  // This instant is 2010-03-15 13:34:56 UTC, still before the change.
  EXPECT_EQ(OffsetAtInstant(*berlin, 1268660096), 60);
  auto newYork = ParseTimeZoneSetting("America/New_York", &message);
  ASSERT_TRUE(newYork.has_value()) << message;
  EXPECT_EQ(OffsetAtLocalTime(*newYork, {2010, 7, 15, 22, 0, 0}), -240);
#endif
}

TEST(RecordingTimestamp, FileTimeWhenTheBlockHasNoDate) {
  // With no date the GPS time has nothing to be compared with, and the file time is written in UTC
  // with a Z.
  GuanoTimestamp stamp = MakeGuanoTimestamp("", "12:00:00", std::nullopt, 1268660096);
  EXPECT_EQ(stamp.text, "2010-03-15T13:34:56Z");
  EXPECT_EQ(stamp.source, kTimestampFromFileTime);
  std::string message;
  stamp = MakeGuanoTimestamp("garbage", "", ParseTimeZoneSetting("-08:00", &message), 1268660096);
  // The same instant eight hours back: 13:34:56 becomes 05:34:56.
  EXPECT_EQ(stamp.text, "2010-03-15T05:34:56-08:00");
  // One second before the epoch lies in 1969, so days must be rounded down and not towards zero.
  EXPECT_EQ(LocalTimeAt(-1, 0).year, 1969);
  // With no source left the text is empty and no made-up time appears.
  stamp = MakeGuanoTimestamp("", "", std::nullopt, std::nullopt);
  EXPECT_TRUE(stamp.text.empty());
}

}  // namespace
}  // namespace tk6200
