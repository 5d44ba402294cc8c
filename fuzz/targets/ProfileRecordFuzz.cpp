// A profile record as read from a file, with any codes, opened in the editor and saved
// again: the lists it shows, the record it stores, and the rules a stored record keeps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Windows1252.h"
#include "profiles/ProfileEditorModel.h"
#include "profiles/ProfileRec.h"
#include "profiles/ProfileTables.h"
#include "support/FuzzCheck.h"

using namespace tk6200;

namespace {

// What the editor selects on opening: the stored code where its list has an entry for
// it, no selection where it has none.
FieldChoices ChoicesShown(const ProfileRec& record) {
  FieldChoices choices = ChoicesFromRecord(record);
  for (const FieldInfo& info : ProfileFields()) {
    const auto index = static_cast<std::size_t>(info.field);
    if (!FieldValueText(record, info.field)) choices[index] = kNoSelection;
  }
  return choices;
}

bool Consistent(const ProfileRec& r) {
  const unsigned first = FirstIndexFor(r.samplingFrequency);
  const unsigned pre = r.preTriggerTime;
  const unsigned post = r.postTriggerTime;
  const bool preOk = pre == 0 || (pre >= first && pre <= 12);
  const bool postOk = post == 0 || post == 13 || (post >= first && post <= 12);
  return r.name[0] != '\0' && preOk && postOk && !(pre == 0 && post == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < kProfileRecSize) return 0;
  const ProfileRec original = FromBytes(data);
  ProfileBytes stored;
  std::copy_n(data, stored.size(), stored.begin());
  FUZZ_CHECK(ToBytes(original) == stored, "a record keeps its stored bytes");
  const std::string name = ProfileName(original);
  FUZZ_CHECK(name.size() <= kProfileNameField && name.find('\0') == std::string::npos,
             "a name never reaches beyond its field");

  for (const FieldInfo& info : ProfileFields())
    for (const ListEntry& entry : ListEntriesFor(info.field, original.samplingFrequency))
      FUZZ_CHECK(entry.itemData >= 0 && entry.itemData <= 255 && !entry.text.empty(),
                 "every list entry stands for a byte and shows a text");

  const std::string_view typed(reinterpret_cast<const char*>(data) + kProfileRecSize,
                               size - kProfileRecSize);
  const ProfileSaveResult saved = BuildSavedProfile(original, typed, ChoicesShown(original));
  const ProfileBytes before = ToBytes(original);
  const ProfileBytes after = ToBytes(saved.record);
  for (std::size_t offset : {14, 15, 21, 22, 23, 26, 27})
    FUZZ_CHECK(after[offset] == before[offset], "the bytes the editor does not edit are kept");
  // A name the code page cannot hold is refused before anything is edited.
  if (!EncodeWindows1252(typed).Ok()) {
    FUZZ_CHECK(!saved.Ok() && saved.record == original, "a refused name leaves the record alone");
    return 0;
  }
  FUZZ_CHECK(after[30] == 0, "the editor stores 0 at offset 30");
  FUZZ_CHECK(ProfileName(saved.record).size() <= kProfileNameMax,
             "a saved name has at most 8 characters");
  if (saved.Ok()) FUZZ_CHECK(Consistent(saved.record), "a record the editor accepts is consistent");
  return 0;
}
