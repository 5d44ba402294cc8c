/*
 * Registers the commands that change a card: format, transfer-profile, tidy, firmware and
 * transfer-list. Each command binds its options to its own CardArgs block, and its callback runs
 * later, while the command line is parsed. The callback answers questions through a
 * TerminalInteraction and hands the work to a function in the ui namespace. A false result from
 * that function becomes exit status 1 through ctx.Fail().
 */
#include <memory>
#include <string>

#include "Cli.h"
#include "card/CardList.h"
#include "ui/CardJobs.h"

namespace tk6200::cli {
namespace {

// The card as the card selector would show it.
CardChoice ChoiceFor(const std::string& root) {
  return CardChoice{root + " " + GetVolumeDescription(root), root};
}

struct CardArgs {
  std::string card;
  // Stays empty for format and tidy, which take no file argument.
  std::string file;
  // Stays false for firmware, which is added without --yes.
  bool yes = false;
  bool eraseRecordings = false;
};

// Format, "Transfer file" and tidy erase the card's files: recordings that no archive
// holds need their own flag.
void AddEraseRecordingsFlag(CLI::App* cmd, const std::shared_ptr<CardArgs>& args) {
  // CLI11 keeps a reference to the bound field, so the block must live until parsing ends. The
  // copy of the shared pointer in the command's callback sees to that.
  cmd->add_flag("--erase-recordings", args->eraseRecordings,
                "Erase recordings that were never offloaded to an archive (--yes alone does "
                "not)");
}

CLI::App* AddCardCommand(CLI::App& app, const char* name, const char* description,
                         const std::shared_ptr<CardArgs>& args, bool withYes) {
  CLI::App* cmd = app.add_subcommand(name, description);
  cmd->add_option(
         "CARD", args->card,
         "The card: a block device (e.g. /dev/sdb1), a drive (E: on Windows) or a card image")
      ->required();
  if (withYes) cmd->add_flag("--yes,-y", args->yes, "Answer the questions with Yes");
  return cmd;
}

}  // namespace

void AddCardCommands(CLI::App& app, CliContext& ctx) {
  auto format = std::make_shared<CardArgs>();
  CLI::App* formatCmd = AddCardCommand(
      app, "format", "Format the card FAT32 and remove everything but its label", format, true);
  AddEraseRecordingsFlag(formatCmd, format);
  // The block is captured by value because this function has returned by the time the callback
  // runs. ctx is captured by reference and must outlive the parse.
  formatCmd->callback([&ctx, format] {
    StreamPane pane(ctx);
    TerminalInteraction ui(ctx, format->yes);
    // Without this call --yes would answer No to the question about recordings that were never
    // offloaded.
    ui.AllowErasingRecordings(format->eraseRecordings);
    if (!ui::FormatCard(ChoiceFor(format->card), &pane, ui)) ctx.Fail();
  });

  auto profile = std::make_shared<CardArgs>();
  CLI::App* transferProfile = AddCardCommand(
      app, "transfer-profile",
      "Format the card and put a profile collection on it as PROFILE.INI, first in its root "
      "folder",
      profile, true);
  transferProfile->add_option("COLLECTION", profile->file, "Profile collection file (.kvprof)")
      ->required()
      ->check(ExistingFile());
  AddEraseRecordingsFlag(transferProfile, profile);
  transferProfile->callback([&ctx, profile] {
    StreamPane pane(ctx);
    TerminalInteraction ui(ctx, profile->yes);
    ui.AllowErasingRecordings(profile->eraseRecordings);
    if (!ui::TransferProfile(ChoiceFor(profile->card), profile->file, &pane, ui)) ctx.Fail();
  });

  auto tidy = std::make_shared<CardArgs>();
  CLI::App* tidyCmd =
      AddCardCommand(app, "tidy",
                     "Put PROFILE.INI first on the card and remove every other entry of its root "
                     "folder (for a card whose profile was copied by other means)",
                     tidy, true);
  AddEraseRecordingsFlag(tidyCmd, tidy);
  tidyCmd->callback([&ctx, tidy] {
    StreamPane pane(ctx);
    TerminalInteraction ui(ctx, tidy->yes);
    ui.AllowErasingRecordings(tidy->eraseRecordings);
    if (!ui::TidyCard(ChoiceFor(tidy->card), &pane, ui)) ctx.Fail();
  });

  auto firmware = std::make_shared<CardArgs>();
  CLI::App* firmwareCmd = AddCardCommand(
      app, "firmware",
      "Write a firmware image raw onto the card at card sector 4096 (at most 256 KiB). On "
      "cards of about 1 GB and more that is over the file system: format the card after "
      "the update",
      firmware, false);
  firmwareCmd->add_option("IMAGE", firmware->file, "Firmware image (.TK6200)")
      ->required()
      ->check(ExistingFile());
  firmwareCmd->callback([&ctx, firmware] {
    StreamPane pane(ctx);
    // With false here a Yes/No question is read from the input stream, and end of input counts as
    // No.
    TerminalInteraction ui(ctx, false);
    if (!ui::WriteFirmware(ChoiceFor(firmware->card), firmware->file, &pane, ui)) ctx.Fail();
  });

  auto list = std::make_shared<CardArgs>();
  CLI::App* listCmd = AddCardCommand(
      app, "transfer-list", "Copy a play list file into the card's root folder", list, true);
  listCmd->add_option("LIST", list->file, "Play list file (.LST)")
      ->required()
      ->check(ExistingFile());
  listCmd->callback([&ctx, list] {
    // There is no StreamPane because TransferPlayList takes no pane, and no --erase-recordings
    // flag is offered here.
    TerminalInteraction ui(ctx, list->yes);
    if (!ui::TransferPlayList(ChoiceFor(list->card), list->file, ui)) ctx.Fail();
  });
}

}  // namespace tk6200::cli
