/*
 * Parses the command's options and writes one PNG per recording. For each file
 * RunSpectrogramProgram settles the target path, and WritePicture computes the spectrogram, lays
 * out and encodes the chart and writes it atomically. Failures travel back as message texts, where
 * empty means success. One ChartFont, loaded before the loop, serves all the pictures.
 */
#include "SpectrogramProgram.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <ostream>

#include "ChartFont.h"
#include "ChartLayout.h"
#include "ChartPng.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/Guano.h"
#include "datafiles/PathText.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileSystemCalls.h"
#include "spectrogram/Spectrogram.h"

namespace tk6200::cli {
namespace {

// Values in the user's units: frequencies in kHz and channels from 1. WritePicture converts them
// to the Hz and the channels from 0 that the request takes.
struct Options {
  std::vector<std::string> files;
  std::string output;
  std::string folder;
  int width = 800;
  int height = 400;
  double minKhz = 0;
  double maxKhz = 0;
  int channel = 1;
  bool force = false;
};

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// NAME.WAV -> NAME.png, in `folder` when given, else beside the recording.
std::string PngPathFor(const std::string& recording, const std::string& folder) {
  std::string name = BaseName(recording);
  const auto dot = name.find_last_of('.');
  // Just the last extension goes: a.b.wav becomes a.b.png. A dot in first place is part of the
  // name, so .wav becomes .wav.png.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  name += ".png";
  // What precedes the name is kept with its separator: rec/a.wav has 9 characters and a.wav 5,
  // which leaves rec/.
  if (folder.empty())
    return recording.substr(0, recording.size() - BaseName(recording).size()) + name;
  return folder + (kPathSeparators[0] == folder.back() ? "" : "/") + name;
}

// The file's name and, where the recording tells it, its date.
std::string TitleOf(const std::string& path) {
  std::string title = BaseName(path);
  std::string date = ReadDataFileHeader(path).recordingDateText;
  if (date.empty()) {
    // The GUANO fields are read only when the header gives no date; should Timestamp occur more
    // than once, the last one counts.
    if (auto guano = ReadGuanoFields(path))
      for (const auto& field : *guano)
        if (field.key == "Timestamp") date = field.value;
  }
  if (!date.empty()) title += "    " + date;
  return title;
}

// Writes one picture; the message of a failure, empty on success.
std::string WritePicture(const Options& options, const std::string& recording,
                         const std::string& target, ChartFont* font, std::ostream& err) {
  SpectrogramRequest request;
  request.width = options.width;
  request.height = options.height;
  request.minHz = options.minKhz * 1000;
  request.maxHz = options.maxKhz * 1000;
  request.channel = options.channel - 1;
  SpectrogramResult result = ComputeSpectrogramOfFile(recording, request);
  if (!result.ok) return result.message;
  // A message beside an ok result is a remark: it is shown, and the picture is still drawn.
  if (!result.message.empty()) err << result.message << '\n';
  // The PNG is complete in memory before the target is touched, so a failed encoding leaves an
  // existing picture as it was.
  const std::string png =
      DrawChartPng(result.picture, LayOutChart(result.picture, TitleOf(recording)), font);
  if (png.empty()) return "Unable to create file '" + target + "'!";
  const int written = WriteFileAtomically(
      target, png,
      options.force ? AtomicFileWriter::Existing::kReplace : AtomicFileWriter::Existing::kKeep);
  // Without --force an existing file is kept, and EEXIST gets a message of its own because the
  // user can resolve it.
  if (written == EEXIST) return "File '" + target + "' already exists! Use --force to replace it.";
  if (written != 0) return "Unable to create file '" + target + "'!";
  return {};
}

}  // namespace

// Returns 0 when every picture was written or help was shown, 1 when the folder is missing or a
// picture failed, and 2 for wrong usage.
int RunSpectrogramProgram(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Options options;
  CLI::App app(
      "Draw the spectrogram of recordings as PNG pictures: time in ms across, frequency in kHz "
      "up, the file's name and recording date above; loudness from dark to bright on a dB scale "
      "with an automatic floor",
      "tk6200 spectrogram");
  // Keeps a path that begins with a slash from being read as an option.
  app.allow_windows_style_options(false);
  app.add_option("FILE", options.files, "Recordings (WAV, 8, 16, 24 or 32 bits)")->required();
  auto* output = app.add_option("-o,--output", options.output, "The PNG file (one recording only)");
  app.add_option("--to", options.folder,
                 "Folder for the pictures, each under the recording's name with .png")
      ->excludes(output);
  app.add_option("--width", options.width, "Columns of the spectrogram (time), default 800")
      ->check(CLI::Range(16, kMaxSpectrogramWidth));
  app.add_option("--height", options.height, "Rows of the spectrogram (frequency), default 400")
      ->check(CLI::Range(16, kMaxSpectrogramHeight));
  app.add_option("--fmin", options.minKhz, "Lowest frequency shown, kHz (default 0)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--fmax", options.maxKhz,
                 "Highest frequency shown, kHz (default half the "
                 "sample rate)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--channel", options.channel, "Channel of a stereo recording, from 1 (default 1)")
      ->check(CLI::Range(1, 65535));
  app.add_flag("--force", options.force, "Replace an existing picture");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the help or the error and gives 0 for a help request; CLI11's various error
    // codes all become 2.
    return app.exit(e, out, err) == 0 ? 0 : 2;
  }
  // With -o every recording would get the same target.
  if (!options.output.empty() && options.files.size() > 1) {
    err << "Several recordings need --to FOLDER, not -o.\n";
    return 2;
  }
  // Checked before any recording is computed; the folder is not created.
  if (!options.folder.empty()) {
    struct stat st {};
    if (StatPath(options.folder, &st) != 0 || !S_ISDIR(st.st_mode)) {
      err << "Folder '" << options.folder << "' not found!\n";
      return 1;
    }
  }
  // A missing font is no failure: a null font goes to the drawing, which leaves the texts out, and
  // the status stays unchanged.
  ChartFont font;
  const bool fontLoaded = font.Load();
  if (!fontLoaded) err << font.Problem() << " The pictures have no texts.\n";
  int status = 0;
  for (const std::string& file : options.files) {
    const std::string target =
        options.output.empty() ? PngPathFor(file, options.folder) : options.output;
    const std::string message =
        WritePicture(options, file, target, fontLoaded ? &font : nullptr, err);
    // A failed recording does not stop the ones after it, but its status of 1 remains to the end.
    if (!message.empty()) {
      err << message << '\n';
      status = 1;
      continue;
    }
    // Paths of written pictures go to out and messages to err, so a script can read the paths
    // alone.
    out << target << '\n';
  }
  return status;
}

}  // namespace tk6200::cli
