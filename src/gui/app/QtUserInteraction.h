#pragma once

#include <QString>
#include <QStringList>

#include "ui/UserInteraction.h"

namespace tk6200::gui {

// The caption of every message box: the executable's file name without its extension.
QString MessageBoxCaption();

// File dialog filters: "Desc (pattern)" per pair; "*.*" (every file, also those without
// an extension) becomes "*", and patterns separated by ';' are separated by blanks.
QStringList QtFilters(const std::vector<std::pair<std::string, std::string>>& filters);

// The extension a bare name gets under a file dialog filter such as "Comma Separated
// Files (*.csv)": its first "*.ext" pattern; empty for "*" or no pattern.
QString SuffixOfFilter(const QString& qtFilter);

// The person at the screen, asked through Qt's message boxes and file dialogs.
class QtUserInteraction : public UserInteraction {
 public:
  MsgResult MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::kOk,
                       MsgIcon icon = MsgIcon::kDefault) override;
  // Yes and No, with No the default: Enter alone never erases.
  MsgResult ConfirmErasingRecordings(const std::string& text) override;
  std::optional<ChosenFile> ChooseFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& startFolder) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;

 private:
  int waitDepth_ = 0;
};

}  // namespace tk6200::gui
