/*
 * Draws a whole chart into a QImage. DrawSpectrogramChart copies the coloured cells straight into
 * the image's memory, then paints the frame, both axes and the title around them with a QPainter.
 * AxisStep chooses the distance between marks, and NumberText derives the decimals of their labels
 * from that same step.
 */
#include "SpectrogramChart.h"

#include <QFont>
#include <QPainter>
#include <cmath>

#include "spectrogram/SpectrogramColors.h"

namespace tk6200::cli {
namespace {

QString NumberText(double value, double step) {
  // As many decimals as the step needs: 0.5 ms steps show one, 100 ms steps none.
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return QString::number(value, 'f', decimals);
}

}  // namespace

// Rounds span / marks up to 1, 2 or 5 times a power of ten. For a span of 500 and 8 marks, raw is
// 62.5 and power 10; 10, 20 and 50 are too small, so the step is 100.
double AxisStep(double span, int marks) {
  // The negated comparison also catches NaN. Returning 1 gives callers a positive step, which
  // their loops need to advance.
  if (!(span > 0) || marks < 1) return 1;
  const double raw = span / marks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0})
    if (raw <= factor * power) return factor * power;
  return 10 * power;
}

QImage DrawSpectrogramChart(const Spectrogram& picture, const QString& title) {
  const int width = picture.width, height = picture.height;
  QImage image(kChartLeft + width + kChartRight, kChartTop + height + kChartBottom,
               QImage::Format_RGB32);
  image.fill(Qt::white);
  const std::vector<uint32_t> pixels = SpectrogramPixels(picture);
  for (int row = 0; row < height; ++row) {
    // Format_RGB32 stores four bytes per pixel, so the row can be addressed as uint32_t and
    // kChartLeft skips the margin in pixels, not bytes.
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(kChartTop + row)) + kChartLeft;
    std::copy_n(pixels.begin() + std::ptrdiff_t(row) * width, width, line);
  }

  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QRect plot(kChartLeft, kChartTop, width, height);
  // A one pixel pen draws the right and bottom edges one pixel beyond the QRect, so only the top
  // left corner has to move for the frame to lie just outside the cells.
  painter.drawRect(plot.adjusted(-1, -1, 0, 0));

  // Time marks in ms below the picture.
  const double startMs = picture.startSeconds * 1000, endMs = picture.endSeconds * 1000;
  const double timeStep = AxisStep(endMs - startMs, std::max(1, width / 90));
  for (double ms = std::ceil(startMs / timeStep) * timeStep; ms <= endMs + 1e-9; ms += timeStep) {
    const int x = kChartLeft +
                  static_cast<int>(std::lround((ms - startMs) / (endMs - startMs) * (width - 1)));
    painter.drawLine(x, kChartTop + height, x, kChartTop + height + 4);
    painter.drawText(QRect(x - 40, kChartTop + height + 5, 80, 14), Qt::AlignHCenter,
                     NumberText(ms, timeStep));
  }
  painter.drawText(QRect(kChartLeft, kChartTop + height + 22, width, 16), Qt::AlignHCenter,
                   QStringLiteral("Time (ms)"));

  // Frequency marks in kHz left of the picture.
  const double lowKhz = picture.minHz / 1000, highKhz = picture.maxHz / 1000;
  const double frequencyStep = AxisStep(highKhz - lowKhz, std::max(1, height / 50));
  for (double khz = std::ceil(lowKhz / frequencyStep) * frequencyStep; khz <= highKhz + 1e-9;
       khz += frequencyStep) {
    // For 0 to 100 kHz on 400 rows, 25 kHz lies at 0.75 * 399 = 299.25, so on row 299 of the
    // cells.
    const int y = kChartTop + static_cast<int>(
                                  std::lround((highKhz - khz) / (highKhz - lowKhz) * (height - 1)));
    painter.drawLine(kChartLeft - 5, y, kChartLeft - 1, y);
    painter.drawText(QRect(0, y - 7, kChartLeft - 22, 14), Qt::AlignRight | Qt::AlignVCenter,
                     NumberText(khz, frequencyStep));
  }
  painter.save();
  // Moves the origin to the middle of the axis before turning, so the box below can be centred on
  // it and the text reads from the bottom up. restore() undoes both for the title.
  painter.translate(12, kChartTop + height / 2);
  painter.rotate(-90);
  painter.drawText(QRect(-height / 2, -8, height, 16), Qt::AlignHCenter,
                   QStringLiteral("Frequency (kHz)"));
  painter.restore();

  QFont bold = font;
  bold.setPixelSize(13);
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(QRect(kChartLeft, 6, width, 20), Qt::AlignLeft | Qt::AlignVCenter, title);
  return image;
}

}  // namespace tk6200::cli
