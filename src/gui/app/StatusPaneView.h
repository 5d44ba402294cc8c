#pragma once

#include <QPlainTextEdit>
#include <string_view>

#include "app/OperationLog.h"

namespace tk6200::gui {

// The main window's status pane: a read-only text view that the card operations log
// into. Append may be called from the thread that runs a card operation.
class StatusPaneView : public QPlainTextEdit, public StatusPane {
  Q_OBJECT

 public:
  explicit StatusPaneView(QWidget* parent = nullptr);
  ~StatusPaneView() override;

  // Inserts the text at the end, without a line feed of its own, and shows it.
  void Append(std::string_view text) override;

 private:
  void AppendOnOwnThread(std::string_view text);
};

}  // namespace tk6200::gui
