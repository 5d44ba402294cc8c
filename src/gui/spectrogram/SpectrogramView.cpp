/*
 * Computes the picture of the current view in the background and draws it with its axes. Each
 * change of recording, size or zoom ends in Request, which takes a cached picture or starts one
 * job on a worker thread. OnFinished then either shows the result or, if the view moved on
 * meanwhile, calls Request again. ShowResult copies the picture's real limits back into the view,
 * where the next zoom starts from. The view's members belong to the window's thread; the worker
 * shares only the cancel flag and the locked cache with it.
 */
#include "gui/spectrogram/SpectrogramView.h"

#include <sys/stat.h>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <list>
#include <mutex>
#include <utility>

#include "gui/controls/QtText.h"
#include "spectrogram/AxisStep.h"
#include "platform/FileSystemCalls.h"
#include "spectrogram/SpectrogramColors.h"

namespace tk6200::gui {
namespace {

// Margins in pixels around the plot: the left one holds the frequency labels, the bottom one the
// time labels and the axis title.
constexpr int kLeft = 40, kTop = 4, kRight = 6, kBottom = 30;
// The shortest span shown: a few frames of analysis, a few rows of frequency.
constexpr double kMinSeconds = 0.002;
constexpr double kMinHz = 1000;
constexpr std::size_t kCachedPictures = 24;

using ResultPointer = std::shared_ptr<const SpectrogramResult>;

// Pictures already computed, by file (path, size, time of change) and view; the most
// recently used first.
class PictureCache {
 public:
  // Moves a hit to the front, so that Add drops the entry unused for longest. The lock is needed
  // because views look up on their own thread while workers add.
  ResultPointer Find(const std::string& key) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first != key) continue;
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().second;
    }
    return nullptr;
  }
  void Add(const std::string& key, ResultPointer result) {
    std::lock_guard lock(mutex_);
    // Does not look for an equal key: if two views compute the same picture, Find meets the newer
    // entry first and the older one ages out.
    entries_.emplace_front(key, std::move(result));
    if (entries_.size() > kCachedPictures) entries_.pop_back();
  }

 private:
  std::mutex mutex_;
  std::list<std::pair<std::string, ResultPointer>> entries_;
};

PictureCache& Cache() {
  static PictureCache cache;
  return cache;
}

// Writes as many decimals as the step needs: a step of 0.5 gives 1, a step of 0.01 gives 2. The
// 1e-9 keeps a rounding error in the logarithm from turning that 2 into 3.
QString Number(double value, double step) {
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return QString::number(value, 'f', decimals);
}

}  // namespace

SpectrogramView::SpectrogramView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(160, 100);
  // Qt no longer clears the background with this attribute, so paintEvent must fill the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&watcher_, &QFutureWatcherBase::finished, this, [this] { OnFinished(); });
  resizeTimer_.setSingleShot(true);
  resizeTimer_.setInterval(120);
  connect(&resizeTimer_, &QTimer::timeout, this, [this] { Request(); });
}

SpectrogramView::~SpectrogramView() {
  // Without the cancel flag, the wait below would last for the rest of the analysis.
  if (cancel_) cancel_->store(true);
  watcher_.waitForFinished();
}

void SpectrogramView::SetRecording(const std::string& path) {
  path_ = path;
  // Zeros ask for the whole recording; ShowResult replaces them with the real limits of the
  // picture.
  startSeconds_ = endSeconds_ = minHz_ = maxHz_ = 0;
  shown_.reset();
  image_ = QImage();
  message_.clear();
  cornerText_.clear();
  Request();
}

QRect SpectrogramView::PlotRect() const {
  // At least 1 by 1, so code that divides by the plot's width or height never divides by zero. A
  // widget of 160 by 100 leaves a plot of 114 by 66.
  return QRect(kLeft, kTop, std::max(1, width() - kLeft - kRight),
               std::max(1, height() - kTop - kBottom));
}

void SpectrogramView::Request() {
  if (path_.empty()) {
    update();
    return;
  }
  SpectrogramRequest request;
  const QRect plot = PlotRect();
  // The picture can differ in size from the plot because of these limits; paintEvent scales it to
  // fit.
  request.width = std::clamp(plot.width(), 16, kMaxSpectrogramWidth);
  request.height = std::clamp(plot.height(), 16, kMaxSpectrogramHeight);
  request.startSeconds = startSeconds_;
  request.endSeconds = endSeconds_;
  request.minHz = minHz_;
  request.maxHz = maxHz_;
  struct stat st {};
  StatPath(path_, &st);
  // Size and time of change are in the key so that a rewritten file is computed anew.
  // std::to_string writes six decimals, so views less than a microsecond apart can share a
  // picture.
  const std::string key = path_ + '\n' + std::to_string(st.st_size) + '\n' +
                          std::to_string(st.st_mtime) + '\n' + std::to_string(request.width) + 'x' +
                          std::to_string(request.height) + '\n' + std::to_string(startSeconds_) +
                          '-' + std::to_string(endSeconds_) + '\n' + std::to_string(minHz_) + '-' +
                          std::to_string(maxHz_);
  if (ResultPointer cached = Cache().Find(key)) {
    // A job still running is for another view now; the flag makes OnFinished drop its result.
    if (cancel_) cancel_->store(true);
    ShowResult(cached);
    return;
  }
  if (watcher_.isRunning()) {
    // One picture at a time: the newest view is asked for when this one is done.
    if (key != pendingKey_) {
      // cancel_ is set whenever a job runs, as it is created before the job starts. A cancelled
      // job stays cancelled even if the view returns to its key; again_ then starts it afresh.
      cancel_->store(true);
      again_ = true;
    }
    return;
  }
  pendingKey_ = key;
  // A new flag for each job: resetting a shared one could revive a job that was told to stop.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  auto cancel = cancel_;
  const std::string path = path_;
  // Captures copies and not the view, whose members may change while the worker runs.
  watcher_.setFuture(QtConcurrent::run([path, request, cancel, key]() -> ResultPointer {
    auto result =
        std::make_shared<SpectrogramResult>(ComputeSpectrogramOfFile(path, request, cancel.get()));
    // The result of a cancelled job must not be found later as the picture of this view.
    if (!cancel->load()) Cache().Add(key, result);
    return result;
  }));
  update();
}

void SpectrogramView::OnFinished() {
  ResultPointer result = watcher_.result();
  const bool cancelled = cancel_ && cancel_->load();
  if (again_ || cancelled) {
    again_ = false;
    pendingKey_.clear();
    Request();
    return;
  }
  pendingKey_.clear();
  ShowResult(result);
}

void SpectrogramView::ShowResult(ResultPointer result) {
  message_ = controls::ToQString(result->message);
  if (!result->ok) {
    shown_.reset();
    image_ = QImage();
  } else {
    // Points at the picture inside the result while sharing ownership of the whole result, so
    // nothing is copied.
    shown_ = std::shared_ptr<const Spectrogram>(result, &result->picture);
    const Spectrogram& picture = *shown_;
    image_ = QImage(picture.width, picture.height, QImage::Format_RGB32);
    const std::vector<uint32_t> pixels = SpectrogramPixels(picture);
    for (int row = 0; row < picture.height; ++row)
      std::copy_n(pixels.begin() + std::ptrdiff_t(row) * picture.width, picture.width,
                  reinterpret_cast<uint32_t*>(image_.scanLine(row)));
    // The limits may be written here because a zoom during the computation sets again_, and
    // OnFinished then does not come this far.
    startSeconds_ = picture.startSeconds;
    endSeconds_ = picture.endSeconds;
    minHz_ = picture.minHz;
    maxHz_ = picture.maxHz;
  }
  update();
  emit PictureShown();
}

void SpectrogramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QRect plot = PlotRect();
  painter.fillRect(plot, Qt::black);
  painter.setPen(palette().windowText().color());
  if (path_.empty()) {
    painter.setPen(Qt::gray);
    painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, tr("Select a recording"));
    return;
  }
  if (!image_.isNull()) painter.drawImage(plot, image_);
  // drawRect reaches one pixel past the width and height, so moving only the top left corner puts
  // the frame just outside the picture.
  painter.drawRect(plot.adjusted(-1, -1, 0, 0));
  QFont small = font();
  small.setPointSizeF(font().pointSizeF() * 0.85);
  painter.setFont(small);
  if (shown_) {
    // The axes follow the picture on the screen, not the view asked for, so they stay right while
    // a zoomed picture is being computed.
    const Spectrogram& p = *shown_;
    const double startMs = p.startSeconds * 1000, endMs = p.endSeconds * 1000;
    const double timeStep = AxisStep(endMs - startMs, std::max(1, plot.width() / 70));
    // Starts at the first multiple of the step in view: from 12 ms with a step of 5 the first tick
    // is 15. The 1e-9 saves a last tick that repeated adding has pushed just past the end.
    for (double ms = std::ceil(startMs / timeStep) * timeStep; ms <= endMs + 1e-9; ms += timeStep) {
      const int x =
          plot.left() + int(std::lround((ms - startMs) / (endMs - startMs) * (plot.width() - 1)));
      painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + 4);
      painter.drawText(QRect(x - 30, plot.bottom() + 4, 60, 12), Qt::AlignHCenter,
                       Number(ms, timeStep));
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + 16, plot.width(), 13), Qt::AlignHCenter,
                     tr("Time (ms)"));
    const double lowKhz = p.minHz / 1000, highKhz = p.maxHz / 1000;
    const double step = AxisStep(highKhz - lowKhz, std::max(1, plot.height() / 30));
    for (double khz = std::ceil(lowKhz / step) * step; khz <= highKhz + 1e-9; khz += step) {
      // Frequency grows upwards: for 0 to 100 kHz on 201 rows, 25 kHz lies 150 rows below the top.
      const int y =
          plot.top() + int(std::lround((highKhz - khz) / (highKhz - lowKhz) * (plot.height() - 1)));
      painter.drawLine(plot.left() - 4, y, plot.left() - 1, y);
      painter.drawText(QRect(0, y - 6, plot.left() - 6, 12), Qt::AlignRight | Qt::AlignVCenter,
                       Number(khz, step));
    }
    painter.save();
    painter.translate(8, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-60, -6, 120, 12), Qt::AlignHCenter, tr("kHz"));
    painter.restore();
  }
  // The cursor's reading goes before a message, and "Computing..." shows only while there is no
  // picture at all.
  QString corner = cornerText_;
  if (corner.isEmpty() && !message_.isEmpty()) corner = message_;
  if (corner.isEmpty() && !shown_) corner = watcher_.isRunning() ? tr("Computing...") : QString();
  if (!corner.isEmpty()) {
    const QRect box = painter.fontMetrics()
                          .boundingRect(plot.adjusted(4, 4, -4, -4),
                                        Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, corner)
                          .adjusted(-3, -1, 3, 1);
    painter.fillRect(box, QColor(0, 0, 0, 170));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, corner);
  }
}

void SpectrogramView::resizeEvent(QResizeEvent*) {
  // Each resize restarts the timer, so dragging the border asks for one picture after it rests;
  // until then the old one is stretched.
  if (!path_.empty()) resizeTimer_.start();
}

void SpectrogramView::Zoom(double factor, QPointF position, bool frequency) {
  // The shown picture supplies the sample rate and duration that bound the zoom.
  if (!shown_) return;
  const QRect plot = PlotRect();
  const Spectrogram& p = *shown_;
  if (frequency) {
    const double nyquist = p.sampleRate / 2.0;
    const double at =
        maxHz_ - (position.y() - plot.top()) / std::max(1, plot.height()) * (maxHz_ - minHz_);
    double span = std::clamp((maxHz_ - minHz_) * factor, kMinHz, nyquist);
    // Keeps the frequency under the cursor in place: 0 to 100 kHz with the cursor at 40 and factor
    // 0.8 becomes 8 to 88, and 40 is still two fifths of the way up. At full span the upper bound
    // is 0, which pins the view to the bottom.
    double low = std::clamp(at - (at - minHz_) * factor, 0.0, nyquist - span);
    minHz_ = low;
    maxHz_ = low + span;
  } else {
    const double whole = p.durationSeconds;
    const double at = startSeconds_ + (position.x() - plot.left()) / std::max(1, plot.width()) *
                                          (endSeconds_ - startSeconds_);
    double span = std::clamp((endSeconds_ - startSeconds_) * factor, kMinSeconds, whole);
    double start = std::clamp(at - (at - startSeconds_) * factor, 0.0, whole - span);
    startSeconds_ = start;
    endSeconds_ = start + span;
  }
  Request();
}

void SpectrogramView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  const bool frequency = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  // One wheel notch is 120: forwards gives 0.8, two notches 0.64, one backwards 1.25.
  Zoom(std::pow(0.8, delta / 120.0), event->position(), frequency);
  event->accept();
}

void SpectrogramView::mouseMoveEvent(QMouseEvent* event) {
  const QRect plot = PlotRect();
  const QPoint at = event->position().toPoint();
  if (!shown_ || !plot.contains(at)) {
    cornerText_.clear();
  } else {
    const double seconds =
        startSeconds_ + double(at.x() - plot.left()) / plot.width() * (endSeconds_ - startSeconds_);
    // Measured down from the top, where maxHz_ lies.
    const double hz = maxHz_ - double(at.y() - plot.top()) / plot.height() * (maxHz_ - minHz_);
    cornerText_ =
        QStringLiteral("%1 ms  %2 kHz").arg(seconds * 1000, 0, 'f', 1).arg(hz / 1000, 0, 'f', 1);
  }
  update();
}

void SpectrogramView::mouseDoubleClickEvent(QMouseEvent*) {
  startSeconds_ = endSeconds_ = minHz_ = maxHz_ = 0;
  Request();
}

void SpectrogramView::leaveEvent(QEvent*) {
  cornerText_.clear();
  update();
}

}  // namespace tk6200::gui
