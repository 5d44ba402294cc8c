#pragma once

#include <QString>
#include <QStringList>

#include "app/UserInteraction.h"

namespace tk6200::gui {

// The caption of every message box: the executable's file name without its extension.
QString MessageBoxCaption();

// File dialog filters: "Desc (pattern)" per pair; "*.*" (every file, also those without
// an extension) becomes "*", and patterns separated by ';' are separated by blanks.
QStringList QtFilters(const std::vector<std::pair<std::string, std::string>>& filters);

// The person at the screen, asked through Qt's message boxes and file dialogs.
class QtUserInteraction : public UserInteraction {
 public:
  MsgResult MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                       MsgIcon icon = MsgIcon::Default) override;
  std::optional<ChosenFile> ChooseFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& startFolder) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
};

}  // namespace tk6200::gui
