/*
 * Adds the check command, which reports whether a card is ready and sets the exit status to match.
 * With --capacity a write and read-back test runs first, and the readiness check follows only if
 * that test left the exit code at 0. Both steps report through the same CliContext, so its exit
 * code is what links them.
 */
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "Cli.h"
#include "card/check/CapacityCheck.h"
#include "card/check/CardReadiness.h"

namespace tk6200::cli {
namespace {

struct CheckArgs {
  std::string card;
  bool json = false;
  bool capacity = false;
  bool yes = false;
};

std::string MiBText(uint64_t bytes) {
  // The division drops the remainder: 1572864 bytes (1.5 MiB) shows as "1 MiB".
  return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

// Progress on the terminal only: a line that rewrites itself.
void ShowProgress(CliContext& ctx, const char* stage, uint64_t done, uint64_t total) {
  // Comparing addresses keeps progress out of any stream other than the real std::cerr, and the
  // total == 0 test prevents a division by zero below.
  if (&ctx.err != &std::cerr || !::isatty(STDERR_FILENO) || total == 0) return;
  ctx.err << "\r" << stage << " " << done * 100 / total << "% (" << MiBText(done) << " of "
          << MiBText(total) << ")   " << std::flush;
  if (done >= total) ctx.err << "\n";
}

void RunCapacity(CliContext& ctx, const CheckArgs& args) {
  TerminalInteraction ui(ctx, args.yes);
  if (ui.MessageBox("The capacity test writes over every free cluster of " + args.card +
                        " and reads it back; the files on it stay as they are.\r\n Start?",
                    MsgButtons::kYesNo, MsgIcon::kQuestion) != MsgResult::kYes) {
    // Declining counts as a failure, so the caller stops and the exit status is 1.
    ctx.Fail();
    return;
  }
  CapacityResult result = CheckCapacity(args.card, OpenCardDevice,
                                        [&ctx](const char* stage, uint64_t done, uint64_t total) {
                                          ShowProgress(ctx, stage, done, total);
                                        });
  if (!result.ran) {
    ReportFailure(ctx, result.message);
    return;
  }
  // With --json, standard output carries only the JSON object, so these lines move to standard
  // error.
  std::ostream& out = args.json ? ctx.err : ctx.out;
  out << "Free space written and read back: " << MiBText(result.testedBytes) << "\n";
  if (result.full) {
    out << "Capacity: the card holds all of its " << MiBText(result.claimedBytes) << "\n";
  } else {
    // The exact byte count is printed too because MiBText rounds down.
    out << "Capacity: the card holds " << MiBText(result.usableBytes) << " (" << result.usableBytes
        << " bytes), not the " << MiBText(result.claimedBytes) << " it claims\n";
    out << result.message << "\n";
    ctx.Fail();
  }
}

}  // namespace

void AddCheckCommand(CLI::App& app, CliContext& ctx) {
  auto args = std::make_shared<CheckArgs>();
  CLI::App* cmd = app.add_subcommand(
      "check",
      "Tell whether a card is ready for the recorder (read only): its file system, "
      "PROFILE.INI and profiles, play lists, free space, consistency and firmware. Exit "
      "status 0 when ready, 1 when not");
  cmd->add_option("CARD", args->card, "The card: a block device (e.g. /dev/sdb1) or a card image")
      ->required();
  cmd->add_flag("--json", args->json, "The same facts as one JSON object");
  cmd->add_flag("--capacity", args->capacity,
                "Also write a pattern over the free clusters and read it back, to find how "
                "much the card really holds (asks first)");
  cmd->add_flag("--yes,-y", args->yes, "Answer the question of --capacity with Yes");
  cmd->callback([&ctx, args] {
    if (args->capacity) {
      RunCapacity(ctx, *args);
      // Nonzero after a declined question, a test that did not run or a card smaller than it
      // claims; no readiness report, JSON included, is printed then.
      if (ctx.exitCode != 0) return;
    }
    CardReadiness card = CheckCardReadiness(args->card);
    if (args->json)
      ctx.out << ReadinessJson(card, args->card) << "\n";
    else
      ctx.out << PrintableLines(ReadinessReport(card));
    if (!card.ready) ctx.Fail();
  });
}

}  // namespace tk6200::cli
