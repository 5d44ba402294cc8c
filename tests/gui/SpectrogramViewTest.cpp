// The spectrogram in the desktop program: the File management pane and Info, the zoom and
// cursor, and the bytes that playing a recording slowed down hands to the audio device.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "GuiFixtures.h"
#include "core/datafiles/RecordingFixture.h"
#include "gui/datafiles/FileInfoDialog.h"
#include "gui/datafiles/FileManagementDialog.h"
#include "gui/spectrogram/RecordingPane.h"
#include "gui/spectrogram/SpectrogramView.h"
#include "gui/spectrogram/TimeExpandedSource.h"
#include "spectrogram/SyntheticWave.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace tk6200;
using namespace tk6200::gui;

namespace {

// A TK6200 recording (header, recorder block, samples) of the given signal.
std::vector<uint8_t> Recording(const test::WaveSpec& spec, const test::Signal& signal) {
  auto wave = test::MakeWave(spec, signal);
  auto block = test::MakeBlock({});
  // Inserting at offset 44, right behind the WAV header, puts the block inside the data chunk,
  // ahead of the first sample.
  wave.insert(wave.begin() + 44, block.begin(), block.end());
  // The RIFF size at offset 4 and the data size at offset 40 both grow by the block's 244 bytes;
  // otherwise the last 244 bytes of samples would lie outside the data chunk.
  test::PutLe32(wave, 4, test::GetLe32(wave, 4) + 244);
  test::PutLe32(wave, 40, test::GetLe32(wave, 40) + 244);
  return wave;
}

// Row 0 is the top of the picture, its highest frequency. The strict comparison keeps the upper
// row on a tie, so a uniform column gives 0.
int BrightestRow(const Spectrogram& picture, int column) {
  int best = 0;
  for (int row = 1; row < picture.height; ++row)
    if (picture.Level(column, row) > picture.Level(column, best)) best = row;
  return best;
}

}  // namespace

class SpectrogramViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the other slots, which rely on the two recordings it writes.
  void initTestCase();
  void paneShowsTheSelectedRecording();
  void wheelZoomsAndCursorTellsTimeAndFrequency();
  void infoShowsTheSpectrogramUnderTheFields();
  // Not a test itself: Qt Test calls it to get the rows for the slot of the same name without
  // "_data".
  void playedBytesAreTheSamples_data();
  void playedBytesAreTheSamples();

 private:
  // Shared by all slots. The listed recordings lie in "rec" and play.WAV outside it, so the list
  // keeps its two rows.
  test::TempDir dir_;
};

void SpectrogramViewTest::initTestCase() {
  std::filesystem::create_directory(dir_.Path() / "rec");
  test::WriteBytes(dir_.File("rec/A40.WAV"), Recording({}, test::Tone(40000)));
  test::WriteBytes(dir_.File("rec/B80.WAV"), Recording({}, test::Tone(80000)));
}

void SpectrogramViewTest::paneShowsTheSelectedRecording() {
  test::ScriptedInteraction ui;
  FileManagementDialog dialog(dir_.File("rec"), ui);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  RecordingPane* pane = dialog.Pane();
  QVERIFY(pane != nullptr);
  QVERIFY(pane->isVisible());
  // Beside the list, not over it.
  QVERIFY(pane->geometry().left() > dialog.List()->geometry().right());
  QCOMPARE(dialog.List()->model()->rowCount(), 2);

  // Row 1 is B80.WAV, row 0 A40.WAV. Ending on row 0 makes the later return to row 1 a real change
  // of selection.
  for (auto [row, hz] : {std::pair{1, 80000.0}, {0, 40000.0}}) {
    QSignalSpy shown(pane->View(), &SpectrogramView::PictureShown);
    // The selection returns at once; the picture follows from the worker.
    dialog.List()->setCurrentIndex(dialog.List()->model()->index(row, 0));
    // wait() sees only signals emitted after it starts, so a picture that came during the
    // selection is caught by the count instead.
    QVERIFY(shown.count() > 0 || shown.wait(5000));
    const Spectrogram* picture = pane->View()->Picture();
    QVERIFY(picture != nullptr);
    QCOMPARE(picture->width, pane->View()->PlotRect().width());
    // Row 0 stands for 192 kHz and the bottom edge for 0. With 240 rows, 80 kHz belongs at row 140
    // and 40 kHz at row 190.
    const double expected = (192000 - hz) / 192000 * picture->height;
    QVERIFY2(std::abs(BrightestRow(*picture, picture->width / 2) - expected) <= 1.5,
             qPrintable(QString::number(BrightestRow(*picture, picture->width / 2))));
  }
  // Back to a recording shown before: from the cache, at once.
  QSignalSpy shown(pane->View(), &SpectrogramView::PictureShown);
  dialog.List()->setCurrentIndex(dialog.List()->model()->index(1, 0));
  // No wait comes before this check, so the signal must have been emitted within
  // setCurrentIndex().
  QCOMPARE(shown.count(), 1);
}

void SpectrogramViewTest::wheelZoomsAndCursorTellsTimeAndFrequency() {
  SpectrogramView view;
  view.resize(400, 300);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  QSignalSpy shown(&view, &SpectrogramView::PictureShown);
  view.SetRecording(dir_.File("rec/A40.WAV"));
  QVERIFY(shown.count() > 0 || shown.wait(5000));
  QCOMPARE(view.EndSeconds(), 0.1);
  const QRect plot = view.PlotRect();

  // The wheel over the middle halves the time span around it; with Shift, the frequencies.
  QPointF middle = plot.center();
  // A wheel notch is 120 units, so this is three of them. Each is expected to leave 0.8 of the
  // span: 0.1 s * 0.8 * 0.8 * 0.8 = 0.0512 s, from about 24.4 to 75.6 ms.
  QWheelEvent timeWheel(middle, view.mapToGlobal(middle), {}, QPoint(0, 120 * 3), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &timeWheel);
  // The spy already holds the signal of the first picture, so its count proves nothing here; only
  // a new signal will do.
  QVERIFY(shown.wait(5000));
  const double span = view.EndSeconds() - view.StartSeconds();
  QVERIFY2(std::abs(span - 0.1 * 0.512) < 0.002, qPrintable(QString::number(span)));
  QVERIFY(view.StartSeconds() > 0.02 && view.EndSeconds() < 0.08);
  // One notch this time: 192 kHz * 0.8 leaves 153.6 kHz.
  QWheelEvent frequencyWheel(middle, view.mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton,
                             Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &frequencyWheel);
  QVERIFY(shown.wait(5000));
  QVERIFY2(std::abs((view.MaxHz() - view.MinHz()) - 192000 * 0.8) < 10,
           qPrintable(QString::number(view.MaxHz() - view.MinHz())));

  // The cursor at the plot's left edge and its top: the span's start, its top frequency.
  QTest::mouseMove(&view, plot.topLeft());
  // Built from the view's own limits, so the check doesn't depend on how exactly the zoom was
  // centred.
  const QString expected = QStringLiteral("%1 ms  %2 kHz")
                               .arg(view.StartSeconds() * 1000, 0, 'f', 1)
                               .arg(view.MaxHz() / 1000, 0, 'f', 1);
  QCOMPARE(view.CornerText(), expected);

  // A double click shows the whole recording again.
  QTest::mouseDClick(&view, Qt::LeftButton, {}, plot.center());
  // Three pictures were waited for above, so a count over 3 means another has already arrived.
  QVERIFY(shown.count() > 3 || shown.wait(5000));
  // QCOMPARE's tolerance for doubles is relative and shrinks to nothing at zero: the start must be
  // exactly 0.
  QCOMPARE(view.StartSeconds(), 0.0);
  QCOMPARE(view.MaxHz(), 192000.0);
}

void SpectrogramViewTest::infoShowsTheSpectrogramUnderTheFields() {
  test::ScriptedInteraction ui;
  FileInfoDialog dialog(dir_.File("rec/A40.WAV"), ui);
  QVERIFY(dialog.Loaded());
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  auto* view = dialog.findChild<SpectrogramView*>(QStringLiteral("spectrogram"));
  QVERIFY(view != nullptr);
  QCOMPARE(dialog.PictureView(), view);
  QVERIFY(view->geometry().top() > dialog.Field(ui::InfoField::kFirmware)->geometry().bottom());
  QVERIFY(view->geometry().bottom() < dialog.height());
  QSignalSpy shown(view, &SpectrogramView::PictureShown);
  // The picture may have been drawn while the window was being exposed, before the spy existed;
  // HasPicture() covers that case.
  QVERIFY(view->HasPicture() || shown.wait(5000));
  QCOMPARE(view->Recording(), dir_.File("rec/A40.WAV"));
}

void SpectrogramViewTest::playedBytesAreTheSamples_data() {
  // Names and types of the columns must match the QFETCH lines of the test.
  QTest::addColumn<int>("bits");
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("factor");
  QTest::newRow("16-bit mono x10") << 16 << 1 << 10;
  QTest::newRow("16-bit stereo x20") << 16 << 2 << 20;
  QTest::newRow("8-bit mono x10") << 8 << 1 << 10;
  QTest::newRow("24-bit stereo x10") << 24 << 2 << 10;
}

void SpectrogramViewTest::playedBytesAreTheSamples() {
  QFETCH(int, bits);
  QFETCH(int, channels);
  QFETCH(int, factor);
  const std::string path = dir_.File("play.WAV");
  // 0.01 s at 384 kHz is 3840 samples per channel. The second channel is a constant, unlike the
  // first, so swapped channels would show in the bytes.
  const auto bytes =
      Recording({384000, uint16_t(bits), uint16_t(channels), 0.01},
                [](unsigned c, double t) { return c == 0 ? std::sin(9e4 * t) : -0.3; });
  test::WriteBytes(path, bytes);
  TimeExpandedSource source;
  std::string message;
  QVERIFY2(source.OpenRecording(path, unsigned(factor), &message), message.c_str());
  // Slowing down changes the rate, not the samples: 384000 / 10 gives 38400 Hz.
  QCOMPARE(source.SampleRate(), 384000 / factor);
  QCOMPARE(source.Channels(), channels);
  // Read as an audio device reads: in pieces of odd sizes.
  QByteArray played;
  // 1001 bytes are 500 16-bit samples and one byte, or 250 32-bit samples and one byte, so reads
  // also stop and resume inside a sample.
  char piece[1001];
  for (qint64 n; (n = source.read(piece, sizeof piece)) > 0;) played.append(piece, n);
  // Header and recorder block are left out: neither may be played.
  const std::vector<uint8_t> samples(bytes.begin() + 44 + 244, bytes.end());
  if (bits != 24) {
    QCOMPARE(source.BitsPerSample(), bits);
    QVERIFY(std::equal(samples.begin(), samples.end(), played.begin(), played.end(),
                       [](uint8_t a, char b) { return a == uint8_t(b); }));
  } else {
    // 24-bit samples go out as the top three bytes of 32-bit ones.
    QCOMPARE(source.BitsPerSample(), 32);
    // A failed QCOMPARE leaves the function, so the loop below can't index past the end of the
    // played bytes.
    QCOMPARE(std::size_t(played.size()), samples.size() / 3 * 4);
    for (std::size_t i = 0; i < samples.size() / 3; ++i) {
      // Samples are little-endian: the bytes 01 02 03 must come out as 00 01 02 03, the same value
      // times 256.
      QCOMPARE(uint8_t(played[qsizetype(4 * i)]), uint8_t(0));
      for (int b = 0; b < 3; ++b)
        QCOMPARE(uint8_t(played[qsizetype(4 * i + 1 + b)]), samples[3 * i + b]);
    }
  }
}

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(SpectrogramViewTest)
#include "SpectrogramViewTest.moc"
