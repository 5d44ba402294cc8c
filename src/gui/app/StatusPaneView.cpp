#include "gui/app/StatusPaneView.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QThread>
#include <string>

namespace tk6200::gui {

StatusPaneView::StatusPaneView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setFocusPolicy(Qt::StrongFocus);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Long lines (paths, device names) stay whole and scroll sideways.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::StyledPanel);
}

StatusPaneView::~StatusPaneView() = default;

void StatusPaneView::Append(std::string_view text) {
  if (QThread::currentThread() != thread()) {
    // A working thread: the text is added by the user-interface thread, in the order the
    // lines were written and before any message box asked for after them.
    QMetaObject::invokeMethod(
        this, [this, copy = std::string(text)] { AppendOnOwnThread(copy); }, Qt::QueuedConnection);
    return;
  }
  AppendOnOwnThread(text);
}

void StatusPaneView::AppendOnOwnThread(std::string_view text) {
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
  // A new line starts at the left edge, where its time stamp is.
  if (shown.contains(QLatin1Char('\n'))) horizontalScrollBar()->setValue(0);
  viewport()->update();
}

}  // namespace tk6200::gui
