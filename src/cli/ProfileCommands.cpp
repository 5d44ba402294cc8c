// Commands for recording profiles: show, add, remove.
#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Cli.h"
#include "profiles/ProfileCollection.h"
#include "profiles/ProfileEditorModel.h"
#include "profiles/ProfileFiles.h"
#include "profiles/ProfileTables.h"

namespace tk6200::cli {
namespace {

// The command-line option of each field the editor edits.
struct FieldOption {
  ProfileField field;
  const char* option;
};

constexpr FieldOption kFieldOptions[] = {
    {ProfileField::kRecordingMode, "--recording-mode"},
    {ProfileField::kPreTriggerTime, "--pre-trigger"},
    {ProfileField::kPostTriggerTime, "--post-trigger"},
    {ProfileField::kTimeExpansion, "--time-expansion"},
    {ProfileField::kReplayMode, "--replay-mode"},
    {ProfileField::kSamplingFrequency, "--sampling-frequency"},
    {ProfileField::kSaveMode, "--save-mode"},
    {ProfileField::kTriggerSource, "--trigger-source"},
    {ProfileField::kHpFilter, "--hp-filter"},
    {ProfileField::kLedIntensity, "--led-intensity"},
    {ProfileField::kTriggerCount, "--trigger-count"},
    {ProfileField::kPulseTime, "--pulse-time"},
    {ProfileField::kWindowTime, "--window-time"},
    {ProfileField::kFileSpacingTime, "--file-spacing-time"},
};
static_assert(std::size(kFieldOptions) == kProfileFieldCount);

// The options are kept in field order, so one index serves options and choices alike.
constexpr bool OptionsInFieldOrder() {
  for (std::size_t i = 0; i < kProfileFieldCount; ++i)
    if (static_cast<std::size_t>(kFieldOptions[i].field) != i) return false;
  return true;
}
static_assert(OptionsInFieldOrder());

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Labels compare without blanks and case, so "300kHz", "x10" and "1 s" all match.
std::string Folded(std::string_view text) {
  std::string folded;
  for (char c : text)
    if (c != ' ') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

std::optional<int> DecimalCode(const std::string& text) {
  if (text.empty() || text.size() > 3 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  return std::stoi(text);
}

bool IsTriggerField(ProfileField field) {
  return field == ProfileField::kPreTriggerTime || field == ProfileField::kPostTriggerTime;
}

std::string ValidValuesText(const std::vector<ListEntry>& entries) {
  std::string text;
  for (const ListEntry& entry : entries) {
    if (!text.empty()) text += ", ";
    text += Trimmed(entry.text) + " (" + std::to_string(entry.itemData) + ")";
  }
  return text;
}

// The code an option value stands for: an entry's label or its code. A trigger-time
// code that lies below the frequency's first index is let through, so that the save
// checks report it with their own texts.
std::optional<uint8_t> ParseFieldValue(const FieldOption& option, uint8_t samplingCode,
                                       const std::string& value, std::string& error) {
  const ProfileField field = option.field;
  const std::vector<ListEntry> entries = ListEntriesFor(field, samplingCode);
  const std::string trimmed = Trimmed(value);
  if (const auto code = DecimalCode(trimmed)) {
    for (const ListEntry& entry : entries)
      if (entry.itemData == *code) return static_cast<uint8_t>(*code);
    if (IsTriggerField(field) && *code >= 1 && *code < FirstIndexFor(samplingCode))
      return static_cast<uint8_t>(*code);
  } else {
    for (const ListEntry& entry : entries)
      if (Folded(entry.text) == Folded(trimmed)) return static_cast<uint8_t>(entry.itemData);
  }
  const FieldInfo& info = FieldInfoFor(field);
  error = "Unknown value '" + value + "' for " + option.option + " (" + Trimmed(info.label) + ")";
  if (IsTriggerField(field) && samplingCode < kSamplingFrequencyCount)
    error += " at " + std::string(SamplingFrequencies()[samplingCode].label);
  error += "! Valid values: " + ValidValuesText(entries) + ".";
  return std::nullopt;
}

bool IsSingleProfilePath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return Folded(path.substr(dot + 1)) == "kvspro";
}

void PrintProfile(std::ostream& out, const ProfileRec& record) {
  out << kNameLabel << ": " << ProfileName(record) << '\n';
  for (const FieldInfo& info : ProfileFields()) {
    const auto text = FieldValueText(record, info.field);
    out << Trimmed(info.label) << ": "
        << (text ? Trimmed(*text)
                 : "(code " + std::to_string(GetFieldCode(record, info.field)) + ")")
        << '\n';
  }
}

void Report(CliContext& ctx, const std::string& message) {
  ctx.err << message << '\n';
  ctx.Fail();
}

// Reads a collection that must exist; false (with the message shown) when it cannot.
bool OpenExistingCollection(CliContext& ctx, const std::string& path,
                            ProfileCollection& collection) {
  if (std::string message = collection.OpenCollection(path); !message.empty()) {
    Report(ctx, message);
    return false;
  }
  if (collection.IsNew()) {
    Report(ctx, CannotReadMessage(path));
    return false;
  }
  return true;
}

void AddShow(CLI::App& profile, CliContext& ctx) {
  auto file = std::make_shared<std::string>();
  auto* cmd = profile.add_subcommand(
      "show",
      "Show the profiles of a profile file, one 'Label: value' line per field, profiles "
      "separated by a blank line (.kvspro: one profile, any other extension: a collection)");
  cmd->add_option("FILE", *file, "Single-profile (.kvspro) or collection (.kvprof) file")
      ->required();
  cmd->callback([file, &ctx] {
    std::vector<ProfileRec> records;
    if (IsSingleProfilePath(*file)) {
      ProfileRec record{};
      if (std::string message = ReadSingleProfile(*file, record); !message.empty())
        return Report(ctx, message);
      records.push_back(record);
    } else {
      ProfileCollection collection;
      if (!OpenExistingCollection(ctx, *file, collection)) return;
      records = collection.Profiles();
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i > 0) ctx.out << '\n';
      PrintProfile(ctx.out, records[i]);
    }
  });
}

void AddAdd(CLI::App& profile, CliContext& ctx) {
  struct Args {
    std::string collection;
    std::string name;
    std::array<std::string, kProfileFieldCount> values;
    std::array<CLI::Option*, kProfileFieldCount> options{};
  };
  auto args = std::make_shared<Args>();
  auto* cmd = profile.add_subcommand(
      "add",
      "Add a profile to a collection file (created when missing; at most 10 profiles). The "
      "profile starts from the defaults (Man, pre-trigger Off, post-trigger Man, x 10, Man, "
      "300 kHz, Auto, Ext, Off, LED Int 3, T/P/W/spacing 1); each option takes the editor's "
      "label (blanks and case ignored) or its numeric code. Trigger times are the ones listed "
      "for the sampling frequency; the editor's save checks apply.");
  cmd->add_option("COLLECTION", args->collection, "Collection file (.kvprof)")->required();
  cmd->add_option("--name", args->name, "Profile name (at most 8 characters; longer is cut)")
      ->required();
  for (std::size_t i = 0; i < kProfileFieldCount; ++i) {
    const FieldInfo& info = FieldInfoFor(kFieldOptions[i].field);
    std::string help = Trimmed(info.label);
    if (info.codes.empty()) {
      help += kFieldOptions[i].field == ProfileField::kPostTriggerTime
                  ? ": Off, a time such as \"0.4 s\" or \"1 s\", or Man"
                  : ": Off or a time such as \"0.4 s\" or \"1 s\"";
    } else {
      help += ": ";
      for (std::size_t c = 0; c < info.codes.size(); ++c)
        help += (c > 0 ? ", " : "") + std::string(info.codes[c].text);
    }
    args->options[i] = cmd->add_option(kFieldOptions[i].option, args->values[i], help);
  }
  cmd->callback([args, &ctx] {
    ProfileCollection collection;
    if (std::string message = collection.OpenCollection(args->collection); !message.empty())
      return Report(ctx, message);
    if (!collection.CanAdd())
      return Report(ctx, "The profile file " + args->collection + " already holds " +
                             std::to_string(kMaxProfiles) + " profiles!");

    ProfileRec record = DefaultProfile();
    FieldChoices choices = ChoicesFromRecord(record);
    auto parse = [&](std::size_t i) {
      if (args->options[i]->count() == 0) return true;
      const ProfileField field = kFieldOptions[i].field;
      std::string error;
      const auto code = ParseFieldValue(
          kFieldOptions[i], choices[static_cast<std::size_t>(ProfileField::kSamplingFrequency)],
          args->values[i], error);
      if (!code) {
        Report(ctx, error);
        return false;
      }
      choices[static_cast<std::size_t>(field)] = *code;
      return true;
    };
    // The trigger-time labels depend on the sampling frequency: take it first.
    const auto sampling = static_cast<std::size_t>(ProfileField::kSamplingFrequency);
    if (!parse(sampling)) return;
    for (std::size_t i = 0; i < kProfileFieldCount; ++i)
      if (i != sampling && !parse(i)) return;

    const ProfileSaveResult saved = BuildSavedProfile(record, args->name, choices);
    if (!saved.Ok()) return Report(ctx, saved.message);
    collection.Add(saved.record);
    collection.SetFileName(args->collection);
    if (std::string message = collection.SaveFile(); !message.empty()) return Report(ctx, message);
    ctx.out << "Added profile '" << ProfileName(saved.record) << "' to " << args->collection << " ("
            << collection.Count() << " of " << kMaxProfiles << ")\n";
  });
}

void AddRemove(CLI::App& profile, CliContext& ctx) {
  struct Args {
    std::string collection;
    std::string name;
  };
  auto args = std::make_shared<Args>();
  auto* cmd = profile.add_subcommand(
      "remove", "Remove the first profile of the given name from a collection file");
  cmd->add_option("COLLECTION", args->collection, "Collection file (.kvprof)")->required();
  cmd->add_option("NAME", args->name, "Name of the profile to remove")->required();
  cmd->callback([args, &ctx] {
    ProfileCollection collection;
    if (!OpenExistingCollection(ctx, args->collection, collection)) return;
    const auto index = collection.FindByName(args->name);
    if (!index)
      return Report(ctx, "No profile named '" + args->name + "' in " + args->collection + "!");
    collection.Remove(*index);
    if (std::string message = collection.SaveFile(); !message.empty()) return Report(ctx, message);
    ctx.out << "Removed profile '" << args->name << "' from " << args->collection << " ("
            << collection.Count() << " left)\n";
  });
}

}  // namespace

void AddProfileCommands(CLI::App& app, CliContext& ctx) {
  auto* profile = app.add_subcommand(
      "profile", "Recording profiles: show profile files, add and remove profiles of a collection");
  profile->require_subcommand(1);
  AddShow(*profile, ctx);
  AddAdd(*profile, ctx);
  AddRemove(*profile, ctx);
}

}  // namespace tk6200::cli
