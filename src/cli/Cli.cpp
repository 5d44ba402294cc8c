#include "Cli.h"

#include <sys/stat.h>

#include <iostream>
#include <memory>

#include "app/Pause.h"
#include "app/SafeText.h"
#include "datafiles/PathText.h"
#include "platform/FileSystemCalls.h"

namespace tk6200::cli {

void CliContext::EndOutputLine() {
  if (!outAtLineStart) out << '\n';
  out.flush();
  outAtLineStart = true;
}

void StreamPane::Append(std::string_view text) {
  if (text.empty()) return;
  ctx_.out << text;
  ctx_.out.flush();
  ctx_.outAtLineStart = text.back() == '\n';
}

MsgResult TerminalInteraction::MessageBox(const std::string& text, MsgButtons buttons, MsgIcon) {
  ++shown_;
  ctx_.EndOutputLine();
  ctx_.err << text;
  switch (buttons) {
    case MsgButtons::kOk:
      ctx_.err << '\n';
      return MsgResult::kOk;
    case MsgButtons::kOkCancel:
      // Without a person to ask, a failure question goes on with the next item.
      ctx_.err << '\n';
      return MsgResult::kOk;
    case MsgButtons::kYesNo:
    case MsgButtons::kYesNoCancel:
      break;
  }
  if (assumeYes_) {
    ctx_.err << " [y/N] y\n";
    return MsgResult::kYes;
  }
  ctx_.err << " [y/N] ";
  ctx_.err.flush();
  std::string answer;
  if (!std::getline(ctx_.in, answer)) {
    ctx_.err << '\n';
    return MsgResult::kNo;
  }
  return (answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes") ? MsgResult::kYes
                                                                                : MsgResult::kNo;
}

MsgResult TerminalInteraction::ConfirmErasingRecordings(const std::string& text) {
  if (eraseRecordings_) {
    ++shown_;
    ctx_.EndOutputLine();
    ctx_.err << text << " [y/N] y (--erase-recordings)\n";
    return MsgResult::kYes;
  }
  if (assumeYes_) {
    ++shown_;
    ctx_.EndOutputLine();
    ctx_.err << text << " [y/N] n\n"
             << "--yes does not erase recordings that were never offloaded: offload the card "
                "first (tk6200 offload), or give --erase-recordings.\n";
    return MsgResult::kNo;
  }
  return MessageBox(text, MsgButtons::kYesNo, MsgIcon::kWarning);
}

namespace {

using CommandGroup = void (*)(CLI::App&, CliContext&);

// The order of the full help.
constexpr CommandGroup kHelpOrder[] = {AddDataFileCommands, AddProfileCommands, AddPlayListCommands,
                                       AddCardCommands,     AddCardListCommand, AddImageCommands,
                                       AddCheckCommand};

// The order in which a named command is looked for: the card commands and the recordings'
// first, the profile editor (hundreds of field options) last.
constexpr CommandGroup kSearchOrder[] = {
    AddCardCommands,  AddDataFileCommands, AddCardListCommand,  AddCheckCommand,
    AddImageCommands, AddOffloadCommand,   AddPlayListCommands, AddProfileCommands};

CLI::App* FindCommand(CLI::App& app, const std::string& name) {
  auto found =
      app.get_subcommands([&name](CLI::App* command) { return command->check_name(name); });
  return found.empty() ? nullptr : found.front();
}

std::unique_ptr<CLI::App> NewProgram() {
  auto app = std::make_unique<CLI::App>(
      "tk6200: prepares CompactFlash cards for the TK6200 recorder and handles its "
      "recordings, profiles and play lists",
      "tk6200");
  app->require_subcommand(1);
  app->set_version_flag("--version", "tk6200 " TK6200_VERSION);
  // Options are written --name on every system: a Windows path such as /cards/x.img stays
  // a path, not an option.
  app->allow_windows_style_options(false);
  return app;
}

// Building every command with its options costs more than the work of most card
// commands (a tidy or transfer-list of a few sectors), so a command line that begins with
// a command's name gets only that command's group. Help, options first and unknown names
// get the whole program, so their texts list every command.
std::unique_ptr<CLI::App> BuildProgram(int argc, const char* const* argv, CliContext& ctx) {
  const std::string named = argc > 1 && argv[1] != nullptr ? argv[1] : "";
  if (!named.empty() && named.front() != '-') {
    auto app = NewProgram();
    for (CommandGroup add : kSearchOrder) {
      add(*app, ctx);
      if (FindCommand(*app, named) != nullptr) return app;
    }
  }
  auto app = NewProgram();
  for (CommandGroup add : kHelpOrder) add(*app, ctx);
  return app;
}

// Every command that works on a card can run without the pauses that give the system
// and the card reader time to settle, for batches of cards on a fast reader.
void AddNoPausesFlag(CLI::App& app) {
  for (const char* name : {"format", "transfer-profile", "tidy", "firmware", "transfer-list"}) {
    CLI::App* cmd = FindCommand(app, name);
    if (cmd == nullptr) continue;  // a group not built for this command line
    cmd->add_flag_callback(
        "--no-pauses", [] { SetCardPausesEnabled(false); },
        "Skip the pauses between card steps (TK6200_OPEN_SLEEP, TK6200_FORMAT_SLEEP, "
        "TK6200_CLEAN_SLEEP, TK6200_FLUSH_SLEEP; they give the system and the card reader "
        "time to settle)");
  }
}

}  // namespace

void ReportFailure(CliContext& ctx, const std::string& message) {
  ctx.EndOutputLine();
  ctx.err << message << '\n';
  ctx.Fail();
}

std::string PrintableLines(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    const bool broken = end != std::string::npos;
    if (!broken) end = text.size();
    // A CRLF line (the information text's form) keeps its carriage return.
    size_t lineEnd = end;
    if (lineEnd > at && text[lineEnd - 1] == '\r') --lineEnd;
    out += PrintableText(std::string_view(text).substr(at, lineEnd - at));
    out.append(text, lineEnd, end - lineEnd);
    if (broken) out += '\n';
    at = end + 1;
  }
  return out;
}

std::string LowerExtension(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparators);
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

CLI::Validator ExistingFile() {
  return CLI::Validator(
      [](std::string& path) -> std::string {
        struct stat st {};
        if (StatPath(path, &st) != 0) return "File does not exist: " + path;
        if (S_ISDIR(st.st_mode)) return "File is actually a directory: " + path;
        return {};
      },
      "FILE");
}

bool MayWriteTarget(CliContext& ctx, const std::string& target, bool force) {
  struct stat st {};
  if (force || LinkStatPath(target, &st) != 0) return true;
  ReportFailure(ctx, "File '" + target + "' already exists! Use --force to replace it.");
  return false;
}

int RunTk6200(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
              std::istream& in) {
  CliContext ctx{out, err, in};
  const std::unique_ptr<CLI::App> program = BuildProgram(argc, argv, ctx);
  CLI::App& app = *program;
  AddNoPausesFlag(app);
  SetCardPausesEnabled(true);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is a success; anything else wrong with the command line is a usage error.
    return app.exit(e, out, err) == 0 ? 0 : 2;
  }
  ctx.EndOutputLine();
  return ctx.exitCode;
}

}  // namespace tk6200::cli
