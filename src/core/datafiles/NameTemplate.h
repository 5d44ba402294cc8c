#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tk6200 {

// What a name template may put into a new name. Texts come from the recording and the
// user and are made safe for a file name before they are used.
struct NameFields {
  std::string name;     // the original file name, with its extension
  std::string rawDate;  // the recorder block's date text; empty when it has none
  std::string prefix;   // --prefix
  std::string suffix;   // --suffix
  std::string site;     // --site
  std::string label;    // the card's label
  std::string serial;   // the card's volume serial number
};

// A template such as "{date:%Y%m%d_%H%M%S}_{name}": literal text and fields in braces.
// {date} is the recording date (default form %Y%m%d_%H%M%S; %Y %y %m %d %H %M %S and
// %% are understood), {name} the original name, {base} and {ext} its parts, {prefix},
// {suffix}, {site}, {label} and {serial}. When the template names no extension, the
// original's is appended.
struct NameTemplate {
  std::string text;

  // Empty when the template may be used, else why not (unknown field, unclosed brace,
  // a path separator or a character no file name may hold).
  std::string Check() const;
  // The new name; always a safe file name (see SafeFileName). A recording without a
  // date gets "undated" for {date}.
  std::string Expand(const NameFields& fields) const;
};

// The night a recording belongs to, as a folder name "YYYY-MM-DD": a night runs from
// noon to noon, so a recording before noon belongs to the night that began the day
// before. "undated" when the date text is no date.
std::string NightFolderName(const std::string& rawDate);

// Whether a text may stand as one file name on Linux and on Windows: not empty, not "."
// or "..", no path separator, no character Windows forbids (<>:"/\|?* and controls), no
// blank or full stop at its end, not a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// with or without an extension).
bool IsSafeFileName(const std::string& name);

// The name made safe: forbidden characters become "_", a trailing blank or full stop is
// dropped, a device name gets "_" before it, an empty name becomes "_".
std::string SafeFileName(const std::string& name);

// The n-th name of a row of names that meet: the name itself for 1, else the number
// before the extension ("R1.WAV", "R1-2.WAV", "R1-3.WAV").
std::string NumberedName(const std::string& name, int n);

// The first of name, name-2, name-3, ... (the number before the extension) that taken()
// does not report; nothing after 9999 tries.
std::optional<std::string> FirstFreeName(const std::string& name,
                                         const std::function<bool(const std::string&)>& taken);

}  // namespace tk6200
