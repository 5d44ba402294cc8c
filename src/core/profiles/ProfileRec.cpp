#include "profiles/ProfileRec.h"

#include <algorithm>
#include <cstring>

#include "app/Windows1252.h"

namespace tk6200 {

ProfileRec DefaultProfile() {
  static constexpr ProfileBytes kDefault = {
      0,    0,    0,    0,    0,    0, 0, 0, 0, 0,  // empty name
      0x01, 0x01, 0x01, 0x01,                       // T, P, W, file spacing
      0x20, 0x00,                                   // carried for the recorder
      0x00, 0x00, 0x0D, 0x04, 0x00,                 // Man, pre off, post manual, x 10, replay Man
      0x00, 0x00, 0x00,                             // carried for the recorder
      0x08, 0x01,                                   // 300 kHz, save Auto
      0x00, 0x00,                                   // carried for the recorder
      0x02, 0x00, 0x00, 0x03,                       // Ext, HP off, always 0, LED Int 3
  };
  return FromBytes(kDefault.data());
}

ProfileBytes ToBytes(const ProfileRec& record) {
  ProfileBytes bytes;
  std::memcpy(bytes.data(), &record, kProfileRecSize);
  return bytes;
}

ProfileRec FromBytes(const uint8_t* bytes) {
  ProfileRec record;
  std::memcpy(&record, bytes, kProfileRecSize);
  return record;
}

std::string ProfileName(const ProfileRec& record) {
  // A field without a zero byte is shown whole, but never past the field.
  const char* end = std::find(record.name, record.name + kProfileNameField, '\0');
  return std::string(record.name, end);
}

std::string ProfileDisplayName(const ProfileRec& record) {
  return DecodeWindows1252(ProfileName(record));
}

void SetProfileName(ProfileRec& record, std::string_view text) {
  std::size_t length = std::min(text.size(), kProfileNameMax);
  // A zero inside the text ends the name there, as it would in the stored field.
  length = std::min(length, text.substr(0, length).find('\0'));
  std::memcpy(record.name, text.data(), length);
  record.name[length] = '\0';
}

bool operator==(const ProfileRec& a, const ProfileRec& b) {
  return std::memcmp(&a, &b, kProfileRecSize) == 0;
}

}  // namespace tk6200
