#pragma once

#include <QIODevice>
#include <memory>
#include <string>

#include "spectrogram/ByteSource.h"
#include "spectrogram/WaveLayout.h"

namespace tk6200::gui {

// The samples of a recording as an audio device takes them, to be played `factor` times
// slower: every channel, 8-bit unsigned and 16-bit samples byte for byte, 24-bit ones
// widened to 32 bits, at the sample rate divided by the factor. A recorder block or a
// truncated tail is never played.
class TimeExpandedSource : public QIODevice {
  Q_OBJECT

 public:
  explicit TimeExpandedSource(QObject* parent = nullptr);
  ~TimeExpandedSource() override;

  // Opens the recording for reading; false with the message in *message.
  bool OpenRecording(const std::string& path, unsigned factor, std::string* message);

  // The format to hand to the audio device.
  int SampleRate() const;
  int Channels() const { return layout_.channels; }
  int BitsPerSample() const;  // 8, 16 or 32
  const WaveLayout& Layout() const { return layout_; }

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::unique_ptr<FileByteSource> file_;
  WaveLayout layout_;
  unsigned factor_ = 1;
  uint64_t nextFrame_ = 0;
};

}  // namespace tk6200::gui
