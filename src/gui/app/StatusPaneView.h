#pragma once

#include <QPlainTextEdit>
#include <string_view>

#include "app/OperationLog.h"

namespace tk6200::gui {

// The main window's status pane: a read-only text view that the card operations log
// into. Operations run on the user-interface thread, so every Append repaints at once.
class StatusPaneView : public QPlainTextEdit, public StatusPane {
  Q_OBJECT

 public:
  explicit StatusPaneView(QWidget* parent = nullptr);
  ~StatusPaneView() override;

  // Inserts the text at the end, without a line feed of its own, and shows it.
  void Append(std::string_view text) override;
};

}  // namespace tk6200::gui
