/*
 * Builds sample recordings in memory, makes FAT images through the shell, clicks buttons and lists
 * controls without an accessible name, all for the window tests. Both byte builders start from
 * WavHeader, which needs the size of everything that follows it, so that size is settled first.
 * The two Put helpers write into a buffer that already has its full length.
 */
#include "GuiFixtures.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstring>

#include "support/TempDir.h"

namespace tk6200::test {
namespace {

// Lowest byte first: 244 is stored as F4 00 00 00. The four bytes from `at` must lie inside the
// buffer.
void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Writes no terminating zero; the zero-filled buffer supplies the padding. A text must fit its
// field: gpsTime at 68 has 32 bytes before longitude begins at 100.
void PutText(std::vector<uint8_t>& bytes, size_t at, const std::string& text) {
  std::memcpy(bytes.data() + at, text.data(), text.size());
}

std::vector<uint8_t> WavHeader(uint32_t dataSize) {
  std::vector<uint8_t> header(44, 0);
  PutText(header, 0, "RIFF");
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36: 400 bytes
  // of data give 436.
  PutLe32(header, 4, 36 + dataSize);
  PutText(header, 8, "WAVE");
  PutText(header, 12, "fmt ");
  PutLe32(header, 16, 16);
  // The 16-bit fields are set by their low byte alone; the high byte is already zero.
  header[20] = 1;  // PCM
  header[22] = 1;  // mono
  PutLe32(header, 24, 384000);
  // Bytes per second: 384000 samples of 2 bytes on one channel.
  PutLe32(header, 28, 768000);
  header[32] = 2;
  header[34] = 16;
  PutText(header, 36, "data");
  PutLe32(header, 40, dataSize);
  return header;
}

}  // namespace

std::vector<uint8_t> RecordingBytes(const RecordingFields& fields) {
  std::vector<uint8_t> block(244, 0);
  PutLe32(block, 0, fields.blockLength);
  PutText(block, 68, fields.gpsTime);
  PutText(block, 100, fields.longitude);
  PutText(block, 132, fields.latitude);
  PutText(block, 164, fields.recorderName);
  PutText(block, 180, fields.date);
  PutText(block, 196, fields.firmware);
  // The recorder block counts as part of the WAV data: with the default fields the size is 244 +
  // 16 = 260.
  std::vector<uint8_t> bytes = WavHeader(static_cast<uint32_t>(block.size() + fields.sampleBytes));
  bytes.insert(bytes.end(), block.begin(), block.end());
  // The cast keeps the low byte, so the pattern wraps: sample byte 37 is 259, stored as 3.
  for (size_t i = 0; i < fields.sampleBytes; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
  return bytes;
}

std::vector<uint8_t> PlainWavBytes() {
  std::vector<uint8_t> bytes = WavHeader(400);
  // Samples whose first four bytes read as a length far outside a recorder block's.
  for (int i = 0; i < 400; ++i) bytes.push_back(static_cast<uint8_t>(0x80 + i % 64));
  return bytes;
}

bool HaveTool(const std::string& tool) {
  return RunCommand("command -v " + ShellQuote(tool) + " >/dev/null") == 0;
}

bool MakeFatImage(const std::string& path, const std::string& fatBits, int kilobytes) {
  // The option -C creates the image file, with its size in blocks of 1024 bytes. fatBits goes in
  // unquoted and must be a bare number.
  return RunCommand("mkfs.fat -F " + fatBits + " -C " + ShellQuote(path) + " " +
                    std::to_string(kilobytes) + " >/dev/null") == 0;
}

void Click(QWidget* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

QStringList UnnamedControls(const QWidget& window) {
  // A drop-down list's own parts (its popup list) are named by the list.
  auto insideDropDown = [&window](const QWidget* widget) {
    // Climbs from the parent, so the drop-down list itself is still reported when it has no name.
    for (const QWidget* at = widget->parentWidget(); at != nullptr && at != &window;
         at = at->parentWidget())
      if (qobject_cast<const QComboBox*>(at) != nullptr) return true;
    return false;
  };
  QStringList unnamed;
  for (QWidget* child : window.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(child) != nullptr ||
                         qobject_cast<QComboBox*>(child) != nullptr ||
                         qobject_cast<QLineEdit*>(child) != nullptr ||
                         qobject_cast<QAbstractItemView*>(child) != nullptr;
    // A name made only of spaces counts as missing.
    if (!control || insideDropDown(child) || !child->accessibleName().trimmed().isEmpty())
      continue;
    // A control without a text property adds an empty string here.
    unnamed << QString::fromUtf8(child->metaObject()->className()) + QLatin1Char(' ') +
                   child->property("text").toString();
  }
  return unnamed;
}

}  // namespace tk6200::test
