#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <string>

#include "app/OperationLog.h"
#include "ui/UserInteraction.h"

namespace tk6200::cli {

// What every command needs: the three standard streams and the outcome.
struct CliContext {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  int exitCode = 0;
  // Whether standard output ends with a complete line; log lines begin with their line
  // feed, so a message or the end of a command first finishes the current one.
  bool outAtLineStart = true;

  void Fail() { exitCode = 1; }
  void EndOutputLine();
};

// Log lines go to standard output as they are written.
class StreamPane : public StatusPane {
 public:
  explicit StreamPane(CliContext& ctx) : ctx_(ctx) {}
  void Append(std::string_view text) override;

 private:
  CliContext& ctx_;
};

// Message-box texts go to standard error; Yes/No questions are answered Yes with
// --yes, else asked on the terminal. File dialogs are never shown: commands take their
// files as arguments.
class TerminalInteraction : public UserInteraction {
 public:
  TerminalInteraction(CliContext& ctx, bool assumeYes) : ctx_(ctx), assumeYes_(assumeYes) {}

  MsgResult MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
  std::optional<ChosenFile> ChooseFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  // --yes does not answer this one: only --erase-recordings (or a typed yes) does.
  MsgResult ConfirmErasingRecordings(const std::string& text) override;
  void AllowErasingRecordings(bool allow) { eraseRecordings_ = allow; }

  int MessagesShown() const { return shown_; }

 private:
  CliContext& ctx_;
  bool assumeYes_;
  bool eraseRecordings_ = false;
  int shown_ = 0;
};

// A failure: the message on standard error, exit status 1.
void ReportFailure(CliContext& ctx, const std::string& message);

// Lines of text from files, cards and recordings as the terminal gets them: each line
// valid UTF-8 with its control characters shown ("\x1B"), the line breaks kept.
std::string PrintableLines(const std::string& text);

// The extension of a path's file name in lower case; "" when it has none.
std::string LowerExtension(const std::string& path);

// CLI::ExistingFile for paths in UTF-8 on every system (CLI11's own reads them in the
// local code page on Windows): the same messages.
CLI::Validator ExistingFile();

// Whether a command may write its output to target: an existing file is replaced only
// with --force. False, with the refusal reported, when it may not.
bool MayWriteTarget(CliContext& ctx, const std::string& target, bool force);

// Command groups; each adds its subcommands to the program.
void AddDataFileCommands(CLI::App& app, CliContext& ctx);
void AddProfileCommands(CLI::App& app, CliContext& ctx);
void AddPlayListCommands(CLI::App& app, CliContext& ctx);
void AddCardCommands(CLI::App& app, CliContext& ctx);
void AddCardListCommand(CLI::App& app, CliContext& ctx);
void AddImageCommands(CLI::App& app, CliContext& ctx);
void AddCheckCommand(CLI::App& app, CliContext& ctx);
// Part of the recordings' group; nothing where the spectrogram program is not built.
void AddSpectrogramCommand(CLI::App& app, CliContext& ctx);
void AddOffloadCommand(CLI::App& app, CliContext& ctx);

// The whole program, with its streams given, so that tests can run it in process.
int RunTk6200(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
              std::istream& in);

}  // namespace tk6200::cli
