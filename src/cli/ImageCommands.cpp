// Commands for card images: mkimage.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "Cli.h"
#include "card/fat/VolumeLayout.h"
#include "card/operations/VolumeFormatService.h"
#include "platform/FileSystemCalls.h"

namespace tk6200::cli {
namespace {

// A byte count with an optional binary suffix: K, M, G, KiB, MiB, GiB (any letter case).
std::optional<uint64_t> ParseByteSize(const std::string& text) {
  // Only leading ASCII digits are taken, so a sign, a blank or a decimal point ends up in the
  // suffix and is refused there.
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // At least one and at most 15 digits keep std::stoull from throwing: 999,999,999,999,999 fits
  // easily in 64 bits.
  if (digits == 0 || digits > 15) return std::nullopt;
  uint64_t value = std::stoull(text.substr(0, digits));
  std::string suffix = text.substr(digits);
  for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  uint64_t unit = 1;
  if (suffix == "K" || suffix == "KIB")
    unit = uint64_t{1} << 10;
  else if (suffix == "M" || suffix == "MIB")
    unit = uint64_t{1} << 20;
  else if (suffix == "G" || suffix == "GIB")
    unit = uint64_t{1} << 30;
  else if (!suffix.empty())
    return std::nullopt;
  // Dividing the limit instead of multiplying the value avoids overflow. With "G" the quotient is
  // 2^50 / 2^30 = 1,048,576, so "1048576G" passes and "1048577G" is refused.
  if (value > (uint64_t{1} << 50) / unit) return std::nullopt;
  return value * unit;
}

// A new sparse file of the given size; replaces a regular file only when asked to.
std::string CreateSparseImage(const std::string& path, uint64_t size, bool force) {
  struct stat st {};
  if (LinkStatPath(path, &st) == 0) {
    if (!force) return path + " exists (use --force to replace it)";
    if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
  }
  // Without force, O_EXCL makes the open fail if the path has appeared since the check above. With
  // force, O_TRUNC first cuts the old file to nothing, so the bytes ftruncate then adds all read
  // as zero. O_NOFOLLOW refuses a symbolic link as the last path component.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (force ? O_TRUNC : O_EXCL);
  int fd = OpenPath(path, flags, 0644);
  if (fd < 0) return "Cannot create " + path + ": " + std::strerror(errno);
  // errno is saved at once because close may overwrite it; a close error counts only when sizing
  // succeeded.
  int rc = ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
  if (::close(fd) != 0 && rc == 0) rc = errno;
  if (rc != 0) {
    RemovePath(path);
    return "Cannot size " + path + ": " + std::strerror(rc);
  }
  return "";
}

void AddMkImage(CLI::App& app, CliContext& ctx) {
  struct Args {
    std::string image;
    std::string size;
    std::string label;
    uint32_t hiddenSectors = 0;
    bool force = false;
  };
  // The options bind to these fields and the callback runs during parsing, after this function has
  // returned, so the callback's copy of the pointer keeps them alive.
  auto args = std::make_shared<Args>();
  auto* cmd = app.add_subcommand(
      "mkimage",
      "Create a card image: a sparse file of the given size, formatted FAT32 like a card "
      "(cluster size chosen by volume size, label KORVANEL unless given)");
  cmd->add_option("IMAGE", args->image, "Image file to create")->required();
  cmd->add_option("--size", args->size, "Image size in bytes, or with K, M, G, KiB, MiB, GiB")
      ->required();
  cmd->add_option("--label", args->label, "Volume label, at most 11 characters");
  cmd->add_option("--hidden-sectors", args->hiddenSectors,
                  "Sectors before the volume on its card, recorded in the boot sector (default 0)");
  cmd->add_flag("--force", args->force, "Replace an existing image file");
  cmd->callback([args, &ctx] {
    auto fail = [&ctx](const std::string& message) {
      ctx.err << message << '\n';
      ctx.Fail();
    };
    auto size = ParseByteSize(args->size);
    if (!size) return fail("Invalid size: " + args->size);
    if (!args->label.empty() && !LabelField(args->label))
      return fail("Invalid volume label: " + args->label +
                  " (at most 11 printable ASCII characters, none of \"*+,./:;<=>?[\\]|)");
    // A partial last sector is ignored here, while the file still gets the full byte size.
    uint64_t sectors = *size / fat::kSectorBytes;
    // This must come before the cast below, which would otherwise drop the high bits and check a
    // much smaller volume.
    if (sectors > 0xFFFFFFFFull) return fail(FormatReturnText(kFormatTooLarge));
    if (!fat::ChooseFat32Layout(static_cast<uint32_t>(sectors)))
      return fail(FormatReturnText(kFormatTooSmall));
    // Creating the file comes after all argument checks, so a bad size or label leaves an existing
    // image untouched even with --force.
    if (std::string message = CreateSparseImage(args->image, *size, args->force); !message.empty())
      return fail(message);

    FormatRequest request;
    request.label = args->label;
    request.hiddenSectors = args->hiddenSectors;
    // This holds because CreateSparseImage has just made the file from nothing, with no data
    // written to it yet.
    request.volumeIsZeroed = true;
    FormatReport report = QuickFormatFat32(args->image, request);
    if (report.returnValue != kFormatSuccess) {
      RemovePath(args->image);
      return fail("Format of " + args->image + " failed: " + FormatReturnText(report.returnValue));
    }
    // The label and layout come from the report because the label argument may be empty and the
    // cluster size is not an argument at all.
    ctx.out << args->image << ": FAT32, " << *size << " bytes, cluster size "
            << report.layout.ClusterBytes() << " bytes, " << report.layout.clusterCount
            << " clusters, label " << report.label << '\n';
  });
}

}  // namespace

void AddImageCommands(CLI::App& app, CliContext& ctx) {
  AddMkImage(app, ctx);
}

}  // namespace tk6200::cli
