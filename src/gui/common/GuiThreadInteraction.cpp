/*
 * Makes the runner that carries a function to the thread of a Qt object, or runs it in place when
 * already there or when the object is gone.
 */
#include "gui/common/GuiThreadInteraction.h"

#include <QPointer>
#include <QThread>

namespace tk6200::gui {
namespace {

ui::ThreadedInteraction::UiThreadRunner QtRunner(QObject* context) {
  return [target = QPointer<QObject>(context)](const std::function<void()>& f) {
    if (target == nullptr || QThread::currentThread() == target->thread()) {
      f();
      return;
    }
    // The caller waits until f has run, so the captured reference stays valid. On the target's own
    // thread this wait would never end, hence the test above.
    QMetaObject::invokeMethod(
        target, [&f] { f(); }, Qt::BlockingQueuedConnection);
  };
}

}  // namespace

GuiThreadInteraction::GuiThreadInteraction(UserInteraction& target, QObject* context)
    : ThreadedInteraction(target, QtRunner(context)) {}

}  // namespace tk6200::gui
