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

#include <QProgressDialog>
#include <QTimer>

#include "gui/app/GuiThreadInteraction.h"

namespace tk6200::gui {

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
  RunInBackground(work);
  timer.stop();
  dialog.reset();
  dialog.hide();
}

}  // namespace tk6200::gui
