/*
 * Converts a host name into what a FAT directory stores, and compares names. A name is first made
 * UTF-16, then either fitted straight into the 11-byte field or cut to a basis with a numeric
 * tail. The checksum of the final field goes into each long-name piece, so the short name must be
 * settled before the pieces are built. Nothing here touches the directory itself: which short
 * names are in use comes from the caller through a callback.
 */
#include "card/fat/DirectoryNames.h"

#include <cstring>

namespace tk6200::fat {
namespace {

char16_t FoldAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}
bool IsLower(char16_t c) {
  return c >= u'a' && c <= u'z';
}
bool IsUpper(char16_t c) {
  return c >= u'A' && c <= u'Z';
}

// Characters an 8.3 name may hold besides letters and digits.
bool IsShortNameSpecial(char16_t c) {
  // The range test comes before the cast, which would cut U+0124 down to 0x24 and pass it as '$'.
  // Zero is excluded because strchr also finds the string's terminator.
  return c < 0x80 && c != 0 && std::strchr("$%'-_@~`!(){}^#&", static_cast<char>(c)) != nullptr;
}
bool IsShortNameChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || IsUpper(c) || IsLower(c) || IsShortNameSpecial(c);
}

// Decodes UTF-8; nullopt on any malformed or overlong sequence.
std::optional<Utf16> DecodeUtf8(const std::string& text) {
  Utf16 out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    size_t extra;
    if (b < 0x80) {
      cp = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else {
      return std::nullopt;
    }
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) return std::nullopt;
      auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by the number of continuation bytes: the smallest code point that needs that length.
    // C0 80 decodes to 0, below 0x80, and is refused as overlong.
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return std::nullopt;
    // Code points beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
    // gives 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return out;
}

void PutUnit(uint8_t* at, char16_t unit) {
  at[0] = static_cast<uint8_t>(unit);
  at[1] = static_cast<uint8_t>(unit >> 8);
}

}  // namespace

Utf16 NameToUtf16(const std::string& name) {
  // One malformed sequence sends the whole name down the byte path, so its well-formed multi-byte
  // characters also split into one unit per byte.
  if (auto decoded = DecodeUtf8(name)) return *decoded;
  Utf16 bytes;
  for (char c : name) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

bool IsValidLongName(const Utf16& name) {
  if (name.empty() || name.size() > kLongNameMax) return false;
  if (name == u"." || name == u"..") return false;
  if (name.back() == u'.' || name.back() == u' ') return false;
  for (char16_t c : name) {
    if (c < 0x20 || c == 0x7F) return false;
    // Units below 0x20 have already been refused, so strchr cannot match its terminator here.
    if (c < 0x80 && std::strchr("\"*/:<>?\\|", static_cast<char>(c)) != nullptr) return false;
  }
  return true;
}

std::optional<ShortField> AsShortField(const Utf16& name) {
  size_t dot = name.find(u'.');
  if (dot != Utf16::npos && name.find(u'.', dot + 1) != Utf16::npos) return std::nullopt;
  // Without a dot the position is npos, and substr then takes the whole name as the base.
  Utf16 base = name.substr(0, dot);
  Utf16 ext = dot == Utf16::npos ? Utf16() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
  // A trailing dot, as in "NAME.", is refused because the field has no place to record it.
  if (dot != Utf16::npos && ext.empty()) return std::nullopt;
  ShortField field;
  field.fill(' ');
  for (size_t i = 0; i < base.size(); ++i) {
    if (!IsShortNameChar(base[i])) return std::nullopt;
    field[i] = static_cast<uint8_t>(FoldAscii(base[i]));
  }
  for (size_t i = 0; i < ext.size(); ++i) {
    if (!IsShortNameChar(ext[i])) return std::nullopt;
    field[8 + i] = static_cast<uint8_t>(FoldAscii(ext[i]));
  }
  return field;
}

std::optional<StoredName> MakeStoredName(const Utf16& name,
                                         const std::function<bool(const ShortField&)>& taken) {
  StoredName stored;
  auto fitting = AsShortField(name);
  // The caller decides what counts as taken. A rename, for example, has to leave out the entry
  // being renamed, or its own name would push it to a tail.
  if (fitting && taken(*fitting)) fitting.reset();  // another file holds it: use a tail
  if (auto field = fitting) {
    stored.shortField = *field;
    size_t dot = name.find(u'.');
    auto caseOf = [](const Utf16& part, bool& lower, bool& upper) {
      for (char16_t c : part) {
        lower = lower || IsLower(c);
        upper = upper || IsUpper(c);
      }
    };
    bool baseLower = false, baseUpper = false, extLower = false, extUpper = false;
    caseOf(name.substr(0, dot), baseLower, baseUpper);
    if (dot != Utf16::npos) caseOf(name.substr(dot + 1), extLower, extUpper);
    // The flags cover a whole part, so "readme.TXT" needs just the base flag, while "Readme.txt"
    // mixes cases in its base and needs a long name beside the field README.TXT.
    if ((baseLower && baseUpper) || (extLower && extUpper)) {
      stored.needsLongName = true;
    } else {
      if (baseLower) stored.caseFlags |= kLowerBaseFlag;
      if (extLower) stored.caseFlags |= kLowerExtFlag;
    }
    return stored;
  }

  // Basis name: blanks and leading dots dropped, the part before the first dot and the
  // three characters after the last one, anything an 8.3 name cannot hold made '_'.
  stored.needsLongName = true;
  // With leading dots gone, the first dot is never at position 0, so the base comes out empty only
  // when nothing is left. ".profile" becomes the base PROFILE with no extension.
  Utf16 stripped;
  for (char16_t c : name) {
    if (c == u' ') continue;
    if (c == u'.' && stripped.empty()) continue;
    stripped.push_back(c);
  }
  size_t firstDot = stripped.find(u'.');
  size_t lastDot = stripped.rfind(u'.');
  std::string base;
  // Works per UTF-16 unit, so a character stored as a surrogate pair yields two underscores.
  for (size_t i = 0; i < stripped.size() && i != firstDot && base.size() < 8; ++i)
    base.push_back(IsShortNameChar(stripped[i]) ? static_cast<char>(FoldAscii(stripped[i])) : '_');
  if (base.empty()) base.push_back('_');
  std::string ext;
  if (lastDot != Utf16::npos) {
    for (size_t i = lastDot + 1; i < stripped.size() && ext.size() < 3; ++i)
      ext.push_back(IsShortNameChar(stripped[i]) ? static_cast<char>(FoldAscii(stripped[i])) : '_');
  }
  // The tail takes its room from the base, not from the extension. "My notes.tar.gz" has the base
  // MYNOTES and extension GZ, giving MYNOTE~1.GZ and, from the tenth try, MYNOT~10.GZ. At 999999
  // the tail fills seven bytes and leaves one of the base.
  for (uint32_t n = 1; n <= 999999; ++n) {
    std::string tail = std::to_string(n);
    tail.insert(tail.begin(), '~');
    std::string head = base.substr(0, 8 - tail.size()) + tail;
    ShortField field;
    field.fill(' ');
    std::memcpy(field.data(), head.data(), head.size());
    std::memcpy(field.data() + 8, ext.data(), ext.size());
    if (!taken(field)) {
      stored.shortField = field;
      return stored;
    }
  }
  return std::nullopt;
}

uint8_t ShortNameChecksum(const ShortField& field) {
  uint8_t sum = 0;
  // Rotates the 8-bit sum right by one, then adds the byte modulo 256. The rotation makes the
  // order of the bytes count, and the blanks that pad the field take part too.
  for (uint8_t c : field) sum = static_cast<uint8_t>(((sum & 1) ? 0x80 : 0) + (sum >> 1) + c);
  return sum;
}

std::vector<std::array<uint8_t, 32>> LongNameEntries(const Utf16& name, uint8_t checksum) {
  static constexpr size_t kUnitOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  // Rounds up: 13 units fit one piece, 14 need two, and the maximum of 255 needs 20. An empty name
  // gives no entries.
  const size_t count = (name.size() + 12) / 13;
  std::vector<std::array<uint8_t, 32>> entries(count);
  for (size_t piece = 0; piece < count; ++piece) {
    // The piece with the name's end comes first on disk.
    auto& entry = entries[count - 1 - piece];
    entry.fill(0);
    // Numbers start at 1 and the piece with the name's end also carries 0x40, so a two-piece name
    // is stored as 0x42 followed by 0x01.
    entry[0] = static_cast<uint8_t>((piece + 1) | (piece + 1 == count ? 0x40 : 0));
    entry[11] = 0x0F;
    entry[13] = checksum;
    for (size_t k = 0; k < 13; ++k) {
      size_t at = piece * 13 + k;
      // A name that ends inside a piece gets one zero unit and then 0xFFFF as filler. One of
      // exactly 13 units fills its piece and has no terminator.
      char16_t unit = at < name.size() ? name[at] : (at == name.size() ? u'\0' : u'\xFFFF');
      PutUnit(&entry[kUnitOffsets[k]], unit);
    }
  }
  return entries;
}

bool EqualIgnoringCase(const Utf16& a, const Utf16& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool EqualIgnoringCase(const ShortField& a, const ShortField& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

}  // namespace tk6200::fat
