/*
 * Connects the shared list editor to the logic of a play list.
 */
#include "gui/playlist/PlayListDialog.h"

namespace tk6200::gui {

// The base receives logic_ before that member is constructed, so its constructor may only keep the
// reference. Build() runs once logic_ exists.
PlayListDialog::PlayListDialog(UserInteraction& ui, QWidget* parent)
    : controls::ListEditorDialog(logic_, parent), logic_(ui) {
  Build(QStringLiteral("Play list"), QStringLiteral("Play file"));
}

PlayListDialog::~PlayListDialog() = default;

// The logic changes first; ShowState() then brings the widgets in line with it.
std::string PlayListDialog::OpenPlayList(const std::string& path) {
  std::string message = logic_.OpenPlayList(path);
  ShowState();
  return message;
}

}  // namespace tk6200::gui
