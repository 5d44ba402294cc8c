/*
 * Builds new file names from a template with fields in braces, and derives night folder names and
 * numbered names. Walk splits the template for both Check and Expand, so the two see the same
 * pieces. Expand parses the date text once, cleans each piece and value as it is added, and passes
 * the joined text to SafeFileName, which applies the rules that concern a whole name. Expand
 * reports no problems itself, so a template should pass Check first.
 */
#include "datafiles/NameTemplate.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace tk6200 {
namespace {

constexpr const char* kDefaultDateForm = "%Y%m%d_%H%M%S";
constexpr const char* kFields[] = {"date",   "name", "base",  "ext",   "prefix",
                                   "suffix", "site", "label", "serial"};

bool IsForbidden(unsigned char c) {
  // A zero byte must be caught by the first test, since strchr would also match the list's
  // terminator. The unsigned type keeps UTF-8 bytes from 0x80 up out of the control range.
  return c < 0x20 || c == 0x7F || std::strchr("<>:\"/\\|?*", c) != nullptr;
}

bool IsDeviceName(const std::string& name) {
  // The part before the first dot decides, without trailing blanks and in upper case: "nul
  // .tar.gz" gives "NUL" and matches, while "COM0" and "COM10" do not.
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::string Extension(const std::string& name) {
  const auto dot = name.find_last_of('.');
  // The dot belongs to the extension, so Base plus Extension is the whole name again. A leading
  // dot starts none: ".WAV" is all base.
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string Base(const std::string& name) {
  return name.substr(0, name.size() - Extension(name).size());
}

// The digits of the recorder's date text: "YYMMDDhhmmss" or "YYMMDD hh:mm:ss".
struct DateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads two digits at a position; value is left alone when they are missing or the text is too
// short.
bool Digits(const std::string& s, size_t at, int& value) {
  if (at + 2 > s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) ||
      !std::isdigit(static_cast<unsigned char>(s[at + 1])))
    return false;
  value = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

std::optional<DateParts> ParseDate(const std::string& raw) {
  DateParts d;
  // The day is checked against 31 whatever the month, so "100231" passes here; NightFolderName
  // makes the calendar check itself.
  if (!Digits(raw, 0, d.year) || !Digits(raw, 2, d.month) || !Digits(raw, 4, d.day) ||
      d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
    return std::nullopt;
  d.year += 2000;
  const bool colons = raw.find(':') != std::string::npos;
  // The hour, minute and second stand at 7, 10 and 13 in "100315 12:34:56", and at 6, 8 and 10 in
  // "100315123456".
  const size_t at = colons ? 7 : 6, step = colons ? 3 : 2;
  // A date without (a readable) time counts from midnight.
  if (!Digits(raw, at, d.hour) || !Digits(raw, at + step, d.minute) ||
      !Digits(raw, at + 2 * step, d.second) || d.hour > 23 || d.minute > 59 || d.second > 59)
    d.hour = d.minute = d.second = 0;
  return d;
}

std::string TwoDigits(int value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string FormatDate(const DateParts& d, const std::string& form) {
  std::string out;
  for (size_t i = 0; i < form.size(); ++i) {
    // A percent sign that ends the form has no letter after it and is copied as it is.
    if (form[i] != '%' || i + 1 == form.size()) {
      out += form[i];
      continue;
    }
    switch (form[++i]) {
      case 'Y':
        out += std::to_string(d.year);
        break;
      case 'y':
        out += TwoDigits(d.year % 100);
        break;
      case 'm':
        out += TwoDigits(d.month);
        break;
      case 'd':
        out += TwoDigits(d.day);
        break;
      case 'H':
        out += TwoDigits(d.hour);
        break;
      case 'M':
        out += TwoDigits(d.minute);
        break;
      case 'S':
        out += TwoDigits(d.second);
        break;
      case '%':
        out += '%';
        break;
      // An unknown pair is kept whole, so "%j" stays "%j".
      default:
        out += '%';
        out += form[i];
        break;
    }
  }
  return out;
}

// Calls piece(literal) and field(name, argument) in template order; false on a brace
// that is not closed.
template <typename Literal, typename Field>
bool Walk(const std::string& text, Literal literal, Field field) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    if (open == std::string::npos) {
      literal(text.substr(at));
      return true;
    }
    // The piece is empty when a field starts the text or follows another directly, so callbacks
    // must accept empty text. A '}' outside a field is plain text.
    literal(text.substr(at, open - at));
    const size_t close = text.find('}', open);
    // By now the callbacks have already received everything before the open brace.
    if (close == std::string::npos) return false;
    const std::string inside = text.substr(open + 1, close - open - 1);
    const size_t colon = inside.find(':');
    // The first colon parts name from argument; later colons stay in the argument. The flag tells
    // "{date:}", an empty form, from "{date}", which takes the default one.
    field(inside.substr(0, colon),
          colon == std::string::npos ? std::string() : inside.substr(colon + 1),
          colon != std::string::npos);
    at = close + 1;
  }
  return true;
}

// Replaces what a file name may not hold, without the end rules.
std::string Cleaned(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (IsForbidden(static_cast<unsigned char>(c))) c = '_';
  return out;
}

}  // namespace

std::string NightFolderName(const std::string& rawDate) {
  const std::optional<DateParts> date = ParseDate(rawDate);
  if (!date) return "undated";
  using namespace std::chrono;
  const year_month_day day{year{date->year}, month{static_cast<unsigned>(date->month)},
                           std::chrono::day{static_cast<unsigned>(date->day)}};
  // Turns down days the month does not have, such as 31 February, before they reach the day
  // arithmetic.
  if (!day.ok()) return "undated";
  // Going through sys_days carries over month and year ends: "100301 02:10:00" gives 2010-02-28. A
  // date without a readable time has hour 0, so it also goes to the night before.
  const year_month_day night{sys_days{day} - days{date->hour < 12 ? 1 : 0}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(night.year()),
                static_cast<unsigned>(night.month()), static_cast<unsigned>(night.day()));
  return text;
}

bool IsSafeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  for (char c : name)
    if (IsForbidden(static_cast<unsigned char>(c))) return false;
  if (name.back() == ' ' || name.back() == '.') return false;
  return !IsDeviceName(name);
}

std::string SafeFileName(const std::string& name) {
  // Cleaning comes before trimming, and the empty test after both: ".." is trimmed to nothing and
  // becomes "_".
  std::string out = Cleaned(name);
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  if (out.size() > 255) out.resize(255);
  if (out.empty()) return "_";
  // Letter case is kept, so "nul.txt" becomes "_nul.txt".
  if (IsDeviceName(out)) out = "_" + out;
  return out;
}

std::string NameTemplate::Check() const {
  std::string problem;
  const bool closed = Walk(
      text,
      [&](const std::string& piece) {
        for (char c : piece)
          if (problem.empty() && IsForbidden(static_cast<unsigned char>(c)))
            problem = std::string("the character '") +
                      (static_cast<unsigned char>(c) < 0x20 ? '?' : c) +
                      "' cannot stand in a file name";
      },
      [&](const std::string& field, const std::string& argument, bool hasArgument) {
        bool known = false;
        for (const char* f : kFields) known = known || field == f;
        // The first problem found is kept, as each test runs only while problem is empty.
        if (problem.empty() && !known) problem = "unknown field {" + field + "}";
        if (problem.empty() && hasArgument && field != "date") problem = "only {date} takes a form";
        if (problem.empty() && hasArgument && Cleaned(argument) != argument)
          problem = "the date form holds a character that cannot stand in a file name";
      });
  // An unclosed brace is reported ahead of any problem found in the pieces before it.
  if (!closed) return "a '{' without its '}'";
  if (problem.empty() && text.empty()) return "the template is empty";
  return problem;
}

std::string NameTemplate::Expand(const NameFields& fields) const {
  const std::optional<DateParts> date = ParseDate(fields.rawDate);
  std::string out;
  bool extensionNamed = false;
  // With "{date}_{base}", "100315 12:34:56" and "R1.WAV", the pieces join to "20100315_123456_R1",
  // and the extension is added after the walk.
  Walk(
      text, [&](const std::string& piece) { out += Cleaned(piece); },
      [&](const std::string& field, const std::string& argument, bool hasArgument) {
        std::string value;
        if (field == "date")
          value = date ? FormatDate(*date, hasArgument ? argument : kDefaultDateForm) : "undated";
        else if (field == "name")
          value = fields.name, extensionNamed = true;
        else if (field == "base")
          value = Base(fields.name);
        else if (field == "ext")
          value = Extension(fields.name), extensionNamed = true;
        else if (field == "prefix")
          value = fields.prefix;
        else if (field == "suffix")
          value = fields.suffix;
        else if (field == "site")
          value = fields.site;
        else if (field == "label")
          value = fields.label;
        else if (field == "serial")
          value = fields.serial;
        out += Cleaned(value);
      });
  // Both {name} and {ext} set the flag, even when the original has no extension; {base} does not,
  // so its extension is put back here.
  if (!extensionNamed) out += Cleaned(Extension(fields.name));
  // ".." and friends never survive: the result is one name inside the chosen folder.
  return SafeFileName(out);
}

std::string NumberedName(const std::string& name, int n) {
  if (n <= 1) return name;
  // An extension is what follows the last dot, so "a.b.WAV" with 2 gives "a.b-2.WAV".
  return Base(name) + "-" + std::to_string(n) + Extension(name);
}

std::optional<std::string> FirstFreeName(const std::string& name,
                                         const std::function<bool(const std::string&)>& taken) {
  for (int n = 1; n <= 9999; ++n) {
    std::string candidate = NumberedName(name, n);
    // The answer holds only for the moment taken() was asked; nothing here reserves the name.
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tk6200
