#pragma once

class QWidget;

namespace tk6200::controls {

// Paints a window again shortly after it was shown: some X servers drop what a window
// shows before the window manager has mapped it, and no expose follows.
void RepaintWhenMapped(QWidget* window);

}  // namespace tk6200::controls
