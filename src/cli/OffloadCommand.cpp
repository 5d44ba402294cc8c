// tk6200 offload: copies a card's files into an archive, verified and recorded.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "Cli.h"
#include "card/offload/ArchiveRegistry.h"
#include "card/offload/Offload.h"

namespace tk6200::cli {
namespace {

// Defines the offload subcommand: it opens a card as a source, runs the copy into an archive and
// reports the outcome. The callback passes a TerminalProgress to OffloadCard, which feeds it the
// state that it draws as one status line. The returned summary is then printed either as JSON or
// as one line per item with a closing total. Results go to ctx.out, while progress, failures and
// problems go to ctx.err, so that standard output can be piped. An error that stops the run is
// reported before any summary, and failed or damaged files mark the command as failed after it.
std::string MegabytesText(uint64_t bytes) {
  char text[32];
  // Megabytes are decimal: 2,500,000 bytes reads "2.5 MB". The largest 64-bit count needs 19
  // characters, so the buffer is wide enough.
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// One line that rewrites itself on a terminal: files, bytes, rate and time left.
class TerminalProgress {
 public:
  explicit TerminalProgress(CliContext& ctx)
      : ctx_(ctx),
        shown_(&ctx.err == &std::cerr && ::isatty(STDERR_FILENO)),
        start_(std::chrono::steady_clock::now()) {}

  // Returns true on every path, whether or not anything is drawn.
  bool operator()(const OffloadProgressInfo& info) {
    if (!shown_) return true;
    // An empty current name erases the status line, so that what is printed next starts on a clean
    // row.
    if (info.current.empty()) {
      ctx_.err << "\r\033[K";
      ctx_.err.flush();
      return true;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // The rate is the average since construction, not the momentary speed. During the first half
    // second it stays 0, which avoids dividing by almost nothing and leaves the time as "?".
    const double rate = seconds > 0.5 ? static_cast<double>(info.bytesDone) / seconds : 0.0;
    std::string left = "?";
    if (rate > 0) {
      // The min keeps the unsigned subtraction from wrapping if more bytes are done than the total
      // announced. With 300 MB left at 4 MB/s this gives 75 seconds, shown as "1:15"; minutes are
      // not split into hours, so 3700 seconds reads "61:40".
      const auto remaining = static_cast<long long>(
          static_cast<double>(info.bytesTotal - std::min(info.bytesDone, info.bytesTotal)) / rate);
      char text[32];
      std::snprintf(text, sizeof text, "%lld:%02lld", remaining / 60, remaining % 60);
      left = text;
    }
    char rateText[32];
    std::snprintf(rateText, sizeof rateText, "%.1f MB/s", rate / 1e6);
    // The carriage return and the erase sequence clear the previous text first, so a shorter line
    // leaves no remains of a longer one. No newline is written, hence the explicit flush.
    ctx_.err << "\r\033[K" << info.filesDone << "/" << info.filesTotal << " files, "
             << MegabytesText(info.bytesDone) << " of " << MegabytesText(info.bytesTotal) << ", "
             << rateText << ", " << left << " left  " << info.current;
    ctx_.err.flush();
    return true;
  }

 private:
  CliContext& ctx_;
  bool shown_;
  // Set when the object is built, so it should be constructed right before the copy starts.
  std::chrono::steady_clock::time_point start_;
};

// Successful and planned items go to ctx.out, failures and general problems to ctx.err.
void PrintItems(CliContext& ctx, const OffloadSummary& summary) {
  for (const OffloadItem& item : summary.items) {
    switch (item.result) {
      case OffloadResult::kCopied:
        // Recovery is tested before damage, so a recovered file that also has a damage text is
        // listed as recovered, without its byte counts.
        if (item.file.recovered)
          ctx.out << "Recovered " << item.file.path << " -> " << item.target << "\n";
        else if (!item.file.damage.empty())
          ctx.out << "Damaged " << item.file.path << " (" << item.file.damage << "): copied "
                  << item.file.readableBytes << " of " << item.file.size << " bytes -> "
                  << item.target << "\n";
        else
          ctx.out << "Copied " << item.file.path << " -> " << item.target << "\n";
        break;
      case OffloadResult::kAlreadyArchived:
        ctx.out << "Already in the archive: " << item.file.path << " = " << item.target << "\n";
        break;
      case OffloadResult::kWouldCopy:
        ctx.out << "Would copy " << item.file.path << " -> " << item.target
                << (item.file.damage.empty() ? "" : " (" + item.file.damage + ")") << "\n";
        break;
      case OffloadResult::kFailed:
        ctx.err << "Failed: " << item.message << "\n";
        break;
    }
  }
  for (const std::string& problem : summary.problems) ctx.err << problem << "\n";
}

}  // namespace

void AddOffloadCommand(CLI::App& app, CliContext& ctx) {
  struct Args {
    std::string card;
    OffloadOptions options;
    bool json = false;
    bool recover = false;
  };
  // Shared with the callback, since the options write into these fields during parsing, after this
  // function has returned.
  auto args = std::make_shared<Args>();
  auto* cmd = app.add_subcommand(
      "offload",
      "Copy every file of a card into an archive, ARCHIVE/<label or site>/<night>/, each "
      "verified by SHA-256 against the card before it gets its name; SHA256SUMS and "
      "offload.json in every folder; files already archived are not copied again. The card "
      "is only read");
  cmd->add_option("CARD", args->card,
                  "The card: a card image, a block device (e.g. /dev/sdb1), a drive (E: on "
                  "Windows), or a folder (a mounted card)")
      ->required();
  cmd->add_option("--to", args->options.archive, "The archive folder")->required();
  cmd->add_option("--site", args->options.site, "Folder name instead of the card's label");
  cmd->add_option("--name", args->options.nameTemplate,
                  "Name template, e.g. '{date:%Y%m%d_%H%M%S}_{name}': fields {date}, {name}, "
                  "{base}, {ext}, {site}, {label}, {serial} (default {name})");
  cmd->add_flag("--dry-run", args->options.dryRun, "Print what would be copied where");
  cmd->add_flag("--json", args->json, "Print the summary as JSON");
  cmd->add_flag("--recover", args->recover,
                "Also copy lost chains that begin like a recording into recovered/");
  cmd->callback([args, &ctx] {
    std::string error;
    // The source is opened before the progress object exists, so opening time does not lower the
    // displayed rate.
    std::unique_ptr<OffloadSource> source = OpenOffloadSource(args->card, args->recover, &error);
    if (!source) return ReportFailure(ctx, error);
    TerminalProgress progress(ctx);
    // std::ref hands over this very object rather than a copy of it.
    OffloadSummary summary = OffloadCard(*source, args->options, std::ref(progress));
    if (!summary.error.empty()) return ReportFailure(ctx, summary.error);
    // The archive is remembered only after a real run that left at least one of the card's files
    // in it, whether copied now or found there already. A dry run or a run in which every file
    // failed does not register it.
    if (!args->options.dryRun && summary.copied + summary.alreadyArchived > 0)
      RememberArchive(args->options.archive);
    // In JSON mode ctx.out carries nothing but the JSON, so a program can parse it; problems and
    // failures are still shown on ctx.err.
    if (args->json) {
      ctx.out << OffloadSummaryJson(summary, *source, args->options);
      for (const std::string& problem : summary.problems) ctx.err << problem << "\n";
      for (const OffloadItem& item : summary.items)
        if (item.result == OffloadResult::kFailed) ctx.err << "Failed: " << item.message << "\n";
    } else {
      PrintItems(ctx, summary);
      if (args->options.dryRun)
        ctx.out << "Would copy " << summary.items.size() << " files to " << args->options.archive
                << "\n";
      else
        ctx.out << "Offloaded " << summary.copied << " files ("
                << MegabytesText(summary.bytesCopied) << ") to " << args->options.archive << "; "
                << summary.alreadyArchived << " already in the archive, " << summary.damaged
                << " damaged, " << summary.recovered << " recovered, " << summary.failed
                << " failed\n";
    }
    // Damaged files count as a failure even though their readable part was copied, so a script
    // does not take the card for fully saved. The test applies to the JSON output and to dry runs
    // as well.
    if (summary.failed > 0 || summary.damaged > 0 || !summary.problems.empty()) ctx.Fail();
  });
}

}  // namespace tk6200::cli
