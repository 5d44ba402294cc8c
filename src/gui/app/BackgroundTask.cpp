#include "gui/app/BackgroundTask.h"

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

#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <utility>
#include <vector>

#include "gui/app/GuiThreadInteraction.h"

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

int PerMille(const WorkAmount& amount) {
  if (amount.total == 0) return 0;
  uint64_t done = std::min(amount.done, amount.total);
  return static_cast<int>(done * 1000 / amount.total);
}

void RunWithProgressDialog(QWidget* parent, const QString& label, const std::function<void()>& work,
                           const std::function<std::optional<WorkAmount>()>& poll,
                           GuiThreadInteraction* stopper) {
  QProgressDialog dialog(label, QString(), 0, 0, parent);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(1000);
  dialog.setAutoReset(false);
  dialog.setAutoClose(false);
  if (stopper != nullptr) {
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [stopper, &dialog] {
      stopper->RequestStop();
      dialog.setLabelText(dialog.labelText() + QStringLiteral("\nStopping after this file..."));
    });
  }
  QTimer timer;
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
    std::optional<WorkAmount> amount = poll ? poll() : std::nullopt;
    if (!amount || amount->total == 0) {
      dialog.setRange(0, 0);
      dialog.setValue(0);
    } else {
      dialog.setRange(0, 1000);
      dialog.setValue(PerMille(*amount));
    }
  });
  timer.start();
  // The dialog shows itself after minimumDuration only while its value is being set.
  dialog.setValue(0);
  {
    ControlsWaiting waiting(parent);
    RunInBackground(work);
  }
  timer.stop();
  dialog.reset();
  dialog.hide();
}

}  // namespace tk6200::gui
