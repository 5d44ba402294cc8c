/*
 * Turns the recorder's date text and GPS time into an ISO timestamp with a UTC offset where one
 * can be found. MakeGuanoTimestamp ties the steps together: it parses the clock, looks for an
 * offset in the GPS time and then in the user's zone, and turns to the file's modification time
 * only if the date is unusable. Offsets are minutes east of UTC throughout, while moments are
 * seconds since 1970. Named zones are looked up through the C library, which means changing the
 * process's TZ variable for the length of a call.
 */
#include "datafiles/RecordingTime.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tk6200 {
namespace {

// Checks bounds, digits and range in one go, so callers can pass positions past the end of a short
// text. `value` may be set although the result is false.
bool TwoDigits(std::string_view text, std::size_t at, int low, int high, int& value) {
  if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
      text[at + 1] > '9')
    return false;
  value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return value >= low && value <= high;
}

// The month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

int64_t DaysFromCivil(int year, int month, int day) {
  using namespace std::chrono;
  return sys_days(std::chrono::year(year) / static_cast<unsigned>(month) /
                  static_cast<unsigned>(day))
      .time_since_epoch()
      .count();
}

}  // namespace

// For example, 2010-03-15 is day 14683 since 1970, so its midnight gives 1268611200.
int64_t SecondsAsUtc(const LocalDateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

namespace {

constexpr int kLowestOffset = -12 * 60;
constexpr int kHighestOffset = 14 * 60;

#ifndef _WIN32
// A zone of the system's database: a relative path of plain name characters to a file
// under the database's folder (a name is never a way out of it).
bool IsZoneOfDatabase(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
  // The dot is not among the permitted characters, so names containing one are refused as well.
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
          c == '_' || c == '-' || c == '+'))
      return false;
  const char* folder = std::getenv("TZDIR");
  const std::string path =
      std::string(folder && *folder ? folder : "/usr/share/zoneinfo") + "/" + name;
  struct stat st {};
  // The name must lead to a regular file: a folder of the database such as "Europe" is no zone.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
#endif

#ifndef _WIN32
// The process's zone set to another for the life of the object; the C library reads
// zones only through the TZ variable.
class ScopedZone {
 public:
  explicit ScopedZone(const std::string& name) {
    const char* old = std::getenv("TZ");
    // Remembers whether TZ was set at all, since an empty TZ and an unset one mean different
    // zones. The text is copied because setenv may invalidate the pointer from getenv.
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    ::setenv("TZ", (":" + name).c_str(), 1);
    ::tzset();
  }
  ~ScopedZone() {
    if (hadOld_)
      ::setenv("TZ", old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  // A copy would restore TZ a second time, so copying is ruled out.
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  bool hadOld_ = false;
  std::string old_;
};
#endif

}  // namespace

std::optional<RecorderClock> ParseRecorderDate(std::string_view raw) {
  RecorderClock clock;
  LocalDateTime& t = clock.local;
  int year = 0;
  if (!TwoDigits(raw, 0, 0, 99, year) || !TwoDigits(raw, 2, 1, 12, t.month) ||
      !TwoDigits(raw, 4, 1, 31, t.day))
    return std::nullopt;
  t.year = 2000 + year;
  if (t.day > DaysInMonth(t.year, t.month)) return std::nullopt;
  // The time: "hhmmss" straight after the date, or "hh:mm:ss" after one separator.
  const bool colonForm = raw.find(':') != std::string_view::npos;
  // In "100315 12:34:56" the parts start at 7, 10 and 13; in "100315123456" at 6, 8 and 10.
  std::size_t at = colonForm ? 7 : 6;
  const std::size_t step = colonForm ? 3 : 2;
  static constexpr int kHigh[3] = {23, 59, 59};
  int* parts[3] = {&t.hour, &t.minute, &t.second};
  static constexpr TimePrecision kReached[4] = {TimePrecision::kDay, TimePrecision::kHour,
                                                TimePrecision::kMinute, TimePrecision::kSecond};
  // Counts the parts accepted, which is also the index into kReached. "1003151234" yields hour and
  // minute and then runs out, so read is 2 and the precision is kMinute. An out-of-range part ends
  // the loop in the same way, without discarding the date.
  int read = 0;
  for (; read < 3; ++read, at += step) {
    int value = 0;
    if (!TwoDigits(raw, at, 0, kHigh[read], value)) break;
    if (colonForm && read > 0 && raw[at - 1] != ':') break;
    *parts[read] = value;
  }
  for (int i = read; i < 3; ++i) *parts[i] = 0;
  clock.precision = kReached[read];
  return clock;
}

// Gives up on any unexpected text after the time, unlike ParseRecorderDate, which keeps what it
// could read.
std::optional<int> ParseGpsTime(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int hour = 0, minute = 0, second = 0;
  const bool colons = text.size() >= 8 && text[2] == ':' && text[5] == ':';
  const std::size_t step = colons ? 3 : 2;
  if (!TwoDigits(text, 0, 0, 23, hour) || !TwoDigits(text, step, 0, 59, minute) ||
      !TwoDigits(text, 2 * step, 0, 60, second))
    return std::nullopt;
  // What follows may be a fraction of a second, nothing else.
  std::string_view rest = text.substr(3 * step - (colons ? 1 : 0));
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') rest.remove_prefix(1);
  }
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (!rest.empty() && rest != "Z" && rest != "UTC") return std::nullopt;
  // A leap second of 60 is accepted but counted as 59, so the result stays below 86400.
  return hour * 3600 + minute * 60 + std::min(second, 59);
}

std::optional<int> OffsetFromGpsTime(const LocalDateTime& local, int gpsSecondsOfDay) {
  int difference = local.hour * 3600 + local.minute * 60 + local.second - gpsSecondsOfDay;
  // The GPS time has no date, so the difference is first wrapped into one day: local 00:30:10
  // against GPS 22:30:00 gives -79190, which becomes 7210.
  difference = ((difference % 86400) + 86400) % 86400;
  // What exceeds 14 hours plus the two minutes of tolerance is taken as west of UTC: 19 hours
  // become -5 hours.
  if (difference > kHighestOffset * 60 + 120) difference -= 86400;
  // Division truncates toward zero, so half a quarter hour is added with the sign of the
  // difference to round to the nearest. 7210 gives 8 quarters, an offset of 120 minutes, and the
  // 10 seconds left over pass the check below.
  const int quarters = (difference >= 0 ? difference + 450 : difference - 450) / 900;
  const int offset = quarters * 15;
  if (std::abs(difference - offset * 60) > 120 || offset < kLowestOffset || offset > kHighestOffset)
    return std::nullopt;
  return offset;
}

// `message` is written without a null check whenever the result is nothing, so callers must pass a
// valid pointer.
std::optional<TimeZoneSetting> ParseTimeZoneSetting(std::string_view text, std::string* message) {
  TimeZoneSetting zone;
  if (text == "Z" || text == "UTC" || text == "utc") {
    zone.fixedMinutes = 0;
    return zone;
  }
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    const int sign = text.front() == '-' ? -1 : 1;
    std::string_view rest = text.substr(1);
    int hours = 0, minutes = 0;
    bool ok = TwoDigits(rest, 0, 0, 14, hours);
    if (ok && rest.size() == 5 && rest[2] == ':')
      ok = TwoDigits(rest, 3, 0, 59, minutes);
    else if (ok && rest.size() == 4)
      ok = TwoDigits(rest, 2, 0, 59, minutes);
    else
      ok = ok && rest.size() == 2;
    // Hours up to 14 pass for both signs, so the range test that follows is what refuses -13:00.
    // "-0330" gives -210.
    const int total = sign * (hours * 60 + minutes);
    if (ok && total >= kLowestOffset && total <= kHighestOffset) {
      zone.fixedMinutes = total;
      return zone;
    }
    *message = "Not a UTC offset: '" + std::string(text) + "' (from -12:00 to +14:00, as +02:00)";
    return std::nullopt;
  }
#ifdef _WIN32
  *message = "Time zone names are not known here: give the offset, as +02:00";
  return std::nullopt;
#else
  zone.zoneName = std::string(text);
  if (IsZoneOfDatabase(zone.zoneName)) return zone;
  *message = "Unknown time zone '" + std::string(text) +
             "' (a zone such as Europe/Berlin, or an "
             "offset such as +02:00)";
  return std::nullopt;
#endif
}

std::optional<int> OffsetAtInstant(const TimeZoneSetting& zone, int64_t utcSeconds) {
  if (zone.fixedMinutes) return zone.fixedMinutes;
#ifdef _WIN32
  (void)utcSeconds;
  return std::nullopt;
#else
  // Must be alive while localtime_r runs: its constructor sets TZ and calls tzset, which
  // localtime_r itself is not required to do.
  ScopedZone scoped(zone.zoneName);
  const std::time_t moment = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  if (::localtime_r(&moment, &local) == nullptr) return std::nullopt;
  // tm_gmtoff holds seconds east of UTC.
  return static_cast<int>(local.tm_gmtoff / 60);
#endif
}

std::optional<int> OffsetAtLocalTime(const TimeZoneSetting& zone, const LocalDateTime& local) {
  if (zone.fixedMinutes) return zone.fixedMinutes;
  // The offset at the moment the clock time would be in UTC, then once more at the
  // moment that offset gives: right on both sides of a change of summer time.
  const int64_t asUtc = SecondsAsUtc(local);
  // On the morning summer time starts in Berlin, 01:30 taken as UTC already lies after the change
  // and gives +120. Going back 120 minutes lands at 23:30 UTC, before the change, where the second
  // lookup gives the correct +60.
  std::optional<int> first = OffsetAtInstant(zone, asUtc);
  if (!first) return std::nullopt;
  return OffsetAtInstant(zone, asUtc - int64_t{*first} * 60);
}

std::string OffsetText(int minutes) {
  char text[8];
  // The sign is printed separately, because the hours of -30 minutes are 0 and would lose it: the
  // text is "-00:30".
  const int magnitude = std::abs(minutes);
  std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', magnitude / 60 % 100,
                magnitude % 60);
  return text;
}

std::string IsoDateTime(const LocalDateTime& t, std::optional<int> offsetMinutes) {
  char text[32];
  // The remainders cap each field's width, so the text always fits the buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year % 10000, t.month % 100,
                t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
  return offsetMinutes ? text + OffsetText(*offsetMinutes) : std::string(text);
}

LocalDateTime LocalTimeAt(int64_t utcSeconds, int offsetMinutes) {
  using namespace std::chrono;
  const int64_t seconds = utcSeconds + int64_t{offsetMinutes} * 60;
  // Rounds down for moments before 1970 too: -1 gives day -1 and second 86399, which is 23:59:59
  // on the day before. Plain division would give day 0 and a negative time.
  const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t ofDay = seconds - days * 86400;
  const year_month_day date{sys_days(std::chrono::days(days))};
  LocalDateTime t;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  t.hour = static_cast<int>(ofDay / 3600);
  t.minute = static_cast<int>(ofDay / 60 % 60);
  t.second = static_cast<int>(ofDay % 60);
  return t;
}

GuanoTimestamp MakeGuanoTimestamp(std::string_view rawDate, std::string_view gpsTime,
                                  const std::optional<TimeZoneSetting>& zone,
                                  std::optional<int64_t> fileModified) {
  GuanoTimestamp stamp;
  if (std::optional<RecorderClock> clock = ParseRecorderDate(rawDate)) {
    // The GPS time gives the offset only when the clock is read to the minute.
    const std::optional<int> gps = ParseGpsTime(gpsTime);
    // Missing minutes would count as 0 and distort the difference: a clock at 12:30 read as 12:00
    // against GPS 11:30 would give +00:30 instead of +01:00. Missing seconds are at most 59 and
    // stay within the two minutes of tolerance.
    if (gps &&
        (clock->precision == TimePrecision::kSecond || clock->precision == TimePrecision::kMinute))
      stamp.offset = OffsetFromGpsTime(clock->local, *gps);
    // The zone is asked only when the GPS time gave no offset; if neither does, the timestamp is
    // written without one.
    if (!stamp.offset && zone) stamp.offset = OffsetAtLocalTime(*zone, clock->local);
    stamp.text = IsoDateTime(clock->local, stamp.offset);
    switch (clock->precision) {
      case TimePrecision::kSecond:
        break;
      case TimePrecision::kMinute:
        stamp.source = "recorder clock, to the minute";
        break;
      case TimePrecision::kHour:
        stamp.source = "recorder clock, to the hour";
        break;
      case TimePrecision::kDay:
        stamp.source = "recorder clock, date only";
        break;
    }
    return stamp;
  }
  // The empty text tells the caller that there is no timestamp.
  if (!fileModified) return stamp;
  // A file time is a true moment, so the zone is asked for that instant and not for a local time.
  stamp.offset = zone ? OffsetAtInstant(*zone, *fileModified) : std::optional<int>();
  if (stamp.offset) {
    stamp.text = IsoDateTime(LocalTimeAt(*fileModified, *stamp.offset), stamp.offset);
  } else {
    // Reached without a zone, or when the zone gives no offset.
    stamp.text = IsoDateTime(LocalTimeAt(*fileModified, 0)) + "Z";
    stamp.offset = 0;
  }
  stamp.source = kTimestampFromFileTime;
  return stamp;
}

}  // namespace tk6200
