#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/StatusPane.h"
#include "card/CardGuard.h"
#include "datafiles/Guano.h"
#include "gui/common/GuiThreadInteraction.h"
#include "gui/controls/LaidOutDialog.h"
#include "ui/CardSelection.h"
#include "ui/UserInteraction.h"

class QMenu;
class QPushButton;
class QTimer;

namespace tk6200::controls {
class ComboBox;
}

namespace tk6200::gui {

class StatusPaneView;
class WorkProgressBar;

inline constexpr const char* kAboutMenuText = "&About TK6200...";
inline constexpr const char* kPrepareHelpMenuText = "&How to prepare a card";
inline constexpr const char* kNotFat32OnSelection = ui::kNotFat32OnSelection;

// The program's main window: the card selector, one button per operation and the status
// pane into which the card operations log. Card work and long file work run on a working
// thread; the window keeps painting, shows the log lines as they come and keeps its
// buttons and card selector disabled until the work is done.
class MainWindow : public controls::LaidOutDialog {
  Q_OBJECT

 public:
  // Runs a dialog that a button opened; tests put their own runner in place of exec().
  using ModalRunner = std::function<int(QDialog&)>;
  // Card work of one button, run on a working thread.
  using CardJob = std::function<void(const CardChoice&, StatusPane&, UserInteraction&)>;

  // images: card images named on the command line, listed beside the removable cards.
  // The card list is filled at once; nothing is chosen.
  MainWindow(UserInteraction& ui, std::vector<std::string> images, QWidget* parent = nullptr);
  ~MainWindow() override;

  void SetModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }

  // Rebuilds the card selector; returns the number of cards listed.
  int FillCardList();
  // The card the operations work on: the selected item's text and path.
  CardChoice SelectedCard() const;
  StatusPaneView* StatusPaneWidget() const { return pane_; }
  controls::ComboBox* CardSelector() const { return cards_; }
  // The window's context menu, which carries the About entry.
  QMenu* CreateContextMenu();
  // The Help button's menu: About and how to prepare a card.
  QMenu* CreateHelpMenu();
  void ShowAbout();
  void ShowPrepareCardHelp();
  WorkProgressBar* ProgressBar() const { return progress_; }
  QPushButton* ExitButton() const { return exit_; }
  QPushButton* HelpButton() const { return help_; }
  QPushButton* RefreshButton() const { return refresh_; }
  QPushButton* TransferFirmwareButton() const { return transferFirmware_; }
  QPushButton* EditFileButton() const { return editFile_; }
  QPushButton* NewFileButton() const { return newFile_; }
  QPushButton* TransferFileButton() const { return transferFile_; }
  QPushButton* EditListButton() const { return editList_; }
  QPushButton* NewListButton() const { return newList_; }
  QPushButton* TransferListButton() const { return transferList_; }
  QPushButton* InfoButton() const { return info_; }
  QPushButton* CleanFileButton() const { return cleanFile_; }
  QPushButton* FileManagementButton() const { return fileManagement_; }
  QPushButton* SurveyFieldsButton() const { return surveyFields_; }
  QPushButton* FormatButton() const { return format_; }
  QPushButton* OffloadButton() const { return offload_; }
  // True while a button's work runs.
  bool IsBusy() const { return busy_; }
  // Adds one time-stamped line to the status pane.
  void AddStatusLine(const std::string& text);

 public slots:
  // Closing is refused while work runs; the work must finish first.
  void reject() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildLayout();
  void OnCardSelected();
  void CheckSelection();
  // A short report of whether the selected card is ready for the recorder, into the
  // status pane; read only, on a working thread.
  void ShowCardReadiness();
  void OnEditFile();
  void OnNewFile();
  void OnEditList();
  void OnNewList();
  void OnInfo();
  void OnCleanFile();
  void OnSurveyFields();
  // "Clean file" with several recordings chosen: all into one folder, under their _c names.
  void CleanIntoChosenFolder(const std::vector<std::string>& sources);
  void OnFileManagement();
  // "Offload": the selected card's files into an archive, in a dialog of its own.
  void OnOffload();
  int RunModal(QDialog& dialog);
  void RunCardJob(const CardJob& job);
  void SetBusy(bool busy);
  void ShowProgress();
  void UpdateCardToolTip();

  UserInteraction& ui_;
  // What the buttons' work asks of the user; also the one given to the dialogs.
  GuiThreadInteraction workUi_;
  std::vector<std::string> images_;
  ModalRunner runModal_;
  // The survey fields and time zone that cleaned copies get, as the user entered them.
  QString surveyText_;
  QString surveyZone_;
  GuanoSettings survey_;
  controls::ComboBox* cards_ = nullptr;
  StatusPaneView* pane_ = nullptr;
  WorkProgressBar* progress_ = nullptr;
  QPushButton* exit_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* transferFirmware_ = nullptr;
  QPushButton* editFile_ = nullptr;
  QPushButton* newFile_ = nullptr;
  QPushButton* transferFile_ = nullptr;
  QPushButton* editList_ = nullptr;
  QPushButton* newList_ = nullptr;
  QPushButton* transferList_ = nullptr;
  QPushButton* info_ = nullptr;
  QPushButton* cleanFile_ = nullptr;
  QPushButton* fileManagement_ = nullptr;
  QPushButton* surveyFields_ = nullptr;
  QPushButton* format_ = nullptr;
  QPushButton* offload_ = nullptr;
  QPushButton* noDefault_ = nullptr;
  QTimer* progressTimer_ = nullptr;
  bool busy_ = false;
  // Enabled states of the controls before the work began.
  std::vector<std::pair<QWidget*, bool>> enabledBefore_;
};

}  // namespace tk6200::gui
