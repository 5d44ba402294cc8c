#include "gui/app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace tk6200::gui {

QPixmap AppIconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 128.0, size / 128.0);

  // The card: a rectangle with one corner cut off, as a CompactFlash card looks.
  QPainterPath card;
  card.moveTo(20, 12);
  card.lineTo(92, 12);
  card.lineTo(108, 28);
  card.lineTo(108, 116);
  card.lineTo(20, 116);
  card.closeSubpath();
  painter.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 4));
  painter.setBrush(QColor(0x3d, 0x6f, 0xa8));
  painter.drawPath(card);

  // The contact strip along the top edge.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xe8, 0xc5, 0x47));
  painter.drawRect(QRectF(30, 18, 52, 10));

  // The sound wave.
  QPainterPath wave;
  wave.moveTo(30, 76);
  const int points[][2] = {{38, 76}, {44, 56}, {52, 98}, {60, 46}, {68, 104},
                           {76, 58}, {84, 92}, {90, 76}, {98, 76}};
  for (const auto& point : points) wave.lineTo(point[0], point[1]);
  painter.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(wave);
  return pixmap;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(AppIconPixmap(size));
  return icon;
}

}  // namespace tk6200::gui
