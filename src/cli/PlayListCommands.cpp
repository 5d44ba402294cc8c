// Commands for play lists: show, add, remove.
#include <sys/stat.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Cli.h"
#include "platform/FileSystemCalls.h"
#include "playlist/PlayList.h"

namespace tk6200::cli {
namespace {

// Opens a play list file; with mustExist, a missing file is refused too. False (with the
// message shown) when the file cannot be used.
bool OpenList(CliContext& ctx, const std::string& path, bool mustExist, PlayList& list) {
  // An empty message means success, here and in the other play list calls.
  if (std::string message = list.OpenPlayList(path); !message.empty()) {
    ReportFailure(ctx, message);
    return false;
  }
  // A missing file is not an error to OpenPlayList; it yields a list marked as new. That lets
  // "add" create a list, while "show" and "remove" pass mustExist to refuse it.
  if (mustExist && list.IsNew()) {
    ReportFailure(ctx, CannotReadPlayListMessage(path));
    return false;
  }
  return true;
}

// A play list command refuses profile files by their extension: their lengths can pass
// for a play list's.
bool IsPlayListPath(CliContext& ctx, const std::string& path) {
  // The extension is compared in lower case and without its dot, so "A.KVPROF" is refused too.
  const std::string extension = LowerExtension(path);
  if (extension != "kvprof" && extension != "kvspro") return true;
  ReportFailure(ctx, "File " + path + " is a profile file, not a play list!");
  return false;
}

// The unnamed namespace matters here: the profile commands define functions with the same names
// and parameter types.
void AddShow(CLI::App& playlist, CliContext& ctx) {
  // The option writes into this string during parsing, after this function has returned; the
  // callback's copy of the pointer keeps it alive.
  auto file = std::make_shared<std::string>();
  auto* cmd = playlist.add_subcommand("show", "Show the file names of a play list, one per line");
  cmd->add_option("FILE", *file, "Play list file (.LST)")->required();
  cmd->callback([file, &ctx] {
    PlayList list;
    if (!OpenList(ctx, *file, true, list)) return;
    for (const std::string& name : list.Lines()) ctx.out << PlayListDisplayName(name) << '\n';
  });
}

void AddAdd(CLI::App& playlist, CliContext& ctx) {
  struct Args {
    std::string file;
    std::vector<std::string> wavs;
  };
  auto args = std::make_shared<Args>();
  auto* cmd = playlist.add_subcommand(
      "add",
      "Append WAV files to a play list (created when missing). Each file must exist; its "
      "name is stored without the folder and may have at most 15 characters of the "
      "recorder's code page (Windows-1252); a play list holds at most 250 files. Nothing is "
      "written when any file is refused.");
  cmd->add_option("FILE", args->file, "Play list file (.LST)")->required();
  cmd->add_option("WAV", args->wavs, "WAV files to append, in order")->required();
  cmd->callback([args, &ctx] {
    // The extension is checked before the file is opened, because a profile file could be read as
    // a list and then overwritten by the save.
    if (!IsPlayListPath(ctx, args->file)) return;
    PlayList list;
    if (!OpenList(ctx, args->file, false, list)) return;
    // Names are added to the list in memory only. If the third of five files is refused, the
    // return skips SaveFile and the file on disk keeps its old contents, without the first two.
    for (const std::string& wav : args->wavs) {
      struct stat st {};
      // A folder or a device is refused with the same message as a missing file.
      if (StatPath(wav, &st) != 0 || !S_ISREG(st.st_mode))
        return ReportFailure(ctx, "Can not find file " + wav + " !");
      // The limits on name and list length are reported by Add through its message, so they are
      // not checked here.
      if (std::string message = list.Add(wav); !message.empty()) return ReportFailure(ctx, message);
    }
    // This is the command's single write, reached only when all files were accepted.
    if (std::string message = list.SaveFile(); !message.empty()) return ReportFailure(ctx, message);
    ctx.out << "Added " << args->wavs.size() << " file(s) to " << args->file << " (" << list.Count()
            << " in the list)\n";
  });
}

void AddRemove(CLI::App& playlist, CliContext& ctx) {
  struct Args {
    std::string file;
    std::string name;
  };
  auto args = std::make_shared<Args>();
  auto* cmd = playlist.add_subcommand(
      "remove", "Remove the first entry of the given file name from a play list");
  cmd->add_option("FILE", args->file, "Play list file (.LST)")->required();
  cmd->add_option("NAME", args->name, "File name as the play list shows it")->required();
  cmd->callback([args, &ctx] {
    if (!IsPlayListPath(ctx, args->file)) return;
    PlayList list;
    if (!OpenList(ctx, args->file, true, list)) return;
    // The search takes the name as typed and gives an index, or nothing when no entry matches;
    // only that one entry is removed, so a duplicate further on stays.
    const auto index = list.FindText(args->name);
    if (!index)
      return ReportFailure(ctx, "No file named '" + args->name + "' in " + args->file + "!");
    list.Remove(*index);
    if (std::string message = list.SaveFile(); !message.empty()) return ReportFailure(ctx, message);
    // The count is taken after the removal, so removing the only entry reports 0 left.
    ctx.out << "Removed '" << args->name << "' from " << args->file << " (" << list.Count()
            << " left)\n";
  });
}

}  // namespace

void AddPlayListCommands(CLI::App& app, CliContext& ctx) {
  auto* playlist =
      app.add_subcommand("playlist", "Play lists: show them, add and remove WAV file names");
  // Exactly one of the subcommands must be given; "playlist" alone is a usage error.
  playlist->require_subcommand(1);
  AddShow(*playlist, ctx);
  AddAdd(*playlist, ctx);
  AddRemove(*playlist, ctx);
}

}  // namespace tk6200::cli
