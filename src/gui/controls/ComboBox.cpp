/*
 * Extends a drop-down list with filling that leaves the selection alone, lookup by integer item
 * data, and shortening of texts too long for the closed list. The adding methods note the current
 * index first and restore "nothing selected" afterwards. ShownText works out the shortened text,
 * and paintEvent draws it unless the mode is ElideNone.
 */
#include "gui/controls/ComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace tk6200::controls {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {}

ComboBox::~ComboBox() = default;

void ComboBox::ResetContent() {
  clear();
  setCurrentIndex(-1);
}

int ComboBox::AddEntry(const QString& text, int32_t itemData) {
  return AddEntry(text, QVariant(static_cast<int>(itemData)));
}

int ComboBox::AddEntry(const QString& text, const QVariant& itemValue) {
  int selected = currentIndex();
  addItem(text, itemValue);
  // QComboBox selects the first entry added to an empty list.
  if (selected < 0) setCurrentIndex(-1);
  return count() - 1;
}

// Expects the entries to be in order already. Case is ignored and equal texts are passed over, so
// a duplicate lands after the earlier one: "b" added to "A", "B", "C" goes to index 2.
int ComboBox::AddSorted(const QString& text, const QVariant& itemValue) {
  int selected = currentIndex();
  int at = 0;
  while (at < count() && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
  insertItem(at, text, itemValue);
  if (selected < 0) setCurrentIndex(-1);
  return at;
}

int32_t ComboBox::GetSelectedData() const {
  int index = currentIndex();
  if (index < 0) return kNoSelection;
  bool ok = false;
  int value = itemData(index).toInt(&ok);
  // Data that does not convert to an integer, such as a path, reads as no selection.
  return ok ? value : kNoSelection;
}

uint8_t ComboBox::GetSelectedByte() const {
  if (currentIndex() < 0) return 255;
  int32_t value = GetSelectedData();
  // 255 also stands for "none", so an entry holding 255 looks the same as no selection; 300 and -1
  // give 255 too.
  return (value >= 0 && value <= 255) ? static_cast<uint8_t>(value) : uint8_t{255};
}

int ComboBox::SelectByData(int32_t value) {
  for (int i = 0; i < count(); ++i) {
    bool ok = false;
    // toInt gives 0 for data that is not a number, so without ok such an entry would match a value
    // of 0.
    if (itemData(i).toInt(&ok) == value && ok) {
      setCurrentIndex(i);
      return i;
    }
  }
  // One past the last index, so callers can tell it from a match.
  return count();
}

void ComboBox::SetElideMode(Qt::TextElideMode mode) {
  elideMode_ = mode;
  update();
}

QString ComboBox::ShownText() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  if (elideMode_ == Qt::ElideNone) return option.currentText;
  QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  const QString& text = option.currentText;
  const QFontMetrics& metrics = option.fontMetrics;
  const int width = field.width();
  if (metrics.horizontalAdvance(text) <= width) return text;
  bool known = false;
  const int headLength = itemData(currentIndex(), kShortenableLengthRole).toInt(&known);
  if (known && headLength > 0 && headLength < text.size()) {
    // Shorten only the head (a long path) while the tail (label, file system) fits.
    const QString tail = text.mid(headLength);
    const int tailWidth = metrics.horizontalAdvance(tail);
    // With a width of 300, a tail of 120 is kept whole and the head gets 180; a tail of 200 or
    // more has the entire text shortened instead.
    if (tailWidth < width * 2 / 3)
      return metrics.elidedText(text.left(headLength), elideMode_, width - tailWidth) + tail;
  }
  return metrics.elidedText(text, elideMode_, width);
}

void ComboBox::paintEvent(QPaintEvent* event) {
  if (elideMode_ == Qt::ElideNone) {
    QComboBox::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The frame and arrow are drawn first, and the label then goes on top with the shortened text.
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = ShownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace tk6200::controls
