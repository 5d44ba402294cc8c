/*
 * Holds the fixed lists behind the coded bytes of a profile record and turns codes into display
 * text and back into record bytes. Most fields take their entries straight from a static table,
 * while the two trigger-time lists are computed for a sampling-frequency code, because times are
 * whole 65536-sample blocks and their length depends on the rate. FieldValueText joins the two
 * paths: it reads the byte at the field's offset, builds the list for the record's own sampling
 * frequency and looks the code up there. The tables are constant, so calls share no changing
 * state.
 */
#include "profiles/ProfileTables.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace tk6200 {
namespace {

constexpr CodeLabel kManAuto[] = {{"Man", 0}, {"Auto", 1}};
constexpr CodeLabel kTimeExpansion[] = {{"x 1", 0},  {"x 2", 1},  {"x 3", 2}, {"x 5", 3},
                                        {"x 10", 4}, {"x 20", 5}, {"x 30", 6}};
constexpr CodeLabel kSamplingLabels[] = {
    {"32 kHz", 0},   {"44.1 kHz", 1}, {"48 kHz", 2},   {"96 kHz", 3},  {"100 kHz", 4},
    {"192 kHz", 5},  {"200 kHz", 6},  {"250 kHz", 7},  {"300 kHz", 8}, {"384 kHz", 9},
    {"400 kHz", 10}, {"500 kHz", 11}, {"750 kHz", 12}, {"768 kHz", 13}};
constexpr CodeLabel kSaveMode[] = {{"No", 0}, {"Auto", 1}, {"Prompt", 2}};
// The editor lists HET before HF.
constexpr CodeLabel kTriggerSource[] = {{"HET", 1}, {"HF", 0}, {"Ext", 2}};
constexpr CodeLabel kHpFilter[] = {{"Off", 0}, {"On", 1}};
constexpr CodeLabel kLedIntensity[] = {{"LED Int 0", 0}, {"LED Int 1", 1}, {"LED Int 2", 2},
                                       {"LED Int 3", 3}, {"LED Int 4", 4}, {"LED Int 5", 5},
                                       {"LED Int 6", 6}, {"LED Int 7", 7}};
constexpr CodeLabel kOneToNine[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5},
                                    {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}};
constexpr CodeLabel kZeroToNine[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
                                     {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}};

// Rows stand in the order of the ProfileField enumerators, since FieldInfoFor uses the
// enumerator's value as the index. The assertion below checks only the count, so a swapped pair
// would compile and read the wrong byte. The trigger-time rows have no codes because
// ListEntriesFor builds theirs.
const FieldInfo kFields[] = {
    {ProfileField::kRecordingMode, "Recording mode", offsetof(ProfileRec, recordingMode), kManAuto},
    {ProfileField::kPreTriggerTime, "Pre-trigger time", offsetof(ProfileRec, preTriggerTime), {}},
    {ProfileField::kPostTriggerTime,
     "Post-trigger time",
     offsetof(ProfileRec, postTriggerTime),
     {}},
    {ProfileField::kTimeExpansion, "Time expansion ", offsetof(ProfileRec, timeExpansion),
     kTimeExpansion},
    {ProfileField::kReplayMode, "Replay mode", offsetof(ProfileRec, replayMode), kManAuto},
    {ProfileField::kSamplingFrequency, "Sampling frequency",
     offsetof(ProfileRec, samplingFrequency), kSamplingLabels},
    {ProfileField::kSaveMode, "Save mode", offsetof(ProfileRec, saveMode), kSaveMode},
    {ProfileField::kTriggerSource, "Trigger source", offsetof(ProfileRec, triggerSource),
     kTriggerSource},
    {ProfileField::kHpFilter, "HP filter", offsetof(ProfileRec, hpFilter), kHpFilter},
    {ProfileField::kLedIntensity, "LED intensity", offsetof(ProfileRec, ledIntensity),
     kLedIntensity},
    {ProfileField::kTriggerCount, "Trigger count - T", offsetof(ProfileRec, triggerCount),
     kOneToNine},
    {ProfileField::kPulseTime, "Pulse time - P", offsetof(ProfileRec, pulseTime), kZeroToNine},
    {ProfileField::kWindowTime, "Window time W", offsetof(ProfileRec, windowTime), kOneToNine},
    {ProfileField::kFileSpacingTime, "File spacing time", offsetof(ProfileRec, fileSpacingTime),
     kZeroToNine},
};
static_assert(std::size(kFields) == kProfileFieldCount);

// A row's position is the stored code, so the order must match the codes in kSamplingLabels.
constexpr SamplingFrequencyInfo kSampling[] = {
    {"32 kHz", 32000, 6},   {"44.1 kHz", 44100, 6}, {"48 kHz", 48000, 6},   {"96 kHz", 96000, 5},
    {"100 kHz", 100000, 5}, {"192 kHz", 192000, 4}, {"200 kHz", 200000, 4}, {"250 kHz", 250000, 4},
    {"300 kHz", 300000, 3}, {"384 kHz", 384000, 3}, {"400 kHz", 400000, 2}, {"500 kHz", 500000, 2},
    {"750 kHz", 750000, 1}, {"768 kHz", 768000, 1}};
static_assert(std::size(kSampling) == kSamplingFrequencyCount);

constexpr uint32_t kTriggerMs[] = {0,    100,  200,   300,   500,   1000, 2000,
                                   3000, 5000, 10000, 20000, 30000, 50000};
static_assert(std::size(kTriggerMs) == kTriggerLastIndex + 1u);

// 65536 samples per block, times 1000 for milliseconds.
constexpr uint64_t kBlockMsScale = 65536ull * 1000ull;

// Times from one second up are padded to three characters, so 2048 ms gives two blanks before "2
// s", and 436 ms gives "0.4 s". Different times can therefore read alike.
std::string SecondsText(uint64_t ms) {
  char text[32];
  const double seconds = static_cast<double>(ms) / 1000.0;
  std::snprintf(text, sizeof text, ms < 1000 ? "%3.1f s" : "%3.0f s", seconds);
  return text;
}

}  // namespace

std::span<const FieldInfo> ProfileFields() {
  return kFields;
}

const FieldInfo& FieldInfoFor(ProfileField field) {
  const auto index = static_cast<std::size_t>(field);
  // A negative enumerator value becomes a huge index in the cast, so this one test covers both
  // ends.
  if (index >= kProfileFieldCount) throw std::out_of_range("unknown profile field");
  return kFields[index];
}

std::span<const SamplingFrequencyInfo> SamplingFrequencies() {
  return kSampling;
}

uint8_t FirstIndexFor(uint8_t samplingCode) {
  return samplingCode < kSamplingFrequencyCount ? kSampling[samplingCode].firstIndex : 1;
}

std::span<const uint32_t> TriggerTimesMs() {
  return kTriggerMs;
}

std::vector<ListEntry> BuildTriggerTimeList(uint8_t samplingCode, bool withManual) {
  std::vector<ListEntry> entries{{"Off", kTriggerOff}};
  if (samplingCode < kSamplingFrequencyCount) {
    const uint64_t rate = kSampling[samplingCode].rateHz;
    uint64_t lastBlocks = 0;  // no entry yet: every block count is at least 1
    for (uint8_t i = kSampling[samplingCode].firstIndex; i <= kTriggerLastIndex; ++i) {
      // Whole blocks in the nominal time, plus one, so the result is longer than the nominal time.
      // At 300 kHz, index 3 (300 ms) gives 90000000 / 65536000 + 1 = 2 blocks, which last 436 ms.
      // The product needs 64 bits: 50000 ms at 768 kHz exceeds 32.
      const uint64_t blocks = kTriggerMs[i] * rate / kBlockMsScale + 1;
      // At 400 kHz, indices 2 and 3 both come to 2 blocks (327 ms), so only index 2 is listed.
      // Comparing with the previous entry is enough because the nominal times rise.
      if (blocks == lastBlocks) continue;
      lastBlocks = blocks;
      entries.push_back({SecondsText(blocks * kBlockMsScale / rate), i});
    }
  }
  if (withManual) entries.push_back({"Man", kTriggerManual});
  return entries;
}

// Must use the same block formula as BuildTriggerTimeList, or the exact times would not fit the
// listed ones. It does not drop repeats: index 3 at 400 kHz still gives 327 ms here.
std::optional<uint32_t> TriggerTimeMs(uint8_t samplingCode, uint8_t index) {
  if (samplingCode >= kSamplingFrequencyCount || index < kSampling[samplingCode].firstIndex ||
      index > kTriggerLastIndex)
    return std::nullopt;
  const uint64_t rate = kSampling[samplingCode].rateHz;
  const uint64_t blocks = kTriggerMs[index] * rate / kBlockMsScale + 1;
  return static_cast<uint32_t>(blocks * kBlockMsScale / rate);
}

std::vector<ListEntry> ListEntriesFor(ProfileField field, uint8_t samplingCode) {
  // The sampling code matters only to these two fields; the others ignore it.
  if (field == ProfileField::kPreTriggerTime) return BuildTriggerTimeList(samplingCode, false);
  if (field == ProfileField::kPostTriggerTime) return BuildTriggerTimeList(samplingCode, true);
  std::vector<ListEntry> entries;
  for (const CodeLabel& code : FieldInfoFor(field).codes)
    entries.push_back({std::string(code.text), code.code});
  return entries;
}

uint8_t GetFieldCode(const ProfileRec& record, ProfileField field) {
  return ToBytes(record)[FieldInfoFor(field).offset];
}

// The code is stored without a check against the field's list; FieldValueText gives no text for
// one that is not listed.
void SetFieldCode(ProfileRec& record, ProfileField field, uint8_t code) {
  ProfileBytes bytes = ToBytes(record);
  bytes[FieldInfoFor(field).offset] = code;
  record = FromBytes(bytes.data());
}

std::optional<std::string> FieldValueText(const ProfileRec& record, ProfileField field) {
  const int code = GetFieldCode(record, field);
  // A valid-looking trigger code can still have no text: index 3 at 400 kHz was merged into index
  // 2.
  for (const ListEntry& entry : ListEntriesFor(field, record.samplingFrequency))
    if (entry.itemData == code) return entry.text;
  return std::nullopt;
}

}  // namespace tk6200
