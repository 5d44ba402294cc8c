// Commands for recorded data files: info, list, rename, clean, guano.
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Cli.h"
#include "datafiles/BatchClean.h"
#include "datafiles/CleanFile.h"
#include "datafiles/CopyAndRename.h"
#include "datafiles/FileInfo.h"
#include "datafiles/FileIo.h"
#include "datafiles/Guano.h"
#include "datafiles/GuanoEdit.h"
#include "datafiles/MapExport.h"
#include "datafiles/PathText.h"
#include "datafiles/RecordedFileList.h"
#include "datafiles/RecordingJson.h"
#include "datafiles/SurveyFile.h"
#include "platform/FileSystemCalls.h"

namespace tk6200::cli {
namespace {

// The text after the last full stop of the file's name, as a save dialog reports it.
std::string ExtensionOf(const std::string& path) {
  // A full stop counts only after the last separator, so "a.b/c" gives "" and "a.b/c.CSV" gives
  // "CSV". Unlike LowerExtension, the case is kept.
  auto slash = path.find_last_of(kPathSeparators);
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

constexpr const char* kForceHelp = "Replace the output file when it exists";

// The options that shape the GUANO fields of a cleaned copy: the time zone and the
// survey fields, checked when the command runs.
struct GuanoOptions {
  // Empty means not given, and the setting is then left unset.
  std::string timeZone;
  std::vector<std::string> meta;
  std::string metaFile;
};

// The options write straight into the caller's struct during parsing, so it must outlive this
// call. Both callers keep it inside the shared Args block that their callback holds.
void AddGuanoOptions(CLI::App* cmd, GuanoOptions& options) {
  cmd->add_option("--tz", options.timeZone,
                  "The recorder clock's time zone where the block cannot tell it (no GPS time): "
                  "an offset such as +02:00 or a zone such as Europe/Berlin");
  cmd->add_option("--meta", options.meta,
                  "A survey field for GUANO, 'KEY: VALUE' (repeatable), e.g. 'NABat|Site Name: "
                  "Pond' or 'Note: ...'");
  cmd->add_option("--meta-file", options.metaFile,
                  "A file of survey fields, one 'KEY: VALUE' per line (# starts a comment)");
}

// The settings the options give; nothing after reporting what is wrong with them.
std::optional<GuanoSettings> ReadGuanoOptions(CliContext& ctx, const GuanoOptions& options) {
  // Settings are built in a fixed order: time zone, survey file, then each --meta in command-line
  // order. The first one that can't be read is reported, which sets exit status 1, and ends the
  // command before any recording is touched.
  GuanoSettings settings;
  std::string message;
  if (!options.timeZone.empty()) {
    settings.timeZone = ParseTimeZoneSetting(options.timeZone, &message);
    if (!settings.timeZone) {
      ReportFailure(ctx, message);
      return std::nullopt;
    }
  }
  if (!options.metaFile.empty()) {
    std::optional<GuanoFields> fields = ReadSurveyFile(options.metaFile, &message);
    if (!fields) {
      ReportFailure(ctx, message);
      return std::nullopt;
    }
    // This replaces the whole survey list, so it has to come before the --meta loop; after it, the
    // merged arguments would be lost.
    settings.survey = std::move(*fields);
  }
  for (const std::string& text : options.meta) {
    std::optional<GuanoField> field = ParseGuanoFieldArgument(text, &message);
    if (!field) {
      ReportFailure(ctx, message);
      return std::nullopt;
    }
    // The list is moved out and the merged result moved back, so each argument builds on the
    // file's fields and the arguments before it.
    settings.survey = MergeGuanoFields(std::move(settings.survey), {*field});
  }
  // The merge puts the version first; the builder writes its own.
  std::erase_if(settings.survey, [](const GuanoField& f) { return f.key == "GUANO|Version"; });
  return settings;
}

// A folder to list must exist and be readable; else the refusal is reported.
bool CanListFolder(CliContext& ctx, const std::string& folder) {
  // An empty name stands for the current folder, both in the checks and in the messages.
  const std::string shown = folder.empty() ? "." : folder;
  struct stat st {};
  if (StatPath(shown, &st) != 0 || !S_ISDIR(st.st_mode)) {
    ReportFailure(ctx, "Folder '" + shown + "' not found!");
    return false;
  }
  // Read permission lets the names be listed; search permission (X_OK) is needed to reach the
  // files behind them.
  if (AccessPath(shown, R_OK | X_OK) != 0) {
    ReportFailure(ctx, "Can not read folder '" + shown + "'!");
    return false;
  }
  return true;
}

// The callback has two paths: recordings whose recorder block loads, and other files that carry
// GUANO fields. Both print first and save second, so a refused save still leaves the information
// on standard output.
void AddInfo(CLI::App& app, CliContext& ctx) {
  struct Args {
    std::string file;
    std::string save;
    bool force = false;
  };
  auto args = std::make_shared<Args>();
  auto* cmd = app.add_subcommand(
      "info", "Show the recorder's metadata of one recorded WAV file (TK6200 recordings only)");
  cmd->add_option("FILE", args->file, "Recorded WAV file")->required();
  cmd->add_option("--save", args->save,
                  "Also write the information text file (CRLF lines) to this path");
  cmd->add_flag("--force", args->force, kForceHelp);
  cmd->callback([args, &ctx] {
    // A failed load is not reported yet, because GUANO fields may still be found; load.message is
    // used only when they are missing too.
    FileInfoLoad load = LoadFileInfo(args->file);
    if (!load.ok) {
      // A cleaned copy (or any detector's recording) has no recorder block, but may carry
      // its metadata as GUANO: that is shown, and saved as its lines.
      auto guano = ReadGuanoFields(args->file);
      if (!guano) {
        ctx.err << load.message << '\n';
        ctx.Fail();
        return;
      }
      const std::string text = PrintableLines(GuanoText(*guano));
      ctx.out << text;
      if (args->save.empty()) return;
      // Checked before MayWriteTarget because --force would let that one pass, and the save would
      // then replace the file being read.
      if (SameFile(args->file, args->save))
        return ReportFailure(ctx, "Unable to create file '" + args->save + "'!");
      if (!MayWriteTarget(ctx, args->save, args->force)) return;
      std::string saved;
      // Each line feed becomes CRLF, so "a\nb\n" is saved as "a\r\nb\r\n". The source is the
      // filtered text, so the file shows control characters the same way the terminal does.
      for (char c : text) saved += c == '\n' ? std::string("\r\n") : std::string(1, c);
      if (!WriteWholeFile(args->save, saved, args->force))
        ReportFailure(ctx, "Unable to create file '" + args->save + "'!");
      return;
    }
    // Only the terminal output goes through PrintableLines; the save below is given the unfiltered
    // texts.
    for (const auto& line : FileInfoLines(load.texts)) ctx.out << PrintableLines(line) << '\n';
    if (args->save.empty()) return;
    // The recording itself is refused as a target even with --force.
    if (SameFile(args->file, args->save))
      return ReportFailure(ctx, "Unable to create file '" + args->save + "'!");
    if (MayWriteTarget(ctx, args->save, args->force)) {
      // An empty message means success.
      if (std::string message = SaveFileInfoText(args->save, load.texts, args->force);
          !message.empty())
        ReportFailure(ctx, message);
    }
  });
}

// Terminal output as tsv or csv is streamed row by row, while the other formats and every export
// collect the whole list first. With --export the file's extension picks the format and --format
// has no effect.
void AddList(CLI::App& app, CliContext& ctx) {
  struct Args {
    std::string folder;
    std::string exportPath;
    std::string format = "tsv";
    bool force = false;
  };
  auto args = std::make_shared<Args>();
  auto* cmd = app.add_subcommand(
      "list",
      "List the recordings of a folder with their metadata (tab-separated, sorted by name), "
      "or export the list");
  cmd->add_option("FOLDER", args->folder, "Folder to scan (a file names its folder)")->required();
  cmd->add_option("--export", args->exportPath,
                  "Write the list to a file instead: .txt or .tsv tab-separated, .csv or .cvs "
                  "comma-separated, .json a JSON array, .geojson, .gpx or .kml one map point "
                  "per recording with a position, .xls writes nothing");
  cmd->add_option("--format", args->format,
                  "Output on the terminal: tsv or csv (the list's columns, then ISO time, UTC "
                  "offset, latitude and longitude in degrees), json (every recording as an "
                  "object with timestamp, position in degrees, sample format, duration, size), "
                  "geojson, gpx or kml (map points)")
      ->check(CLI::IsMember({"tsv", "csv", "json", "geojson", "gpx", "kml"}));
  cmd->add_flag("--force", args->force, kForceHelp);
  cmd->callback([args, &ctx] {
    // From here on only the resolved folder is used, so a file given as FOLDER lists the folder it
    // lies in.
    const std::string folder = ResolveListFolder(args->folder);
    if (!CanListFolder(ctx, folder)) return;
    // Asked before the scan, so that a refusal does not come after a long read of the folder.
    if (!args->exportPath.empty() && !MayWriteTarget(ctx, args->exportPath, args->force)) return;
    if (args->exportPath.empty() && (args->format == "tsv" || args->format == "csv")) {
      const char separator = args->format == "tsv" ? '\t' : ',';
      // Thousands of rows are common: each is read, written into a large piece and
      // forgotten, and the pieces go out as they fill.
      // The piece's room is taken once: grown by doubling it touched fresh memory at every
      // step, which cost more than the writes it saves.
      constexpr std::size_t kPieceSize = 1u << 14;
      std::string piece;
      // A piece is written once it reaches 16384 bytes, and 32768 are reserved. A row is appended
      // only while the piece is below 16384, so rows of up to 16 KiB fit without a new allocation.
      piece.reserve(2 * kPieceSize);
      piece += FormatExportLine(ExportHeadingRow(), separator);
      piece += '\n';
      ForEachRecordedFileByName(folder, [&](const ListedFile& file) {
        AppendListRow(piece, file, separator);
        piece += '\n';
        if (piece.size() >= kPieceSize) {
          ctx.out << piece;
          // Clearing sets the length to 0 so the next rows start a new piece; without it the rows
          // already written would go out again.
          piece.clear();
        }
      });
      // Writes the last, partly filled piece. For a folder without recordings that is the heading
      // row alone.
      ctx.out << piece;
      return;
    }
    // These formats are built from the complete list, so memory use grows with the number of
    // recordings, unlike the streamed path above.
    std::vector<ListedFile> files = ListRecordedFiles(folder);
    SortByFileName(files);
    if (args->exportPath.empty()) {
      // The values --format accepts double as file extensions, so the lookup by extension serves
      // here too. The IsMember check has already limited them to the known names.
      ctx.out << ListDocument(ExportFormatForExtension(args->format).kind, files);
      return;
    }
    std::string message =
        ExportList(args->exportPath, ExtensionOf(args->exportPath), files, {}, args->force);
    if (!message.empty()) ReportFailure(ctx, message);
  });
}

void AddRename(CLI::App& app, CliContext& ctx) {
  // The options fill the CopyRequest directly, so no separate argument block is needed.
  auto request = std::make_shared<CopyRequest>();
  auto* cmd = app.add_subcommand(
      "rename",
      "Copy recordings into a folder under new names: prefix, recording date and time, "
      "name, suffix, extension; existing files are never overwritten");
  cmd->add_option("--to", request->destination, "Destination folder")->required();
  cmd->add_option("--prefix", request->prefix, "Text put before every new name");
  cmd->add_option("--suffix", request->suffix, "Text put after every name, before its extension");
  cmd->add_flag("--date", request->withDate, "Put the recording date and time before the name");
  cmd->add_option("--name", request->nameTemplate,
                  "Name template instead, e.g. '{date:%Y%m%d_%H%M%S}_{name}': fields {date}, "
                  "{name}, {base}, {ext}, {prefix}, {suffix}; names that meet get -2, -3, ...");
  cmd->add_option("FILE", request->sources, "Recordings to copy")->required();
  cmd->callback([request, &ctx] {
    // front() relies on FILE being required: parsing fails before this callback when no source is
    // given. Only the first source decides the folder.
    request->sourceFolder = FolderOfPath(request->sources.front());
    // Without questions: a failure is reported on standard error and the next file is
    // tried; the closing summary goes to standard output.
    CopyOutcome outcome = CopyAndRenameFiles(*request, [&ctx](const std::string& message) {
      // Returning true makes the copy go on with the next file after a failure.
      ctx.err << message << '\n';
      return true;
    });
    if (!outcome.ran)
      ctx.err << outcome.refusal << '\n';
    else
      ctx.out << outcome.summary << '\n';
    // A partial success still fails the command: with 5 sources and 4 copied the summary is
    // printed and the exit status is 1.
    if (!outcome.ran || outcome.copied != static_cast<int>(request->sources.size())) ctx.Fail();
  });
}

// Progress of a batch on the terminal only: a line that rewrites itself.
void ShowProgress(CliContext& ctx, size_t done, size_t total, const std::string& name) {
  // Only the real std::cerr on a terminal gets progress, so a redirected log or a stream passed in
  // by a caller stays free of control sequences.
  if (&ctx.err != &std::cerr || !::isatty(STDERR_FILENO)) return;
  // The sequence \033[K erases to the end of the line; without it the tail of a longer name would
  // remain after a shorter one.
  ctx.err << "\r\033[K" << done << "/" << total << " " << name;
  // The last call wipes the line, so the messages and the summary that follow start in an empty
  // one.
  if (done == total) ctx.err << "\r\033[K";
  ctx.err.flush();
}

std::string BaseName(const std::string& path) {
  // A path without a separator is returned whole, and one that ends in a separator gives "".
  auto slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Without --to the command cleans one recording, with FILES read as source and optional target.
// With --to every entry in FILES is a source. The options are checked before either path starts
// writing.
void AddClean(CLI::App& app, CliContext& ctx) {
  struct Args {
    std::vector<std::string> files;
    // Empty selects the single-recording form.
    std::string to;
    bool force = false;
    bool plain = false;
    GuanoOptions guano;
    // 1 leaves the sample rate as it is.
    unsigned timeExpansion = 1;
  };
  auto args = std::make_shared<Args>();
  auto* cmd = app.add_subcommand(
      "clean",
      "Write a WAV copy of a recording without the recorder's metadata block, with corrected "
      "sizes and the metadata kept as GUANO (the bat-acoustics standard); with --to, of many "
      "recordings into a folder");
  cmd->add_option("FILES", args->files,
                  "SOURCE [TARGET]: the recording (never changed) and the output file (default: "
                  "the name with _c before its extension, beside the source); with --to, "
                  "every FILE is a recording to clean")
      ->required();
  cmd->add_option("--to", args->to,
                  "Folder for the copies of all FILES, each under its _c name; existing files "
                  "are never overwritten");
  cmd->add_flag("--plain", args->plain,
                "Write the plain WAV copy without the GUANO metadata chunk");
  // The value reaches only the single-recording path; CleanIntoFolder is not given it.
  cmd->add_flag("--force", args->force, kForceHelp + std::string(" (not with --to)"));
  AddGuanoOptions(cmd, args->guano);
  // The lower limit of 1 keeps out 0, by which a sample rate can't be divided.
  cmd->add_option("--time-expansion", args->timeExpansion,
                  "Write a time-expanded copy: the sample rate divided by N (10 makes bat calls "
                  "audible), the samples unchanged, TE: N in the GUANO metadata")
      ->check(CLI::Range(1u, kMaxTimeExpansion));
  cmd->callback([args, &ctx] {
    // The ValidationError thrown below travels out of the parse to RunTk6200, which turns it into
    // exit status 2. Failures given to ReportFailure end with status 1 instead.
    const CleanMetadata metadata = args->plain ? CleanMetadata::kNone : CleanMetadata::kGuano;
    // Fields asked for but never written would be lost without a word.
    if (args->plain && (!args->guano.meta.empty() || !args->guano.metaFile.empty() ||
                        !args->guano.timeZone.empty()))
      throw CLI::ValidationError("--plain",
                                 "a plain copy has no GUANO chunk for --meta, --meta-file or --tz");
    std::optional<GuanoSettings> settings = ReadGuanoOptions(ctx, args->guano);
    if (!settings) return;
    // Set separately because --time-expansion is not one of the shared GuanoOptions; the guano
    // command has no such option.
    settings->timeExpansion = args->timeExpansion;
    if (args->to.empty()) {
      // A third name could be neither source nor target, so it counts as a usage error.
      if (args->files.size() > 2)
        throw CLI::ValidationError("FILES", "several recordings need --to FOLDER");
      const std::string& source = args->files[0];
      std::string target = args->files.size() == 2 ? args->files[1] : SuggestCleanPath(source);
      // The recording itself is refused as a target even with --force.
      if (SameFile(source, target) || !MayWriteTarget(ctx, target, args->force)) {
        // MayWriteTarget has already reported its own refusal and set the exit code. The code is
        // still 0 only when SameFile stopped the command, so exactly one message appears.
        if (ctx.exitCode == 0) ReportFailure(ctx, "Unable to create file '" + target + "'!");
        return;
      }
      CleanResult result = CleanDataFile(source, target, args->force, metadata, {}, *settings);
      if (!result.ok) ReportFailure(ctx, result.message);
      return;
    }
    struct stat st {};
    // The folder has to exist beforehand; this command does not create it.
    if (StatPath(args->to, &st) != 0 || !S_ISDIR(st.st_mode))
      return ReportFailure(ctx, "Folder '" + args->to + "' not found!");
    BatchCleanOutcome outcome = CleanIntoFolder(
        args->files, args->to, metadata,
        [&ctx](size_t done, size_t total, const std::string& source) {
          ShowProgress(ctx, done, total, BaseName(source));
          // Returning true lets the batch go on to the next recording.
          return true;
        },
        *settings);
    // Failures are reported after the batch has ended, so they do not break into the progress
    // line. One is enough for exit status 1, and the summary is still printed.
    for (const auto& item : outcome.items)
      if (!item.result.ok) ReportFailure(ctx, item.result.message);
    ctx.out << "Cleaned " << outcome.cleaned << " of " << args->files.size() << " recordings into "
            << args->to << "\n";
  });
}

// All arguments are checked before the first file is opened, so a mistake in --set or --remove
// leaves every file unchanged.
void AddGuanoEdit(CLI::App* guano, CliContext& ctx) {
  struct Args {
    std::vector<std::string> files;
    std::vector<std::string> set;
    std::vector<std::string> remove;
  };
  auto args = std::make_shared<Args>();
  auto* cmd = guano->add_subcommand(
      "edit",
      "Change the GUANO fields of WAV files in place (a new file beside each, renamed over it; "
      "samples and every other chunk stay byte for byte)");
  cmd->add_option("FILE", args->files, "WAV files to change")->required();
  cmd->add_option("--set", args->set, "A field to set, 'KEY: VALUE' (repeatable)");
  cmd->add_option("--remove", args->remove, "A key to remove (repeatable)");
  cmd->callback([args, &ctx] {
    // A usage error with exit status 2, not a failure of the work.
    if (args->set.empty() && args->remove.empty())
      throw CLI::ValidationError("--set/--remove", "nothing to change");
    GuanoFields set;
    for (const std::string& text : args->set) {
      std::string message;
      std::optional<GuanoField> field = ParseGuanoFieldArgument(text, &message);
      if (!field) return ReportFailure(ctx, message);
      // Several --set options build up one list, which is then applied to each file.
      set = MergeGuanoFields(std::move(set), {*field});
    }
    // The merge adds a version entry of its own, which must not count as a field to set. A version
    // given with --set is dropped here as well, while --remove of that key is refused below.
    std::erase_if(set, [](const GuanoField& f) { return f.key == "GUANO|Version"; });
    for (const std::string& key : args->remove)
      if (key == "GUANO|Version")
        return ReportFailure(ctx, "GUANO|Version is written by the program");
    // Counts successes only. A file that fails is reported and the loop goes on, so with 3 files
    // and one failure the last line reads "Changed 2 of 3 files" and the exit status is 1.
    std::size_t changed = 0;
    for (const std::string& file : args->files) {
      GuanoEditResult result = EditGuanoFields(file, set, args->remove);
      if (result.ok)
        ++changed;
      else
        ReportFailure(ctx, result.message);
    }
    ctx.out << "Changed " << changed << " of " << args->files.size() << " files\n";
  });
}

// This command prints fields itself and is also the parent of 'guano edit', so its callback has to
// tell the two uses apart.
void AddGuano(CLI::App& app, CliContext& ctx) {
  struct Args {
    std::vector<std::string> files;
    GuanoOptions guano;
  };
  auto args = std::make_shared<Args>();
  auto* cmd = app.add_subcommand(
      "guano",
      "Print the GUANO metadata that a cleaned copy of each recording gets, or that a file "
      "carries, one 'Key: value' per line; 'guano edit' changes it in place");
  // Not marked as required, because CLI11 would then demand it for 'guano edit' too; the callback
  // checks for it instead.
  cmd->add_option("FILE", args->files, "Recorded WAV files, or WAV files with GUANO metadata");
  AddGuanoOptions(cmd, args->guano);
  // Allows the command both on its own and with a single subcommand.
  cmd->require_subcommand(0, 1);
  AddGuanoEdit(cmd, ctx);
  cmd->callback([args, cmd, &ctx] {
    // CLI11 runs the parent's callback as well when 'edit' was given. Without this return the
    // command would go on to complain about a missing FILE.
    if (!cmd->get_subcommands().empty()) return;
    if (args->files.empty()) throw CLI::RequiredError("FILE");
    const std::optional<GuanoSettings> settings = ReadGuanoOptions(ctx, args->guano);
    if (!settings) return;
    for (size_t i = 0; i < args->files.size(); ++i) {
      const std::string& file = args->files[i];
      std::string message;
      // The settings affect only this first attempt; fields that a file already carries are
      // printed without them. The message is kept because the fallback gives none, so the error
      // shown is the one from here.
      auto fields = GuanoOfCleanedCopy(file, &message, *settings);
      // A file without a recorder block may carry its own fields.
      if (!fields) fields = ReadGuanoFields(file);
      if (!fields) {
        ReportFailure(ctx, message);
        continue;
      }
      // Headings appear only with several files, and a blank line comes before each but the first.
      // The name goes through PrintableLines because file names may hold control characters.
      if (args->files.size() > 1)
        ctx.out << (i > 0 ? "\n" : "") << PrintableLines("==> " + file + " <==\n");
      ctx.out << PrintableLines(GuanoText(*fields));
    }
  });
}

}  // namespace

// CLI11 lists subcommands in the order they are added, so these calls set the order in the help.
// BuildProgram adds the group as a whole, even when only one of its commands was named.
void AddDataFileCommands(CLI::App& app, CliContext& ctx) {
  AddInfo(app, ctx);
  AddList(app, ctx);
  AddRename(app, ctx);
  AddClean(app, ctx);
  AddGuano(app, ctx);
  AddSpectrogramCommand(app, ctx);
}

}  // namespace tk6200::cli
