// The spectrogram of computed recordings, judged from the PNG that the real program writes:
// the brightest pixel of every column must lie in the row of the frequency played.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "ChartLayout.h"
#include "SyntheticWave.h"
#include "core/datafiles/RecordingFixture.h"
#include "spectrogram/NthSmallest.h"
#include "spectrogram/Spectrogram.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using cli::kChartLeft;
using cli::kChartTop;
using test::MakeWave;
using test::ShellQuote;
using test::TempDir;
using test::WaveSpec;
using test::WriteBytes;

// Outcome of one run of the program. The tests below expect 0 for success, 1 when a recording or
// its picture is refused, and 2 for a wrong command line.
struct CommandRun {
  int code;
  std::string out;  // standard output and standard error
};

// The real command, as a user runs it.
CommandRun Spectrogram(const std::string& args) {
  // The folder of the built program comes from the environment; without the variable the current
  // directory is used.
  const char* bin = std::getenv("TK6200_TEST_BIN");
  const std::string program = std::string(bin != nullptr ? bin : ".") + "/tk6200";
  std::string out;
  // The braces group the command so that 2>&1 sends its error messages into the same text as its
  // output. The arguments go to the shell as they are, so callers must pass paths through
  // ShellQuote.
  const int status =
      test::RunCommand("{ " + ShellQuote(program) + " spectrogram " + args + " 2>&1; }", &out);
  return {status, out};
}

// The plot area of a chart of width x height cells.
struct Plot {
  QImage image;
  int width;
  int height;
  // Takes cell coordinates, counted from the plot's top left corner, and adds the chart's margins.
  // The result runs from 0 (black) to 255 (white).
  int Brightness(int column, int row) const {
    return qGray(image.pixel(kChartLeft + column, kChartTop + row));
  }
  // Keeps the uppermost of equally bright rows, so a blank column gives 0, the row of the highest
  // frequency.
  int BrightestRow(int column) const {
    int best = 0;
    for (int row = 1; row < height; ++row)
      if (Brightness(column, row) > Brightness(column, best)) best = row;
    return best;
  }
};

// The checks are EXPECTs because gtest's ASSERT macros return without a value and don't compile in
// a function that returns a Plot.
Plot LoadPlot(const std::string& png, int width, int height) {
  QImage image(QString::fromStdString(png));
  EXPECT_FALSE(image.isNull()) << png;
  // The image must be exactly the cells plus the margins, or the offsets used in Brightness()
  // would point at the wrong pixels.
  EXPECT_EQ(image.width(), kChartLeft + width + cli::kChartRight);
  EXPECT_EQ(image.height(), kChartTop + height + cli::kChartBottom);
  return {image, width, height};
}

// The row that shows `hz` on a picture from 0 to maxHz.
double RowOf(double hz, double maxHz, int height) {
  // With 384 rows up to 192 kHz a row is 0.5 kHz: 40 kHz lies at row 304, 80 kHz at row 224.
  return (maxHz - hz) / maxHz * height;
}

// The same check over sample sizes, a second sample rate and a limited frequency range. Without
// limits the picture reaches up to half the sample rate, hence 125 kHz for the 250 kHz recording.
TEST(SpectrogramPicture, PureTonesAreBrightestInTheirRowInEveryColumn) {
  struct Case {
    const char* name;
    WaveSpec spec;
    double hz;
    const char* extra;  // options of the command
    double maxHz;       // of the picture
  } cases[] = {
      {"40 kHz", {}, 40000, "", 192000},
      {"80 kHz", {}, 80000, "", 192000},
      {"8-bit", {384000, 8, 1, 0.1}, 40000, "", 192000},
      {"24-bit", {384000, 24, 1, 0.1}, 80000, "", 192000},
      {"250 kHz rate", {250000, 16, 1, 0.1}, 40000, "", 125000},
      {"--fmin/--fmax", {}, 40000, "--fmin 20 --fmax 60", 60000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case: the command refuses to replace a picture unless --force is
    // given.
    TempDir dir;
    WriteBytes(dir.File("tone.wav"), MakeWave(c.spec, test::Tone(c.hz)));
    const CommandRun run =
        Spectrogram(ShellQuote(dir.File("tone.wav")) + " -o " + ShellQuote(dir.File("tone.png")) +
                    " --width 200 --height 300 " + c.extra);
    ASSERT_EQ(run.code, 0) << run.out;
    const Plot plot = LoadPlot(dir.File("tone.png"), 200, 300);
    // The one case with options starts at 20 kHz; a case with other options would need its own
    // lower limit here.
    const double minHz = std::string(c.extra).empty() ? 0 : 20000;
    // RowOf() assumes a picture that starts at 0 Hz, so the lower limit is worked in here. Between
    // 20 and 60 kHz, 40 kHz lies at (60 - 40) / (60 - 20) * 300 = row 150.
    const double expected = (c.maxHz - c.hz) / (c.maxHz - minHz) * 300;
    for (int column = 0; column < plot.width; ++column)
      ASSERT_NEAR(plot.BrightestRow(column), expected, 2.0) << "column " << column;
  }
}

TEST(SpectrogramPicture, TwoTonesGiveTwoBrightBandsAndNothingBetween) {
  TempDir dir;
  auto both = [](unsigned, double t) {
    // Two amplitudes of 0.4 add up to 0.8 at most, so the sum stays below full scale and isn't
    // clipped, which would add tones of its own.
    return test::Tone(40000, 0.4)(0, t) + test::Tone(80000, 0.4)(0, t);
  };
  WriteBytes(dir.File("two.wav"), MakeWave({}, both));
  // Without -o the picture is written next to the recording under the same name, here two.png.
  ASSERT_EQ(Spectrogram(ShellQuote(dir.File("two.wav")) + " --width 100 --height 384").code, 0);
  const Plot plot = LoadPlot(dir.File("two.png"), 100, 384);
  const int row40 = static_cast<int>(RowOf(40000, 192000, 384));
  const int row80 = static_cast<int>(RowOf(80000, 192000, 384));
  for (int column = 0; column < plot.width; column += 7) {
    int peak40 = 0, peak80 = 0;
    // The brightest of five rows is taken, 1 kHz to either side, so a tone that falls between two
    // rows still counts.
    for (int d = -2; d <= 2; ++d) {
      peak40 = std::max(peak40, plot.Brightness(column, row40 + d));
      peak80 = std::max(peak80, plot.Brightness(column, row80 + d));
    }
    // Halfway between rows 304 and 224 is row 264, which is 60 kHz.
    const int between = plot.Brightness(column, (row40 + row80) / 2);
    EXPECT_GT(peak40, 200) << column;
    EXPECT_GT(peak80, 200) << column;
    EXPECT_LT(between, 100) << column;
  }
}

TEST(SpectrogramPicture, SweepRunsFromItsFirstToItsLastFrequency) {
  TempDir dir;
  const double seconds = 0.2;
  WriteBytes(dir.File("sweep.wav"),
             MakeWave({384000, 16, 1, seconds}, test::Sweep(100000, 20000, seconds)));
  ASSERT_EQ(Spectrogram(ShellQuote(dir.File("sweep.wav")) + " --width 160 --height 384").code, 0);
  const Plot plot = LoadPlot(dir.File("sweep.png"), 160, 384);
  // The loop leaves out two columns at either end; the check after it compares the outermost ones
  // with each other.
  for (int column = 2; column < plot.width - 2; ++column) {
    // The place of the column's centre within the recording, from 0 to 1. Column 79 gives 79.5 /
    // 160 = 0.497, so 60.25 kHz and row 263.5.
    const double t = (column + 0.5) / plot.width;
    const double hz = 100000 + (20000 - 100000) * t;
    // A column spans 0.5 kHz of the sweep, a window 1.3 ms more; a row is 0.5 kHz.
    EXPECT_NEAR(plot.BrightestRow(column), RowOf(hz, 192000, 384), 4.0) << column;
  }
  // The sweep falls, and lower frequencies have higher row numbers.
  EXPECT_LT(plot.BrightestRow(0), plot.BrightestRow(plot.width - 1));
}

TEST(SpectrogramPicture, SilenceIsOneUniformColour) {
  TempDir dir;
  // All samples are zero, so loudest and quietest cell are the same and the scale has no range to
  // spread colours over.
  WriteBytes(dir.File("quiet.wav"), MakeWave({}, [](unsigned, double) { return 0.0; }));
  ASSERT_EQ(Spectrogram(ShellQuote(dir.File("quiet.wav")) + " --width 64 --height 64").code, 0);
  const Plot plot = LoadPlot(dir.File("quiet.png"), 64, 64);
  // Any cell would do as the reference; the test doesn't fix which colour silence gets.
  const QRgb first = plot.image.pixel(kChartLeft, kChartTop);
  for (int row = 0; row < 64; ++row)
    for (int column = 0; column < 64; ++column)
      ASSERT_EQ(plot.image.pixel(kChartLeft + column, kChartTop + row), first)
          << column << "," << row;
}

TEST(SpectrogramPicture, RecordingCutShortShowsWhatIsThereAndSaysSo) {
  TempDir dir;
  auto bytes = MakeWave({384000, 16, 1, 0.1}, test::Tone(40000));
  // The whole file is 44 + 76800 = 76844 bytes. Half of it is 38422, which leaves 38378 bytes of
  // samples behind the header, while the header still promises 76800.
  bytes.resize(bytes.size() / 2);  // the card was pulled halfway
  WriteBytes(dir.File("cut.wav"), bytes);
  const CommandRun run = Spectrogram(ShellQuote(dir.File("cut.wav")) + " --width 100 --height 192");
  // A recording cut short is still drawn and counts as a success; only the message tells of it.
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("is cut short: it holds 38378 of the 76800 bytes of samples"),
            std::string::npos)
      << run.out;
  // The picture is of the half there is: the tone in every column, nothing blank.
  const Plot plot = LoadPlot(dir.File("cut.png"), 100, 192);
  // The right-hand columns matter most: if the picture covered the length the header promises,
  // they would be blank and give row 0 instead of 152.
  for (int column = 0; column < plot.width; ++column)
    ASSERT_NEAR(plot.BrightestRow(column), RowOf(40000, 192000, 192), 1.0) << column;
}

TEST(SpectrogramPicture, StereoShowsTheChannelAskedFor) {
  TempDir dir;
  auto stereo = [](unsigned channel, double t) {
    // Signals count channels from 0, the --channel option from 1. Tone is called with channel 0
    // for both, since the frequency alone tells them apart.
    return test::Tone(channel == 0 ? 30000 : 90000)(0, t);
  };
  WriteBytes(dir.File("st.wav"), MakeWave({384000, 16, 2, 0.05}, stereo));
  // No option must give the same picture as --channel 1. The tones belong at rows 162 and 102, far
  // enough apart to show a wrong channel or a mix.
  for (auto [option, hz] :
       {std::pair{"", 30000.0}, {"--channel 1", 30000.0}, {"--channel 2", 90000.0}}) {
    SCOPED_TRACE(option);
    // All three runs write st.png, so --force is needed from the second one on.
    ASSERT_EQ(
        Spectrogram(ShellQuote(dir.File("st.wav")) + " --force --width 50 --height 192 " + option)
            .code,
        0);
    const Plot plot = LoadPlot(dir.File("st.png"), 50, 192);
    EXPECT_NEAR(plot.BrightestRow(25), RowOf(hz, 192000, 192), 1.0);
  }
  const CommandRun third = Spectrogram(ShellQuote(dir.File("st.wav")) + " --force --channel 3");
  EXPECT_EQ(third.code, 1);
  // A picture that already exists also ends with code 1, so the message is what proves the right
  // refusal.
  EXPECT_NE(third.out.find("has 2 channel(s): channel 3 does not exist!"), std::string::npos)
      << third.out;
}

TEST(SpectrogramPicture, RecorderBlockIsNotTakenForSamples) {
  // A TK6200 recording: the block of texts at the data chunk's start would be a loud click
  // across every frequency in the first column.
  TempDir dir;
  // The tone has a hundredth of full scale, so a click from the block's bytes would easily
  // outshine it in the first column.
  auto wave = MakeWave({384000, 16, 1, 0.05}, test::Tone(60000, 0.01));
  auto block = test::MakeBlock({});
  wave.insert(wave.begin() + 44, block.begin(), block.end());
  // Both sizes must include the block. Were the data size left as it was, the last 244 bytes of
  // samples would fall outside the chunk.
  test::PutLe32(wave, 4, test::GetLe32(wave, 4) + 244);
  test::PutLe32(wave, 40, test::GetLe32(wave, 40) + 244);
  WriteBytes(dir.File("REC.WAV"), wave);
  const CommandRun run = Spectrogram(ShellQuote(dir.File("REC.WAV")) + " --width 50 --height 192");
  ASSERT_EQ(run.code, 0) << run.out;
  // The block's length must not upset the comparison of the promised bytes with those present.
  EXPECT_EQ(run.out.find("cut short"), std::string::npos) << run.out;
  const Plot plot = LoadPlot(dir.File("REC.png"), 50, 192);
  EXPECT_NEAR(plot.BrightestRow(0), RowOf(60000, 192000, 192), 1.0);
  EXPECT_LT(plot.Brightness(0, 20), 100);  // 172 kHz: nothing there
}

TEST(SpectrogramPicture, ChartFramesTheCellsAndLabelsBothAxesAndTheTitle) {
  TempDir dir;
  WriteBytes(dir.File("tone.wav"), MakeWave({384000, 16, 1, 0.1}, test::Tone(40000)));
  ASSERT_EQ(Spectrogram(ShellQuote(dir.File("tone.wav")) + " --width 200 --height 192").code, 0);
  const Plot plot = LoadPlot(dir.File("tone.png"), 200, 192);
  const QImage& image = plot.image;
  // Frame, marks and texts are dark on a light margin; 128 is the middle of the grey scale.
  auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  // Dark pixels in a rectangle of the margins, and how far they spread.
  struct Ink {
    // The limits start the wrong way round so that the first dark pixel sets all four. With no ink
    // they stay so, and only count is meaningful.
    int count = 0, left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  };
  // The rectangle includes x0 and y0 but not x1 and y1, and must lie within the image.
  auto inkIn = [&](int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (dark(x, y)) {
          ++ink.count;
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  };
  // The first column right of the cells and the first row below them, where the frame's lines run.
  const int right = kChartLeft + 200, bottom = kChartTop + 192;
  // The frame, one pixel outside the cells all round.
  for (int x = kChartLeft - 1; x <= right; ++x) {
    ASSERT_TRUE(dark(x, kChartTop - 1)) << x;
    ASSERT_TRUE(dark(x, bottom)) << x;
  }
  for (int y = kChartTop - 1; y <= bottom; ++y) {
    ASSERT_TRUE(dark(kChartLeft - 1, y)) << y;
    ASSERT_TRUE(dark(right, y)) << y;
  }
  // 0 ms: a mark below the first column; 0 kHz: a mark left of the last row.
  for (int y = bottom; y <= bottom + 4; ++y) EXPECT_TRUE(dark(kChartLeft, y)) << y;
  // The mark for 0 kHz sits at the lowest row of cells, one above the frame's line.
  for (int x = kChartLeft - 5; x < kChartLeft; ++x) EXPECT_TRUE(dark(x, bottom - 1)) << x;
  // The texts: numbers under the marks and "Time (ms)" below them, the numbers of the
  // frequency axis left of its marks, "Frequency (kHz)" upright beside them, the title above.
  const Ink timeNumbers = inkIn(kChartLeft - 40, bottom + 5, right + 24, bottom + 19);
  const Ink timeName = inkIn(kChartLeft, bottom + 22, right, bottom + 38);
  const Ink frequencyNumbers = inkIn(0, kChartTop - 7, kChartLeft - 22, bottom + 7);
  const Ink frequencyName = inkIn(0, kChartTop, 21, bottom);
  const Ink title = inkIn(kChartLeft, 0, right, kChartTop - 2);
  EXPECT_GT(timeNumbers.count, 50);
  EXPECT_GT(timeName.count, 30);
  EXPECT_NEAR((timeName.left + timeName.right) / 2.0, kChartLeft + 100, 3);  // centred
  EXPECT_GT(frequencyNumbers.count, 50);
  // The box searched ends before kChartLeft - 22, so ink can reach kChartLeft - 23 at most. The
  // next check allows two pixels less, as a digit may not fill its cell.
  EXPECT_LE(frequencyNumbers.right, kChartLeft - 23);  // set flush right in their boxes
  EXPECT_GE(frequencyNumbers.right, kChartLeft - 25);
  EXPECT_GT(frequencyName.count, 40);
  // Text that runs upright is much taller than wide; level text would fail this.
  EXPECT_GT(frequencyName.bottom - frequencyName.top,
            3 * (frequencyName.right - frequencyName.left));
  EXPECT_GT(title.count, 40);
  EXPECT_EQ(title.left, kChartLeft);  // "tone.wav" starts at the cells' left edge
  // Nothing else in the margins.
  EXPECT_EQ(inkIn(right + 1, 0, image.width(), bottom + 5).count, 0);
  EXPECT_EQ(inkIn(0, bottom + 39, image.width(), image.height()).count, 0);
}

TEST(SpectrogramCommand, RefusalsNameTheFileAndWriteNothing) {
  TempDir dir;
  WriteBytes(dir.File("text.wav"), std::vector<uint8_t>(100, 'x'));
  WriteBytes(dir.File("tone.wav"), MakeWave({}, test::Tone(40000)));
  // An existing picture with known content, to show below that a refused run leaves it alone.
  WriteBytes(dir.File("tone.png"), {'o', 'l', 'd'});
  struct Case {
    std::string args;
    int code;
    std::string message;
  } cases[] = {
      {ShellQuote(dir.File("text.wav")), 1, "is not a WAV recording this program can read!"},
      {ShellQuote(dir.File("missing.wav")), 1, "Unable to read file"},
      {ShellQuote(dir.File("tone.wav")), 1, "already exists! Use --force to replace it."},
      {ShellQuote(dir.File("tone.wav")) + " --fmin 200", 1, "is empty"},
      {ShellQuote(dir.File("tone.wav")) + " --width 5", 2, "--width"},
      {ShellQuote(dir.File("tone.wav")) + " " + ShellQuote(dir.File("text.wav")) + " -o x.png", 2,
       "need --to FOLDER"},
  };
  // The cases share one folder, and tone.png stays there throughout. The empty frequency range
  // must still be reported as such: --fmin 200 lies above the recording's top of 192 kHz.
  for (const auto& c : cases) {
    const CommandRun run = Spectrogram(c.args);
    EXPECT_EQ(run.code, c.code) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
  }
  EXPECT_EQ(test::ReadText(dir.File("tone.png")), "old");
  // A non-zero code from "test -e" means that no picture was made for the unreadable recording.
  EXPECT_NE(test::RunCommand("test -e " + ShellQuote(dir.File("text.png"))), 0);
}

TEST(SpectrogramCommand, ToFolderWritesOnePicturePerRecording) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "out");
  // One extension is in capitals: it too must be replaced by .png, not kept in front of it.
  for (const char* name : {"a.wav", "b.WAV"})
    WriteBytes(dir.File(name), MakeWave({}, test::Tone(40000)));
  const CommandRun run =
      Spectrogram(ShellQuote(dir.File("a.wav")) + " " + ShellQuote(dir.File("b.WAV")) + " --to " +
                  ShellQuote(dir.File("out")));
  ASSERT_EQ(run.code, 0) << run.out;
  for (const char* name : {"out/a.png", "out/b.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(dir.File(name))).isNull()) << name;
}

// The core on its own: window choice and the reduction of a long recording.
TEST(SpectrogramAnalysis, WindowIsAboutOneMillisecond) {
  // One millisecond is 384 samples here and the window is the next power of two, 512. At 8 kHz it
  // would be 8 samples, but the window doesn't go below 64.
  EXPECT_EQ(SpectrogramWindowSize(384000), 512);
  EXPECT_EQ(SpectrogramWindowSize(250000), 256);
  EXPECT_EQ(SpectrogramWindowSize(500000), 512);
  EXPECT_EQ(SpectrogramWindowSize(44100), 64);
  EXPECT_EQ(SpectrogramWindowSize(8000), 64);
}

TEST(SpectrogramAnalysis, NthSmallestAgreesWithNthElement) {
  const float denormal = std::numeric_limits<float>::denorm_min();
  // The lists hold repeated values, both zeros, denormals and neighbours that differ only in the
  // last bit, such as 1.0 and 1.0000001. A selection that rounds or groups values would return the
  // wrong one of them.
  const std::vector<std::vector<float>> cases = {
      {5.0f},
      {3.0f, -1.0f, 2.0f, -7.5f, 0.0f, 12.25f},
      {-200.0f, -200.0f, -200.0f, -3.0f, -200.0f, -40.0f},  // silence and a little
      {7.0f, 7.0f, 7.0f, 7.0f},
      {0.0f, -0.0f, denormal, -denormal, 1e-30f, -1e-30f},
      {1e30f, -1e30f, 1.0000001f, 1.0f, 0.99999994f, -1.0f, -1.0000001f},
      {-200.0f, -150.5f, -96.3f, -96.30001f, -12.0f, 0.0f, 3.5f, -96.3f},
  };
  for (const auto& values : cases)
    for (std::size_t n = 0; n < values.size(); ++n) {
      // A fresh copy for every n, because nth_element reorders what it works on. EXPECT_EQ takes
      // 0.0 and -0.0 as equal, so either zero may be returned.
      std::vector<float> sorted = values;
      std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(n), sorted.end());
      EXPECT_EQ(NthSmallest(values, n), sorted[n]) << "n " << n << " of " << values.size();
    }
}

TEST(SpectrogramAnalysis, LongRecordingAnalysedInTwoHalvesLeavesNoColumnOut) {
  // 1.5 s at 384 kHz: about 2250 frames, enough for two threads, which meet mid-picture.
  const double seconds = 1.5;
  const auto wave = MakeWave({384000, 16, 1, seconds}, test::Sweep(100000, 20000, seconds));
  MemoryByteSource source(wave.data(), wave.size());
  // With an odd width the middle of the picture falls inside a column, with an even one between
  // two. At 640 columns only about 3.5 frames go to each, so a lost frame weighs more.
  for (int width : {99, 100, 640}) {
    SCOPED_TRACE(width);
    SpectrogramResult result = ComputeSpectrogram(source, "sweep", {.width = width, .height = 192});
    ASSERT_TRUE(result.ok) << result.message;
    const auto& picture = result.picture;
    for (int column = 1; column < width - 1; ++column) {
      int best = 0;
      for (int row = 0; row < picture.height; ++row)
        if (picture.Level(column, row) > picture.Level(column, best)) best = row;
      const double hz = 100000 + (20000 - 100000) * (column + 0.5) / width;
      // A row is 1 kHz here. A column left out would have no peak at the sweep's frequency and
      // fail.
      ASSERT_NEAR(best, RowOf(hz, 192000, 192), 2.0) << column;
      // The right row alone could come from a faint remainder; the level shows that the column got
      // the tone at nearly its full strength.
      ASSERT_GT(picture.Level(column, best), -20.0f) << column;
    }
  }
}

TEST(SpectrogramAnalysis, ZoomedSpanShowsOnlyItsPart) {
  // A tone that changes from 30 to 90 kHz at 50 ms: a picture of 60 to 100 ms sees only 90.
  auto step = [](unsigned, double t) { return test::Tone(t < 0.05 ? 30000 : 90000)(0, t); };
  // The change at 50 ms lies 10 ms before the span drawn, far more than the window of about 1.3 ms
  // reaches.
  const auto wave = MakeWave({384000, 16, 1, 0.1}, step);
  MemoryByteSource source(wave.data(), wave.size());
  SpectrogramResult result = ComputeSpectrogram(
      source, "step", {.width = 40, .height = 192, .startSeconds = 0.06, .endSeconds = 0.1});
  ASSERT_TRUE(result.ok) << result.message;
  const auto& picture = result.picture;
  // The start may shift slightly from the one asked for: 10 microseconds are just under 4 samples
  // at 384 kHz.
  EXPECT_NEAR(picture.startSeconds, 0.06, 1e-5);
  for (int column = 0; column < picture.width; ++column) {
    int best = 0;
    for (int row = 0; row < picture.height; ++row)
      if (picture.Level(column, row) > picture.Level(column, best)) best = row;
    // 90 kHz belongs at row 102. Samples from before the span would bring in the 30 kHz tone at
    // row 162.
    EXPECT_NEAR(best, RowOf(90000, 192000, 192), 1.0) << column;
  }
}

}  // namespace
}  // namespace tk6200
