#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>

#include "spectrogram/Spectrogram.h"

namespace tk6200::gui {

// The spectrogram of one recording with time (ms) and frequency (kHz) axes. The analysis
// runs on a worker thread and its pictures are kept by file, size and view, so showing a
// recording never holds up the window. The mouse wheel zooms in time, with Shift (or
// Ctrl) in frequency, around the cursor; a double click shows the whole recording again.
// The cursor's time and frequency show in the corner.
class SpectrogramView : public QWidget {
  Q_OBJECT

 public:
  explicit SpectrogramView(QWidget* parent = nullptr);
  ~SpectrogramView() override;

  // Shows a recording from its start to its end over all its frequencies; "" clears.
  void SetRecording(const std::string& path);
  const std::string& Recording() const { return path_; }
  // Whether the picture of the current view is shown (not still being computed).
  bool HasPicture() const { return shown_ != nullptr; }
  const Spectrogram* Picture() const { return shown_.get(); }
  // The text of the corner: "12.5 ms  45.0 kHz" under the cursor, or a message.
  QString CornerText() const { return cornerText_; }
  // The part of the recording in view.
  double StartSeconds() const { return startSeconds_; }
  double EndSeconds() const { return endSeconds_; }
  double MinHz() const { return minHz_; }
  double MaxHz() const { return maxHz_; }
  // Zooms by `factor` (below 1: in) around the point at `position`: in time, or in
  // frequency when `frequency` is true.
  void Zoom(double factor, QPointF position, bool frequency);
  // The rectangle the cells are drawn into.
  QRect PlotRect() const;

 signals:
  // A picture (or the message that there is none) is on the screen.
  void PictureShown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Job;
  void Request();
  void OnFinished();
  void ShowResult(std::shared_ptr<const SpectrogramResult> result);

  std::string path_;
  double startSeconds_ = 0, endSeconds_ = 0, minHz_ = 0, maxHz_ = 0;
  std::shared_ptr<const Spectrogram> shown_;
  QImage image_;
  QString message_;
  QString cornerText_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  QFutureWatcher<std::shared_ptr<const SpectrogramResult>> watcher_;
  std::string pendingKey_;
  bool again_ = false;  // the view changed while a picture was being computed
  QTimer resizeTimer_;
};

}  // namespace tk6200::gui
