#include "gui/controls/RepaintWhenMapped.h"

#include <QTimer>
#include <QWidget>

namespace tk6200::controls {

void RepaintWhenMapped(QWidget* window) {
  // Without the second paint once it is mapped the window would stay black.
  for (int delay : {100, 400})
    QTimer::singleShot(delay, window, [window] {
      if (window->isVisible()) window->repaint();
    });
}

}  // namespace tk6200::controls
