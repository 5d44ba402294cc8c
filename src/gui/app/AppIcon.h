#pragma once

#include <QIcon>
#include <QPixmap>

namespace tk6200::gui {

// The application icon: a memory card with a sound wave, drawn in code so that the
// program needs no image plug-in; the installed SVG shows the same picture.
QPixmap AppIconPixmap(int size);
QIcon AppIcon();

}  // namespace tk6200::gui
