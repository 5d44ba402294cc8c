#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tk6200 {

// A date and time on a clock, without its zone.
struct LocalDateTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// How much of the time the recorder's date text holds.
enum class TimePrecision { kSecond, kMinute, kHour, kDay };

struct RecorderClock {
  LocalDateTime local;
  TimePrecision precision = TimePrecision::kSecond;
};

// The recorder's date text ("100315123456", "1003151234", "100315 12:34:56", ...): the
// date and as much of the time as it holds; nothing when it is no valid date.
std::optional<RecorderClock> ParseRecorderDate(std::string_view raw);

// The seconds of the day of a GPS time text ("12:34:56", "123456", a fraction allowed).
std::optional<int> ParseGpsTime(std::string_view text);

// The recorder clock's UTC offset in minutes, from its local time and the GPS (UTC)
// time of the same moment: the difference to the nearest quarter hour, from -12:00 to
// +14:00; nothing when the two differ by more than two minutes from such an offset.
std::optional<int> OffsetFromGpsTime(const LocalDateTime& local, int gpsSecondsOfDay);

// A time zone the user names: a fixed offset ("+02:00", "-0330", "+05", "Z", "UTC") or a
// zone of the system's time zone database ("Europe/Berlin").
struct TimeZoneSetting {
  std::optional<int> fixedMinutes;
  std::string zoneName;
};

// The setting a text names; nothing, with the reason in *message, when it names none.
std::optional<TimeZoneSetting> ParseTimeZoneSetting(std::string_view text, std::string* message);

// The zone's offset in minutes at a local date and time, or at a moment (seconds since
// 1970 UTC); nothing when the zone cannot tell.
std::optional<int> OffsetAtLocalTime(const TimeZoneSetting& zone, const LocalDateTime& local);
std::optional<int> OffsetAtInstant(const TimeZoneSetting& zone, int64_t utcSeconds);

// "+02:00", "-03:30", "+00:00".
std::string OffsetText(int minutes);

// "2010-03-15T12:34:56", then the offset when one is given.
std::string IsoDateTime(const LocalDateTime& local, std::optional<int> offsetMinutes = {});

// Seconds since 1970 of a clock time taken as UTC (a valid date of years 1 to 9999).
int64_t SecondsAsUtc(const LocalDateTime& local);

// The clock time at a moment with an offset.
LocalDateTime LocalTimeAt(int64_t utcSeconds, int offsetMinutes);

// The start of a recording as GUANO writes it: always a date and time with seconds;
// the offset when the recorder's GPS time or the user's zone tells it.
struct GuanoTimestamp {
  std::string text;           // "2010-03-15T12:34:56+01:00"
  std::optional<int> offset;  // minutes, when known
  std::string source;         // empty for the recorder's full date and time
};

// From the recorder's date and GPS time texts; without a usable date from the file's
// modification time (seconds since 1970 UTC, written in UTC unless a zone is given).
GuanoTimestamp MakeGuanoTimestamp(std::string_view rawDate, std::string_view gpsTime,
                                  const std::optional<TimeZoneSetting>& zone,
                                  std::optional<int64_t> fileModified);

// Texts of ORV|Timestamp Source.
inline constexpr const char* kTimestampFromFileTime = "file modification time";

}  // namespace tk6200
