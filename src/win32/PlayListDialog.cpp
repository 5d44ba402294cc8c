/*
 * Gives the shared list editor its ids and logic_, which is constructed only after the base class.
 */
#include "win32/PlayListDialog.h"

#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {

PlayListDialog::PlayListDialog(HINSTANCE instance, UserInteraction& ui)
    : ListEditorDialog(instance, logic_, IDD_PLAY_LIST, IDC_PLAY_LIST,
                       {IDC_PLAY_ADD, IDC_PLAY_DELETE, IDC_PLAY_MOVE_UP, IDC_PLAY_MOVE_DOWN}),
      logic_(ui) {}

}  // namespace tk6200::win32
