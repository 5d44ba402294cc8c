#include "datafiles/GeoPosition.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tk6200 {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The text with every sign that only separates numbers (degree, minute and second
// marks in their code-page and UTF-8 forms) turned into blanks and decimal commas into
// full stops; nothing when a byte is neither part of a position nor such a sign.
std::optional<std::string> Separated(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0u;
    if (byte == 0xC2 && (next == 0xB0 || next == 0xBA)) {  // UTF-8 degree sign or ordinal
      out += ' ';
      ++i;
    } else if (byte == 0xE2 && next == 0x80 && (third == 0xB2 || third == 0xB3)) {  // primes
      out += ' ';
      i += 2;
    } else if (byte == 0xB0 || byte == 0xBA || byte == '\'' || byte == '"' || byte == '\t' ||
               byte == ' ') {
      out += ' ';
    } else if (byte == ',') {
      out += '.';
    } else if (byte < 0x80 && (IsDigit(text[i]) || text[i] == '.' || std::isalpha(byte))) {
      out += text[i];
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// A number of digits with at most one full stop; an integer when `whole`.
std::optional<double> Number(const std::string& text, bool whole) {
  std::size_t dots = 0, digits = 0;
  for (char c : text) {
    dots += c == '.';
    digits += IsDigit(c);
  }
  if (digits == 0 || dots > 1 || (whole && dots != 0) || digits + dots != text.size())
    return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

std::optional<double> ParseCoordinate(std::string_view raw, char positive, char negative,
                                      double limit) {
  std::optional<std::string> separated = Separated(raw);
  if (!separated) return std::nullopt;
  std::string_view rest = *separated;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  if (rest.empty()) return std::nullopt;
  const auto hemisphere = [&](char c) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == positive ? 1 : upper == negative ? -1 : 0;
  };
  // Without a hemisphere the sign would be a guess.
  int sign = hemisphere(rest.front());
  if (sign != 0) {
    rest.remove_prefix(1);
  } else if ((sign = hemisphere(rest.back())) != 0) {
    rest.remove_suffix(1);
  } else {
    return std::nullopt;
  }
  std::vector<std::string> parts;
  std::string current;
  for (char c : rest) {
    if (c == ' ') {
      if (!current.empty()) parts.push_back(current), current.clear();
    } else if (IsDigit(c) || c == '.') {
      current += c;
    } else {
      return std::nullopt;  // a second letter
    }
  }
  if (!current.empty()) parts.push_back(current);
  if (parts.empty() || parts.size() > 3) return std::nullopt;
  // Every part but the last is whole; minutes and seconds stay below 60.
  double degrees = 0;
  double unit = 1;
  for (std::size_t i = 0; i < parts.size(); ++i, unit *= 60) {
    std::optional<double> value = Number(parts[i], i + 1 < parts.size());
    if (!value || (i > 0 && *value >= 60.0)) return std::nullopt;
    degrees += *value / unit;
  }
  if (degrees > limit) return std::nullopt;
  return sign * degrees;
}

}  // namespace

std::optional<double> ParseLatitude(std::string_view text) {
  return ParseCoordinate(text, 'N', 'S', 90.0);
}

std::optional<double> ParseLongitude(std::string_view text) {
  return ParseCoordinate(text, 'E', 'W', 180.0);
}

std::string DegreesText(double degrees) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", degrees);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

}  // namespace tk6200
