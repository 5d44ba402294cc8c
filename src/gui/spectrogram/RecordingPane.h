#pragma once

#include <QWidget>
#include <string>

class QPushButton;
class QComboBox;
class QLabel;
class QAudioSink;

namespace tk6200::gui {

class SpectrogramView;
class TimeExpandedSource;

// The selected recording beside the file list: its spectrogram and, where the system has
// an audio output, playing it time-expanded.
class RecordingPane : public QWidget {
  Q_OBJECT

 public:
  explicit RecordingPane(QWidget* parent = nullptr);
  ~RecordingPane() override;

  void SetRecording(const std::string& path);
  SpectrogramView* View() const { return view_; }
  QPushButton* PlayButton() const { return play_; }
  QPushButton* StopButton() const { return stop_; }
  // The slowing-down factor chosen.
  unsigned Factor() const;
  // Whether the system has an audio output to play on.
  static bool HasAudioOutput();

 private:
  void Play();
  void Stop();
  void UpdateButtons();

  std::string path_;
  SpectrogramView* view_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* stop_ = nullptr;
  QComboBox* factor_ = nullptr;
  QLabel* note_ = nullptr;
  QAudioSink* sink_ = nullptr;
  TimeExpandedSource* source_ = nullptr;
};

}  // namespace tk6200::gui
