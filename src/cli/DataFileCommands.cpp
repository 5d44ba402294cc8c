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
#include "datafiles/PathText.h"
#include "datafiles/RecordedFileList.h"
#include "datafiles/RecordingJson.h"
#include "platform/FileSystemCalls.h"

namespace tk6200::cli {
namespace {

// The copy loop without questions: failures are reported on standard error and the
// next file is tried; the closing summary goes to standard output.
class UnattendedCopyInteraction : public UserInteraction {
 public:
  explicit UnattendedCopyInteraction(CliContext& ctx) : ctx_(ctx) {}
  MsgResult MessageBox(const std::string& text, MsgButtons, MsgIcon icon) override {
    (icon == MsgIcon::Information ? ctx_.out : ctx_.err) << text << '\n';
    return MsgResult::Ok;
  }
  std::optional<ChosenFile> ChooseFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}

 private:
  CliContext& ctx_;
};

// The text after the last full stop of the file's name, as a save dialog reports it.
std::string ExtensionOf(const std::string& path) {
  auto slash = path.find_last_of(pathtext::kSeparators);
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

constexpr const char* kForceHelp = "Replace the output file when it exists";

// A folder to list must exist and be readable; else the refusal is reported.
bool CanListFolder(CliContext& ctx, const std::string& folder) {
  const std::string shown = folder.empty() ? "." : folder;
  struct stat st {};
  if (StatPath(shown, &st) != 0 || !S_ISDIR(st.st_mode)) {
    ReportFailure(ctx, "Folder '" + shown + "' not found!");
    return false;
  }
  if (AccessPath(shown, R_OK | X_OK) != 0) {
    ReportFailure(ctx, "Can not read folder '" + shown + "'!");
    return false;
  }
  return true;
}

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
    FileInfoLoad load = LoadFileInfo(args->file);
    if (!load.ok) {
      // A cleaned copy has no recorder block, but may carry its metadata as GUANO.
      if (auto guano = ReadGuanoFields(args->file); guano && args->save.empty()) {
        ctx.out << GuanoText(*guano);
        return;
      }
      ctx.err << load.message << '\n';
      ctx.Fail();
      return;
    }
    for (const auto& line : FileInfoLines(load.texts)) ctx.out << line << '\n';
    if (args->save.empty()) return;
    // The recording itself is refused as a target even with --force.
    if (fileio::SameFile(args->file, args->save))
      return ReportFailure(ctx, "Unable to create file '" + args->save + "'!");
    if (MayWriteTarget(ctx, args->save, args->force)) {
      if (std::string message = SaveFileInfoText(args->save, load.texts, args->force);
          !message.empty())
        ReportFailure(ctx, message);
    }
  });
}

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
                  "Write the list to a file instead: .txt tab-separated, .csv or .cvs "
                  "comma-separated, .json a JSON array, .xls writes nothing");
  cmd->add_option("--format", args->format,
                  "Output on the terminal: tsv (the list's columns) or json (every recording as "
                  "an object with timestamp, position in degrees, sample format, duration, size)")
      ->check(CLI::IsMember({"tsv", "json"}));
  cmd->add_flag("--force", args->force, kForceHelp);
  cmd->callback([args, &ctx] {
    const std::string folder = ResolveListFolder(args->folder);
    if (!CanListFolder(ctx, folder)) return;
    if (!args->exportPath.empty() && !MayWriteTarget(ctx, args->exportPath, args->force)) return;
    if (args->exportPath.empty() && args->format == "tsv") {
      // Thousands of rows are common: each is read, written into a large piece and
      // forgotten, and the pieces go out as they fill.
      // The piece's room is taken once: grown by doubling it touched fresh memory at every
      // step, which cost more than the writes it saves.
      constexpr std::size_t kPieceSize = 1u << 14;
      std::string piece;
      piece.reserve(2 * kPieceSize);
      piece += FormatExportLine(ListHeadingRow(), '\t');
      piece += '\n';
      ForEachRecordedFileByName(folder, [&](const ListedFile& file) {
        AppendListRow(piece, file, '\t');
        piece += '\n';
        if (piece.size() >= kPieceSize) {
          ctx.out << piece;
          piece.clear();
        }
      });
      ctx.out << piece;
      return;
    }
    std::vector<ListedFile> files = ListRecordedFiles(folder);
    SortByFileName(files);
    if (args->exportPath.empty()) {
      ctx.out << RecordingsJson(files);
      return;
    }
    std::string message =
        ExportList(args->exportPath, ExtensionOf(args->exportPath), files, {}, args->force);
    if (!message.empty()) ReportFailure(ctx, message);
  });
}

void AddRename(CLI::App& app, CliContext& ctx) {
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
    request->sourceFolder = FolderOfPath(request->sources.front());
    UnattendedCopyInteraction ui(ctx);
    CopyOutcome outcome = CopyAndRenameFiles(*request, ui);
    if (!outcome.ran || outcome.copied != static_cast<int>(request->sources.size())) ctx.Fail();
  });
}

// Progress of a batch on the terminal only: a line that rewrites itself.
void ShowProgress(CliContext& ctx, size_t done, size_t total, const std::string& name) {
  if (&ctx.err != &std::cerr || !::isatty(STDERR_FILENO)) return;
  ctx.err << "\r\033[K" << done << "/" << total << " " << name;
  if (done == total) ctx.err << "\r\033[K";
  ctx.err.flush();
}

std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of(pathtext::kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AddClean(CLI::App& app, CliContext& ctx) {
  struct Args {
    std::vector<std::string> files;
    std::string to;
    bool force = false;
    bool plain = false;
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
  cmd->add_flag("--force", args->force, kForceHelp + std::string(" (not with --to)"));
  cmd->callback([args, &ctx] {
    const CleanMetadata metadata = args->plain ? CleanMetadata::kNone : CleanMetadata::kGuano;
    if (args->to.empty()) {
      if (args->files.size() > 2)
        throw CLI::ValidationError("FILES", "several recordings need --to FOLDER");
      const std::string& source = args->files[0];
      std::string target = args->files.size() == 2 ? args->files[1] : SuggestCleanPath(source);
      // The recording itself is refused as a target even with --force.
      if (fileio::SameFile(source, target) || !MayWriteTarget(ctx, target, args->force)) {
        if (ctx.exitCode == 0) ReportFailure(ctx, "Unable to create file '" + target + "'!");
        return;
      }
      CleanResult result = CleanDataFile(source, target, args->force, metadata);
      if (!result.ok) ReportFailure(ctx, result.message);
      return;
    }
    struct stat st {};
    if (StatPath(args->to, &st) != 0 || !S_ISDIR(st.st_mode))
      return ReportFailure(ctx, "Folder '" + args->to + "' not found!");
    BatchCleanOutcome outcome =
        CleanIntoFolder(args->files, args->to, metadata,
                        [&ctx](size_t done, size_t total, const std::string& source) {
                          ShowProgress(ctx, done, total, BaseName(source));
                          return true;
                        });
    for (const auto& item : outcome.items)
      if (!item.result.ok) ReportFailure(ctx, item.result.message);
    ctx.out << "Cleaned " << outcome.cleaned << " of " << args->files.size() << " recordings into "
            << args->to << "\n";
  });
}

void AddGuano(CLI::App& app, CliContext& ctx) {
  auto files = std::make_shared<std::vector<std::string>>();
  auto* cmd = app.add_subcommand(
      "guano",
      "Print the GUANO metadata that a cleaned copy of each recording gets, one 'Key: value' "
      "per line");
  cmd->add_option("FILE", *files, "Recorded WAV files")->required();
  cmd->callback([files, &ctx] {
    for (size_t i = 0; i < files->size(); ++i) {
      const std::string& file = (*files)[i];
      std::string message;
      auto fields = GuanoOfCleanedCopy(file, &message);
      if (!fields) {
        ReportFailure(ctx, message);
        continue;
      }
      if (files->size() > 1) ctx.out << (i > 0 ? "\n" : "") << "==> " << file << " <==\n";
      ctx.out << GuanoText(*fields);
    }
  });
}

}  // namespace

void AddDataFileCommands(CLI::App& app, CliContext& ctx) {
  AddInfo(app, ctx);
  AddList(app, ctx);
  AddRename(app, ctx);
  AddClean(app, ctx);
  AddGuano(app, ctx);
}

}  // namespace tk6200::cli
