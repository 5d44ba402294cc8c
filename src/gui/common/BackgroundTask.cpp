#include "gui/common/BackgroundTask.h"

#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <exception>
#include <memory>

namespace tk6200::gui {

void RunInBackground(const std::function<void()>& work) {
  std::exception_ptr failure;
  std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QEventLoop loop;
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                   Qt::QueuedConnection);
  thread->start();
  // The thread may already be done; the queued quit still arrives.
  loop.exec();
  thread->wait();
  // An exception leaves the work where it was thrown and reaches the caller here.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tk6200::gui

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <limits>
#include <utility>
#include <vector>

#include "gui/common/GuiThreadInteraction.h"
#include "gui/common/WorkProgressBar.h"

namespace tk6200::gui {

namespace {

// The controls of a window wait while its work runs, so that no button starts the work
// a second time before the progress dialog shows.
class ControlsWaiting {
 public:
  explicit ControlsWaiting(QWidget* window) {
    if (window == nullptr) return;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow()) continue;
      before_.emplace_back(child, child->isEnabled());
      child->setEnabled(false);
    }
  }
  ~ControlsWaiting() {
    for (const auto& [child, enabled] : before_)
      if (child != nullptr) child->setEnabled(enabled);
  }
  ControlsWaiting(const ControlsWaiting&) = delete;
  ControlsWaiting& operator=(const ControlsWaiting&) = delete;

 private:
  std::vector<std::pair<QPointer<QWidget>, bool>> before_;
};

}  // namespace

void RunWithProgressDialog(QWidget* parent, const QString& label, const std::function<void()>& work,
                           const std::function<std::optional<WorkAmount>()>& poll,
                           GuiThreadInteraction* stopper) {
  // The dialog is shown and hidden here by the progress rule alone, never by itself.
  QProgressDialog dialog(label, QString(), 0, 1000, parent);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(std::numeric_limits<int>::max());
  dialog.setAutoReset(false);
  dialog.setAutoClose(false);
  auto* bar = new WorkProgressBar(&dialog);
  dialog.setBar(bar);
  dialog.setCancelButton(nullptr);
  if (stopper != nullptr) {
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    dialog.setCancelButton(cancel);
    // Cancel, the Escape key and the window's close box all ask the work to stop; the
    // dialog stays until it has stopped and says so.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [stopper, &dialog, cancel] {
      if (stopper->StopRequested()) return;
      stopper->RequestStop();
      cancel->setEnabled(false);
      dialog.setLabelText(dialog.labelText() + QStringLiteral("\nStopping after this file..."));
    });
  }
  const ProgressRule rule;
  QElapsedTimer elapsed;
  elapsed.start();
  bool asking = false;
  auto update = [&] {
    const ProgressView view =
        rule.Decide(elapsed.elapsed(), asking || (stopper != nullptr && stopper->QuestionOpen()),
                    poll ? poll() : std::nullopt);
    bar->Show(view);
    if (view.kind == ProgressView::Kind::kIdle) {
      dialog.hide();
    } else if (!dialog.isVisible()) {
      dialog.show();
    }
  };
  if (stopper != nullptr) {
    // Before a question shows, the dialog is gone, so the question is the window the
    // person answers; after it the dialog comes back at the next tick.
    stopper->SetQuestionHook([&](bool open) {
      asking = open;
      if (open) dialog.hide();
    });
  }
  QTimer timer;
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, &dialog, update);
  timer.start();
  {
    ControlsWaiting waiting(parent);
    try {
      RunInBackground(work);
    } catch (...) {
      if (stopper != nullptr) stopper->SetQuestionHook({});
      throw;
    }
  }
  if (stopper != nullptr) stopper->SetQuestionHook({});
  timer.stop();
  dialog.hide();
}

}  // namespace tk6200::gui
