#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace tk6200::test {

// The texts of a recording's recorder block.
struct RecordingFields {
  std::string gpsTime = "12:34:56";
  std::string longitude = "E 008 41.000";
  std::string latitude = "N 47 22.000";
  std::string recorderName = "REC001";
  std::string date = "100315123456";
  std::string firmware = "TK6200   V1.05";
  uint32_t blockLength = 244;
  size_t sampleBytes = 16;
};

// The bytes of a recording: canonical 44-byte WAV header, recorder block, samples.
std::vector<uint8_t> RecordingBytes(const RecordingFields& fields = {});
// A plain WAV file whose samples are not a recorder block.
std::vector<uint8_t> PlainWavBytes();

// True when a shell tool can be run.
bool HaveTool(const std::string& tool);
// Makes a FAT image of the given kind ("32", "16") with mkfs.fat; false on failure.
bool MakeFatImage(const std::string& path, const std::string& fatBits, int kilobytes = 40000);

// Clicks a button the way a user does.
void Click(QWidget* button);

// The controls of a window (buttons, lists, edit fields) that a screen reader could not
// name: no accessible name of their own; each as its class and text.
QStringList UnnamedControls(const QWidget& window);

}  // namespace tk6200::test
