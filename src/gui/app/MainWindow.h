#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/UserInteraction.h"
#include "card/CardGuard.h"
#include "gui/controls/TemplateDialog.h"

class QMenu;

namespace tk6200::controls {
class ComboBox;
}

namespace tk6200::gui {

class StatusPaneView;

// Control ids of the main window.
enum MainControl : int {
  kIdFormat = 3,
  kIdTransferFirmware = 5,
  kIdEditFile = 6,
  kIdTransferFile = 7,
  kIdEditList = 8,
  kIdTransferList = 9,
  kIdNewFile = 10,
  kIdNewList = 11,
  kIdInfo = 12,
  kIdCleanFile = 13,
  kIdFileManagement = 15,
  kIdCardSelector = 1000,
  kIdStatusPane = 1001,
  kIdExit = 1003,
  kIdRefresh = 1004,
};

inline constexpr const char* kAboutMenuText = "&About TK6200...";
inline constexpr const char* kNotFat32OnSelection =
    "Memory card must have a filesystem of type FAT32!";

// The program's main window: the card selector, one button per operation and the status
// pane into which the card operations log. Every handler runs its operation to the end
// inside the click.
class MainWindow : public controls::TemplateDialog {
  Q_OBJECT

 public:
  // Runs a dialog that a button opened; tests put their own runner in place of exec().
  using ModalRunner = std::function<int(controls::TemplateDialog&)>;

  // images: card images named on the command line, listed beside the removable cards.
  MainWindow(UserInteraction& ui, std::vector<std::string> images, QWidget* parent = nullptr);
  ~MainWindow() override;

  static const controls::DialogTemplate& Template();

  void SetModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }

  // Rebuilds the card selector; returns the number of cards listed.
  int FillCardList();
  // The card the operations work on: the selected item's text and path.
  CardChoice SelectedCard() const;
  StatusPaneView* StatusPaneWidget() const { return pane_; }
  controls::ComboBox* CardSelector() const { return cards_; }
  // The window's context menu, which carries the About entry.
  QMenu* CreateContextMenu();
  void ShowAbout();

 protected:
  bool OnInitDialog() override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnCardSelected();
  void CheckSelection();
  void OnEditFile();
  void OnNewFile();
  void OnEditList();
  void OnNewList();
  void OnInfo();
  void OnCleanFile();
  void OnFileManagement();
  int RunModal(controls::TemplateDialog& dialog);

  UserInteraction& ui_;
  std::vector<std::string> images_;
  ModalRunner runModal_;
  controls::ComboBox* cards_ = nullptr;
  StatusPaneView* pane_ = nullptr;
};

}  // namespace tk6200::gui
