#include "gui/app/StatusPaneView.h"

#include <QScrollBar>
#include <QTextCursor>

namespace tk6200::gui {

StatusPaneView::StatusPaneView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setFocusPolicy(Qt::StrongFocus);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::StyledPanel);
}

StatusPaneView::~StatusPaneView() = default;

void StatusPaneView::Append(std::string_view text) {
  QString shown = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
  // Carriage returns of "\r\n" line ends would show as boxes.
  shown.remove(QLatin1Char('\r'));
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(shown);
  // The view follows the end and leaves no selection behind, so later lines are added
  // after the earlier ones.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  setTextCursor(end);
  ensureCursorVisible();
  viewport()->repaint();
}

}  // namespace tk6200::gui
