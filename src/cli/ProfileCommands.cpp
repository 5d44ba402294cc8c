// Commands for recording profiles: show, add, set, remove.
#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Cli.h"
#include "app/Windows1252.h"
#include "profiles/ProfileCollection.h"
#include "profiles/ProfileEditorModel.h"
#include "profiles/ProfileFiles.h"
#include "profiles/ProfileTables.h"
#include "profiles/ProfileValueParser.h"

namespace tk6200::cli {
namespace {

// The command-line option of each field the editor edits.
struct FieldOption {
  // Doubles as the position in the table below, which the static assertions enforce.
  ProfileField field;
  const char* option;
};

// A new field needs its entry at the position of its enumerator; a missing or misplaced one stops
// the build.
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
// Catches a field added without an option. Without this check the loops over kProfileFieldCount
// would read past the end of the table.
static_assert(std::size(kFieldOptions) == kProfileFieldCount);

// The options are kept in field order, so one index serves options and choices alike.
constexpr bool OptionsInFieldOrder() {
  // The enumerator's number must equal its row: kSamplingFrequency stands in row 5, so its value
  // must be 5.
  for (std::size_t i = 0; i < kProfileFieldCount; ++i)
    if (static_cast<std::size_t>(kFieldOptions[i].field) != i) return false;
  return true;
}
static_assert(OptionsInFieldOrder());

// Index of the sampling frequency in the options, values and choices; it is needed by itself
// because the valid trigger times depend on it.
constexpr auto kSampling = static_cast<std::size_t>(ProfileField::kSamplingFrequency);

// Strips spaces only, not tabs. For " ab " the first kept position is 1 and the last is 2, so 2 -
// 1 + 1 = 2 characters are copied; text made up of blanks gives an empty string.
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// These two fields have no fixed list of values: their entries depend on the sampling frequency,
// so Apply and ApplyOne treat them apart.
bool IsTriggerField(ProfileField field) {
  return field == ProfileField::kPreTriggerTime || field == ProfileField::kPostTriggerTime;
}

// The extension alone decides how "show" and "set" read a file; the contents are not examined.
bool IsSingleProfilePath(const std::string& path) {
  return LowerExtension(path) == "kvspro";
}

// Prints the name and then one line per field, in the order ProfileFields gives.
void PrintProfile(std::ostream& out, const ProfileRec& record) {
  out << kNameLabel << ": " << ProfileDisplayName(record) << '\n';
  for (const FieldInfo& info : ProfileFields()) {
    const auto text = FieldValueText(record, info.field);
    // A stored code without a text is shown as its number, for example "(code 9)", so a file with
    // unusual values can still be displayed in full.
    out << Trimmed(info.label) << ": "
        << (text ? Trimmed(*text)
                 : "(code " + std::to_string(GetFieldCode(record, info.field)) + ")")
        << '\n';
  }
}

// The field values given on the command line, for "add" and "set".
struct FieldValues {
  // The parser keeps references to these strings, so the object must not be moved or copied once
  // AddOptions has run. Both commands hold it inside their shared Args for that reason.
  std::array<std::string, kProfileFieldCount> values;
  // Set by AddOptions, which must run before Given or Apply, since Given follows these pointers.
  // The command owns the options.
  std::array<CLI::Option*, kProfileFieldCount> options{};

  void AddOptions(CLI::App& cmd) {
    for (std::size_t i = 0; i < kProfileFieldCount; ++i) {
      const FieldInfo& info = FieldInfoFor(kFieldOptions[i].field);
      std::string help = Trimmed(info.label);
      // A field without fixed codes takes its times from the sampling frequency, which is unknown
      // while the help is built, so the help describes the form instead of listing values. Only
      // the post-trigger also offers Man.
      if (info.codes.empty()) {
        help += kFieldOptions[i].field == ProfileField::kPostTriggerTime
                    ? ": Off, a time listed for the sampling frequency (\"0.4\", \"1 s\"), or Man"
                    : ": Off or a time listed for the sampling frequency (\"0.4\", \"1 s\")";
      } else {
        help += ": ";
        // The separator precedes every entry but the first, which gives "a, b, c" without a
        // trailing comma.
        for (std::size_t c = 0; c < info.codes.size(); ++c)
          help += (c > 0 ? ", " : "") + std::string(info.codes[c].text);
      }
      options[i] = cmd.add_option(kFieldOptions[i].option, values[i], help);
    }
  }

  // Asks whether the option appeared, not whether its value is empty. An explicitly empty value
  // therefore still reaches the parser, while an absent option leaves the existing choice alone.
  bool Given(std::size_t i) const { return options[i]->count() > 0; }

  // Puts the given values into choices; false (with the refusal reported) when one is
  // not an entry of its list. A trigger time that is not given and has no entry at a new
  // sampling frequency is left unselected, so the save checks ask for it.
  bool Apply(CliContext& ctx, FieldChoices& choices) const {
    // The sampling frequency goes first, whatever the order on the command line, because ApplyOne
    // reads it from choices to interpret the trigger times. Otherwise a new trigger time would be
    // looked up in the list of the old frequency.
    if (Given(kSampling)) {
      if (!ApplyOne(ctx, kSampling, choices)) return false;
      for (std::size_t i = 0; i < kProfileFieldCount; ++i) {
        const ProfileField field = kFieldOptions[i].field;
        // Trigger times given on the command line are skipped because the loop further down parses
        // them against the new frequency anyway.
        if (!IsTriggerField(field) || Given(i)) continue;
        bool listed = false;
        // Looks for the code already chosen in the list of the new frequency. The comparison is by
        // code, not by the displayed time.
        for (const ListEntry& entry : ListEntriesFor(field, choices[kSampling]))
          listed = listed || entry.itemData == choices[i];
        if (!listed) choices[i] = kNoSelection;
      }
    }
    // Stops at the first refused value. Choices may then be partly changed, so callers must drop
    // them on false, as both do by returning before anything is saved.
    for (std::size_t i = 0; i < kProfileFieldCount; ++i)
      if (i != kSampling && Given(i) && !ApplyOne(ctx, i, choices)) return false;
    return true;
  }

 private:
  bool ApplyOne(CliContext& ctx, std::size_t i, FieldChoices& choices) const {
    const ProfileField field = kFieldOptions[i].field;
    // Taken from choices, not from the command line, so an unchanged frequency of the stored
    // profile is respected too.
    const uint8_t samplingCode = choices[kSampling];
    // The result holds either a code or, in validValues, the text that the refusal below lists.
    const ParsedFieldValue parsed = ParseFieldValue(field, samplingCode, values[i]);
    if (parsed.code) {
      choices[i] = *parsed.code;
      return true;
    }
    std::string error = "Unknown value '" + values[i] + "' for " + kFieldOptions[i].option + " (" +
                        Trimmed(FieldInfoFor(field).label) + ")";
    // For trigger times the message names the frequency whose list was used. The range check
    // protects the table access, since the choice may hold a code outside the table.
    if (IsTriggerField(field) && samplingCode < kSamplingFrequencyCount)
      error += " at " + std::string(SamplingFrequencies()[samplingCode].label);
    ReportFailure(ctx, error + "! Valid values: " + parsed.validValues + ".");
    return false;
  }
};

// Reads a collection that must exist; false (with the message shown) when it cannot.
bool OpenExistingCollection(CliContext& ctx, const std::string& path,
                            ProfileCollection& collection) {
  if (std::string message = collection.OpenCollection(path); !message.empty()) {
    ReportFailure(ctx, message);
    return false;
  }
  // OpenCollection accepts a missing file and marks the collection as new. "add" relies on that
  // and calls it directly; the commands that need existing profiles come through here.
  if (collection.IsNew()) {
    ReportFailure(ctx, CannotReadMessage(path));
    return false;
  }
  return true;
}

// A collection command refuses the files of the other kinds by their extension.
bool IsCollectionPath(CliContext& ctx, const std::string& path) {
  // Any extension other than these two is accepted, including none.
  const std::string extension = LowerExtension(path);
  if (extension == "lst") {
    ReportFailure(ctx, "File " + path + " is a play list, not a profile collection!");
    return false;
  }
  if (extension == "kvspro") {
    ReportFailure(ctx, "File " + path + " holds a single profile, not a profile collection!");
    return false;
  }
  return true;
}

// The stored bytes of a typed profile name; nullopt when the code page cannot hold it.
std::optional<std::string> StoredName(const std::string& name) {
  // Names are compared as stored bytes, so typed text has to be encoded before a search. A name
  // the code page cannot hold cannot match a stored one, and the callers report it as not found.
  Windows1252Text encoded = EncodeWindows1252(name);
  if (!encoded.Ok()) return std::nullopt;
  // The move is explicit because a member of a local object is not moved automatically on return.
  return std::move(encoded.bytes);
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
    // Both kinds of file end up in this vector, so a single profile is printed by the same loop as
    // a collection.
    std::vector<ProfileRec> records;
    if (IsSingleProfilePath(*file)) {
      ProfileRec record{};
      if (std::string message = ReadSingleProfile(*file, record); !message.empty())
        return ReportFailure(ctx, message);
      records.push_back(record);
    } else {
      ProfileCollection collection;
      if (!OpenExistingCollection(ctx, *file, collection)) return;
      records = collection.Profiles();
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      // The blank line comes before each profile but the first, so the output neither starts nor
      // ends with one.
      if (i > 0) ctx.out << '\n';
      PrintProfile(ctx.out, records[i]);
    }
  });
}

void AddAdd(CLI::App& profile, CliContext& ctx) {
  struct Args {
    std::string collection;
    std::string name;
    FieldValues fields;
  };
  // Must outlive this function, because the options write into it and the callback reads it during
  // parsing.
  auto args = std::make_shared<Args>();
  auto* cmd = profile.add_subcommand(
      "add",
      "Add a profile to a collection file (created when missing; at most 10 profiles) and "
      "show it. The profile starts from the defaults (Man, pre-trigger Off, post-trigger Man, "
      "x 10, Man, 300 kHz, Auto, Ext, Off, LED Int 3, T/P/W/spacing 1); each option takes a "
      "value as 'profile show' prints it (case and blanks ignored, unit optional: x10, 10, "
      "300 kHz, 0.4 s). Trigger times are the ones listed for the sampling frequency; where "
      "two read alike, their exact time in seconds tells them apart. The editor's save "
      "checks apply.");
  cmd->add_option("COLLECTION", args->collection, "Collection file (.kvprof)")->required();
  cmd->add_option("--name", args->name, "Profile name (at most 8 characters; longer is cut)")
      ->required();
  args->fields.AddOptions(*cmd);
  cmd->callback([args, &ctx] {
    if (!IsCollectionPath(ctx, args->collection)) return;
    ProfileCollection collection;
    // Called directly rather than through OpenExistingCollection, so a missing file starts a new
    // collection.
    if (std::string message = collection.OpenCollection(args->collection); !message.empty())
      return ReportFailure(ctx, message);
    // A full collection is refused before the field values are looked at, so that message wins
    // over one about a bad value.
    if (!collection.CanAdd())
      return ReportFailure(ctx, "The profile file " + args->collection + " already holds " +
                                    std::to_string(kMaxProfiles) + " profiles!");

    // The defaults pass through the same choices as an edited profile: the record is turned into
    // choices, the given options replace some of them, and BuildSavedProfile checks the result and
    // makes the record to store.
    const ProfileRec record = DefaultProfile();
    FieldChoices choices = ChoicesFromRecord(record);
    if (!args->fields.Apply(ctx, choices)) return;
    const ProfileSaveResult saved = BuildSavedProfile(record, args->name, choices);
    // Values that are valid one by one can still be refused here; the collection has not been
    // touched yet.
    if (!saved.Ok()) return ReportFailure(ctx, saved.message);
    collection.Add(saved.record);
    // SaveFile takes no path, so the target is set first. "set" and "remove" skip this step
    // because they save a collection opened from an existing file.
    collection.SetFileName(args->collection);
    if (std::string message = collection.SaveFile(); !message.empty())
      return ReportFailure(ctx, message);
    // The name is printed from the saved record, so a name that was cut appears as it was stored.
    ctx.out << "Added profile '" << ProfileDisplayName(saved.record) << "' to " << args->collection
            << " (" << collection.Count() << " of " << kMaxProfiles << ")\n";
    PrintProfile(ctx.out, saved.record);
  });
}

void AddSet(CLI::App& profile, CliContext& ctx) {
  struct Args {
    std::string file;
    std::string name;
    std::string newName;
    FieldValues fields;
  };
  auto args = std::make_shared<Args>();
  auto* cmd = profile.add_subcommand(
      "set",
      "Change fields of the first profile of the given name in a collection (or of the "
      "profile of a .kvspro file) and show it. It keeps its place and every byte the editor "
      "keeps; the options take the values of 'profile add'. A new sampling frequency needs "
      "new trigger times, as in the editor.");
  cmd->add_option("FILE", args->file, "Collection (.kvprof) or single-profile (.kvspro) file")
      ->required();
  cmd->add_option("NAME", args->name, "Name of the profile to change")->required();
  cmd->add_option("--name", args->newName, "New name (at most 8 characters; longer is cut)");
  args->fields.AddOptions(*cmd);
  cmd->callback([args, &ctx] {
    // The two kinds of file differ only in how they are read and written; finding, changing and
    // checking the profile is common to both.
    const bool single = IsSingleProfilePath(args->file);
    ProfileCollection collection;
    ProfileRec original{};
    // Tells whether the profile was found as well as where. For a single-profile file 0 merely
    // means that the name matches and is not used as a position.
    std::optional<std::size_t> index;
    const std::optional<std::string> stored = StoredName(args->name);
    if (single) {
      if (std::string message = ReadSingleProfile(args->file, original); !message.empty())
        return ReportFailure(ctx, message);
      // The name must match even though the file holds just one profile, which guards against
      // changing the wrong file.
      if (stored && ProfileName(original) == *stored) index = 0;
    } else {
      if (!OpenExistingCollection(ctx, args->file, collection)) return;
      if (stored) index = collection.FindByName(*stored);
      // A copy is taken, so the collection stays unchanged until Replace puts the checked record
      // back.
      if (index) original = collection.Profiles()[*index];
    }
    if (!index)
      return ReportFailure(ctx, "No profile named '" + args->name + "' in " + args->file + "!");

    // Starting from the stored values means that options not given keep them, apart from trigger
    // times that a new sampling frequency does not list.
    FieldChoices choices = ChoicesFromRecord(original);
    if (!args->fields.Apply(ctx, choices)) return;
    // An empty new name, even one typed as --name "", keeps the current name. It is passed as
    // display text, the same form in which "add" passes a typed name.
    const std::string name = args->newName.empty() ? ProfileDisplayName(original) : args->newName;
    // The original record is the base, so what the choices do not cover can be carried over from
    // it.
    const ProfileSaveResult saved = BuildSavedProfile(original, name, choices);
    if (!saved.Ok()) return ReportFailure(ctx, saved.message);
    std::string message;
    // A single profile is written straight back to its path; a collection is saved as a whole,
    // with the new record in its old position.
    if (single) {
      message = ReplaceSingleProfile(args->file, saved.record);
    } else {
      collection.Replace(*index, saved.record);
      message = collection.SaveFile();
    }
    // One check serves both ways of writing, so success is announced only after the file was
    // written.
    if (!message.empty()) return ReportFailure(ctx, message);
    ctx.out << "Changed profile '" << ProfileDisplayName(saved.record) << "' in " << args->file
            << "\n";
    PrintProfile(ctx.out, saved.record);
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
    // Refused by extension before opening, since this command would otherwise save over a file of
    // another kind.
    if (!IsCollectionPath(ctx, args->collection)) return;
    ProfileCollection collection;
    if (!OpenExistingCollection(ctx, args->collection, collection)) return;
    const std::optional<std::string> stored = StoredName(args->name);
    // A name that cannot be encoded skips the search and leads to the same "No profile named"
    // message as one that is absent.
    const auto index = stored ? collection.FindByName(*stored) : std::nullopt;
    if (!index)
      return ReportFailure(ctx,
                           "No profile named '" + args->name + "' in " + args->collection + "!");
    // Changes only the collection in memory; the file keeps the profile until SaveFile succeeds.
    collection.Remove(*index);
    if (std::string message = collection.SaveFile(); !message.empty())
      return ReportFailure(ctx, message);
    // The count is read after the removal, so taking one of three profiles reports 2 left.
    ctx.out << "Removed profile '" << args->name << "' from " << args->collection << " ("
            << collection.Count() << " left)\n";
  });
}

}  // namespace

void AddProfileCommands(CLI::App& app, CliContext& ctx) {
  auto* profile = app.add_subcommand(
      "profile",
      "Recording profiles: show profile files, add, change and remove profiles of a collection");
  // Exactly one subcommand is required, so "profile" without one is a usage error rather than a
  // silent success.
  profile->require_subcommand(1);
  AddShow(*profile, ctx);
  AddAdd(*profile, ctx);
  AddSet(*profile, ctx);
  AddRemove(*profile, ctx);
}

}  // namespace tk6200::cli
