#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tk6200::fat {

using ShortField = std::array<uint8_t, 11>;  // 8 name bytes and 3 extension bytes
using Utf16 = std::u16string;

inline constexpr uint8_t kLowerBaseFlag = 0x08;  // byte 12: show the name part in lower case
inline constexpr uint8_t kLowerExtFlag = 0x10;   // byte 12: show the extension in lower case
inline constexpr size_t kLongNameMax = 255;

// A host name as UTF-16: UTF-8 where it is valid, else each byte as one character.
Utf16 NameToUtf16(const std::string& name);

// A name a file in a FAT directory may carry: 1 to 255 characters, none forbidden,
// not "." or "..", not ending in a blank or a dot.
bool IsValidLongName(const Utf16& name);

// The 8.3 field of a name that is a valid 8.3 name once letters are made upper case.
std::optional<ShortField> AsShortField(const Utf16& name);

// How a name is stored: its 8.3 entry and whether long-name entries must go with it.
struct StoredName {
  ShortField shortField{};
  uint8_t caseFlags = 0;
  bool needsLongName = false;
};

// The short name for a long name: the name itself when it fits 8.3 (with the lower-case
// flags where a part is all lower case), else a basis with the numeric tail ~1, ~2, ...
// that taken() does not report as used. Empty when every tail is taken.
std::optional<StoredName> MakeStoredName(const Utf16& name,
                                         const std::function<bool(const ShortField&)>& taken);

// The checksum of an 8.3 field that every long-name entry of the file carries.
uint8_t ShortNameChecksum(const ShortField& field);

// The long-name entries for a name, in on-disk order (last piece first).
std::vector<std::array<uint8_t, 32>> LongNameEntries(const Utf16& name, uint8_t checksum);

// Equal when they differ at most in the case of ASCII letters.
bool EqualIgnoringCase(const Utf16& a, const Utf16& b);
bool EqualIgnoringCase(const ShortField& a, const ShortField& b);

}  // namespace tk6200::fat
