#include "gui/app/MainWindow.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>

#include "app/OperationLog.h"
#include "card/CardList.h"
#include "card/check/CardReadiness.h"
#include "datafiles/BatchClean.h"
#include "datafiles/CleanFile.h"
#include "datafiles/CopyAndRename.h"
#include "datafiles/FileInfo.h"
#include "datafiles/RecordedFileList.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/AppIcon.h"
#include "gui/app/HelpPage.h"
#include "gui/app/HelpTexts.h"
#include "gui/app/StatusPaneView.h"
#include "gui/common/BackgroundTask.h"
#include "gui/common/WorkProgressBar.h"
#include "gui/controls/Button.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/QtText.h"
#include "gui/datafiles/FileInfoDialog.h"
#include "gui/datafiles/FileManagementDialog.h"
#include "gui/datafiles/OffloadDialog.h"
#include "gui/datafiles/SurveyFieldsDialog.h"
#include "gui/playlist/PlayListDialog.h"
#include "gui/profiles/ProfileCollectionDialog.h"
#include "platform/CardAccess.h"
#include "ui/CardJobs.h"
#include "ui/CardSelection.h"
#include "ui/CleanFileJob.h"

namespace tk6200::gui {
namespace {

QWidget* MakeCustomControl(const controls::TemplateControl& control, QWidget* parent) {
  if (control.id == kIdProgress) {
    auto* bar = new WorkProgressBar(parent);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
  }
  return new StatusPaneView(parent);
}

}  // namespace

const controls::DialogTemplate& MainWindow::Template() {
  using controls::ControlKind;
  using controls::kNoId;
  static const controls::DialogTemplate table{
      "Orvanet TK6200 Utility",
      320,
      297,
      controls::DialogFrame::kSizing,
      {
          {kIdExit, ControlKind::kPushButton, "Exit", 253, 21, 50, 16},
          {kIdHelp, ControlKind::kPushButton, "Help", 199, 21, 50, 16},
          // The status pane takes the room beyond the template size; the buttons stay in place.
          {kNoId, ControlKind::kGroupBox, "Status", 6, 163, 305, 120, controls::kFill},
          {kIdCardSelector, ControlKind::kDropList, nullptr, 17, 20, 117, 50, controls::kSorted},
          {kIdTransferFirmware, ControlKind::kPushButton, "Transfer", 16, 62, 50, 16},
          {kNoId, ControlKind::kGroupBox, "Transfer TK6200 firmware to CF card", 7, 50, 153, 35},
          {kIdStatusPane, ControlKind::kCustom, nullptr, 6, 173, 305, 110, controls::kFill},
          // Below the status pane: how far long work is.
          {kIdProgress, ControlKind::kCustom, nullptr, 6, 286, 305, 8,
           controls::kMoveDown | controls::kGrowRight},
          {kIdRefresh, ControlKind::kPushButton, "Refresh", 130, 8, 29, 10},
          {kNoId, ControlKind::kGroupBox, "Select CF card", 6, 3, 154, 39},
          {kIdEditFile, ControlKind::kDefPushButton, "Edit file", 165, 62, 37, 16},
          {kNoId, ControlKind::kGroupBox, "Recording profiles handling", 158, 50, 153, 35},
          {kIdTransferFile, ControlKind::kPushButton, "Transfer file", 253, 62, 50, 16},
          {kIdEditList, ControlKind::kDefPushButton, "Edit list", 166, 98, 37, 16},
          {kNoId, ControlKind::kGroupBox, "Play list handling", 158, 85, 153, 35},
          {kIdTransferList, ControlKind::kPushButton, "Transfer list", 252, 98, 50, 16},
          {kIdNewFile, ControlKind::kDefPushButton, "New file", 209, 62, 37, 16},
          {kIdNewList, ControlKind::kDefPushButton, "New list", 209, 98, 37, 16},
          {kNoId, ControlKind::kGroupBox, "Recorded data files", 6, 85, 153, 71},
          {kIdInfo, ControlKind::kDefPushButton, "Info", 14, 98, 51, 16},
          {kIdCleanFile, ControlKind::kDefPushButton, "Clean file", 105, 98, 50, 16},
          {kIdFileManagement, ControlKind::kDefPushButton, "File management", 14, 126, 85, 16},
          {kIdSurveyFields, ControlKind::kPushButton, "Survey...", 105, 126, 50, 16},
          {kNoId, ControlKind::kGroupBox, "Format CF card", 162, 124, 149, 32},
          {kIdFormat, ControlKind::kPushButton, "Format", 166, 137, 50, 16},
          // Beside Format: the recordings go to the archive before the card is erased.
          {kIdOffload, ControlKind::kPushButton, "Offload", 253, 137, 50, 16},
      }};
  return table;
}

MainWindow::MainWindow(UserInteraction& ui, std::vector<std::string> images, QWidget* parent)
    : controls::TemplateDialog(Template(), parent, MakeCustomControl),
      ui_(ui),
      workUi_(ui, this),
      images_(std::move(images)),
      runModal_([](QDialog& dialog) {
        // The template dialogs initialise themselves first; the others are ready when made.
        if (auto* made = qobject_cast<controls::TemplateDialog*>(&dialog)) return made->DoModal();
        return dialog.exec();
      }) {
  // The main window is a window of its own with a taskbar button, sizable, without
  // minimise and maximise boxes; its controls stay where they are when it is resized.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(AppIcon());

  cards_ = ControlAs<controls::ComboBox>(kIdCardSelector);
  pane_ = qobject_cast<StatusPaneView*>(Control(kIdStatusPane));
  progress_ = ControlAs<WorkProgressBar>(kIdProgress);
  // A dialog gives the default-button role to its first button when no button has it,
  // and hands it back whenever a focused button loses the focus: in the template order
  // that is "Transfer". A hidden button holds the role, so Enter outside a button does
  // nothing and the buttons that write to the card are never the default.
  noDefault_ = new QPushButton(this);
  noDefault_->setObjectName(QStringLiteral("noDefaultButton"));
  noDefault_->setFocusPolicy(Qt::NoFocus);
  noDefault_->setEnabled(false);
  noDefault_->hide();
  noDefault_->setDefault(true);
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(100);
  connect(progressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
  workUi_.SetStatusSink([this](const std::string& line) { AddStatusLine(line); });
  // The selector shows long image paths shortened in the middle; the whole text is the
  // tooltip.
  cards_->SetElideMode(Qt::ElideMiddle);
  connect(cards_, &QComboBox::currentIndexChanged, this, [this] { UpdateCardToolTip(); });

  connect(cards_, &QComboBox::activated, this, [this] { OnCardSelected(); });
  OnClicked(kIdRefresh, [this] { FillCardList(); });
  OnClicked(kIdExit, [this] { reject(); });
  OnClicked(kIdHelp, [this] {
    QMenu* menu = CreateHelpMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* help = Control(kIdHelp);
    menu->popup(help->mapToGlobal(QPoint(0, help->height())));
  });
  OnClicked(kIdFormat, [this] { RunCardJob(ui::FormatButton); });
  OnClicked(kIdTransferFile, [this] { RunCardJob(ui::TransferFileButton); });
  OnClicked(kIdTransferFirmware, [this] { RunCardJob(ui::TransferFirmwareButton); });
  OnClicked(kIdTransferList, [this] { RunCardJob(ui::TransferListButton); });
  OnClicked(kIdEditFile, [this] { OnEditFile(); });
  OnClicked(kIdNewFile, [this] { OnNewFile(); });
  OnClicked(kIdEditList, [this] { OnEditList(); });
  OnClicked(kIdNewList, [this] { OnNewList(); });
  OnClicked(kIdInfo, [this] { OnInfo(); });
  OnClicked(kIdSurveyFields, [this] { OnSurveyFields(); });
  OnClicked(kIdCleanFile, [this] { OnCleanFile(); });
  OnClicked(kIdFileManagement, [this] { OnFileManagement(); });
  OnClicked(kIdOffload, [this] { OnOffload(); });
}

MainWindow::~MainWindow() = default;

WorkProgressBar* MainWindow::ProgressBar() const {
  return progress_;
}

bool MainWindow::OnInitDialog() {
  FillCardList();
  CheckSelection();
  return true;
}

int MainWindow::FillCardList() {
  cards_->ResetContent();
  int added = 0;
  for (const CardItem& card :
       ui::SelectableCards(images_, [this](const std::string& line) { AddStatusLine(line); })) {
    const QString text = controls::ToQString(card.Text());
    int index = cards_->AddSorted(text, controls::PathToQString(card.root));
    cards_->setItemData(index, text, Qt::ToolTipRole);
    // Of a long image path the middle is left out; label and file system stay.
    cards_->setItemData(index, static_cast<int>(controls::ToQString(card.root).size()),
                        controls::ComboBox::kShortenableLengthRole);
    ++added;
  }
  UpdateCardToolTip();
  // Image paths are longer than drive letters: the opened list shows whole item texts.
  cards_->view()->setMinimumWidth(cards_->view()->sizeHintForColumn(0) + 24);
  return added;
}

CardChoice MainWindow::SelectedCard() const {
  int index = cards_->currentIndex();
  if (index < 0 || cards_->count() == 0) return CardChoice{};
  return CardChoice{controls::ToStdString(cards_->itemText(index)),
                    controls::PathToStdString(cards_->itemData(index).toString())};
}

void MainWindow::OnCardSelected() {
  CheckSelection();
  ShowCardReadiness();
}

void MainWindow::ShowCardReadiness() {
  if (busy_ || cards_->currentIndex() < 0 || cards_->count() == 0) return;
  const std::string root = SelectedCard().root;
  CardReadiness card;
  SetBusy(true);
  RunInBackground([&] { card = CheckCardReadiness(root); });
  SetBusy(false);
  AddStatusLine(ui::CardCheckLines(card, root));
}

void MainWindow::CheckSelection() {
  bool fat32 = false;
  if (cards_->currentIndex() >= 0 && cards_->count() > 0) {
    const ui::CardSelectionCheck check = ui::CheckCardSelection(SelectedCard().root);
    fat32 = check.Fat32();
    if (!fat32) {
      workUi_.MessageBox(check.problem);
      // A card that Format can take stays chosen for Format and "Transfer file".
      if (!check.formattable) cards_->setCurrentIndex(-1);
    }
  }
  const bool selected = cards_->currentIndex() >= 0 && cards_->count() > 0;
  const ui::CardButtonStates states = ui::ButtonStatesFor(selected, fat32);
  Control(kIdTransferFile)->setEnabled(states.transferFile);
  Control(kIdTransferFirmware)->setEnabled(states.transferFirmware);
  Control(kIdTransferList)->setEnabled(states.transferList);
  for (int id : {kIdInfo, kIdCleanFile}) Control(id)->setEnabled(true);
}

int MainWindow::RunModal(QDialog& dialog) {
  return runModal_(dialog);
}

void MainWindow::UpdateCardToolTip() {
  cards_->setToolTip(cards_->currentIndex() >= 0 ? cards_->currentText() : QString());
}

void MainWindow::AddStatusLine(const std::string& text) {
  pane_->Append("\n" + TimeOfDayText() + " " + text);
}

void MainWindow::RunCardJob(const CardJob& job) {
  if (busy_) return;
  const CardChoice card = SelectedCard();
  SetBusy(true);
  workUi_.SetBoxEcho(true);
  RunInBackground([&] { job(card, *pane_, workUi_); });
  workUi_.SetBoxEcho(false);
  SetBusy(false);
  // What the card holds now: a job may have made it ready or left it not ready.
  ShowCardReadiness();
}

void MainWindow::SetBusy(bool busy) {
  busy_ = busy;
  if (busy) {
    // Every button and the card selector wait for the work; Enter and Escape do nothing.
    enabledBefore_.clear();
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (qobject_cast<QAbstractButton*>(widget) == nullptr && widget != cards_) continue;
      enabledBefore_.emplace_back(widget, widget->isEnabled());
      widget->setEnabled(false);
    }
    workUi_.ResetProgress();
    progressTimer_->start();
    progressTimer_->setProperty("startedAt", QDateTime::currentMSecsSinceEpoch());
  } else {
    progressTimer_->stop();
    progress_->Show(ProgressView{});
    for (const auto& [widget, enabled] : enabledBefore_) widget->setEnabled(enabled);
    enabledBefore_.clear();
  }
}

void MainWindow::ShowProgress() {
  const qint64 startedAt = progressTimer_->property("startedAt").toLongLong();
  const GuiThreadInteraction::Progress amount = workUi_.CurrentProgress();
  progress_->Show(ProgressRule().Decide(QDateTime::currentMSecsSinceEpoch() - startedAt,
                                        workUi_.QuestionOpen(),
                                        WorkAmount{amount.done, amount.total}));
}

void MainWindow::reject() {
  if (busy_) return;
  controls::TemplateDialog::reject();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  controls::TemplateDialog::closeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Enter does what the focused button does (the button takes the key itself); anywhere
  // else it does nothing, so that no default button starts a card write.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  controls::TemplateDialog::keyPressEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  controls::TemplateDialog::showEvent(event);
  // Only the focused button may answer Enter.
  for (QPushButton* button : findChildren<QPushButton*>())
    if (button != focusWidget() && button != noDefault_) button->setDefault(false);
}

void MainWindow::OnEditFile() {
  // An open dialog: the file is chosen to be edited (a new name may be created).
  FileDialogRequest request;
  request.defaultExtension = "kvprof";
  request.filters = ParseFilter(ui::kProfileCollectionFilter);
  request.options = kHideReadOnly | kCreatePrompt;
  auto chosen = workUi_.ChooseFile(request);
  if (!chosen) return;
  ProfileCollectionDialog dialog(workUi_);
  std::string message = dialog.OpenCollection(chosen->path);
  if (!message.empty()) {
    // A collection that could not be read is not edited: saving would replace the file.
    workUi_.MessageBox(message);
    return;
  }
  RunModal(dialog);
}

void MainWindow::OnNewFile() {
  ProfileCollectionDialog dialog(workUi_);
  dialog.OpenCollection(std::string());
  RunModal(dialog);
}

void MainWindow::OnEditList() {
  FileDialogRequest request;
  request.defaultExtension = "LST";
  request.filters = ParseFilter(ui::kPlayListOpenFilter);
  request.options = kHideReadOnly | kCreatePrompt;
  auto chosen = workUi_.ChooseFile(request);
  if (!chosen) return;
  PlayListDialog dialog(workUi_, this);
  std::string message = dialog.OpenPlayList(chosen->path);
  if (!message.empty()) {
    // A list that could not be read is not edited: saving the empty editor would replace
    // the file.
    workUi_.MessageBox(message);
    return;
  }
  RunModal(dialog);
}

void MainWindow::OnNewList() {
  PlayListDialog dialog(workUi_, this);
  RunModal(dialog);
}

void MainWindow::OnInfo() {
  FileDialogRequest request;
  request.defaultExtension = kWaveDefaultExtension;
  request.filters = ParseFilter(kWaveFileFilter);
  request.options = kFileMustExist;
  auto chosen = workUi_.ChooseFile(request);
  if (!chosen) return;
  FileInfoDialog dialog(chosen->path, workUi_);
  RunModal(dialog);
}

void MainWindow::OnCleanFile() {
  auto sources = ui::ChooseRecordingsToClean(workUi_);
  if (!sources) return;
  if (sources->size() > 1) return CleanIntoChosenFolder(*sources);
  const std::string source = sources->front();
  const std::optional<std::string> target = ui::ChooseCleanTarget(source, workUi_);
  if (!target) return;

  // A recording of gigabytes takes a while: the copy runs off the user-interface thread
  // and tells how many of the sample bytes it has copied.
  const QString targetPath = controls::PathToQString(*target);
  std::atomic<uint64_t> copied{0};
  std::atomic<uint64_t> total{0};
  CleanResult result;
  SetBusy(true);
  RunWithProgressDialog(
      this, QStringLiteral("Cleaning %1").arg(QFileInfo(targetPath).fileName()),
      [&] {
        result = CleanDataFile(
            source, *target, true, CleanMetadata::kGuano,
            [&](uint64_t done, uint64_t all) {
              total = all;
              copied = done;
            },
            survey_);
      },
      [&]() -> std::optional<WorkAmount> {
        return WorkAmount{copied.load(), total.load()};
      });
  SetBusy(false);
  if (!result.ok && !result.message.empty()) workUi_.MessageBox(result.message);
  if (result.ok) AddStatusLine("Cleaned copy written to " + *target);
}

void MainWindow::OnSurveyFields() {
  SurveyFieldsDialog dialog(surveyText_, surveyZone_, survey_.timeExpansion, this);
  if (dialog.exec() != QDialog::Accepted) return;
  surveyText_ = dialog.FieldsText();
  surveyZone_ = dialog.ZoneText();
  survey_ = dialog.Settings();
  AddStatusLine(
      "Cleaned copies get " + std::to_string(survey_.survey.size()) + " survey fields" +
      (surveyZone_.isEmpty() ? std::string() : ", time zone " + surveyZone_.toStdString()) +
      (survey_.timeExpansion > 1 ? ", time expansion x" + std::to_string(survey_.timeExpansion)
                                 : std::string()));
}

void MainWindow::CleanIntoChosenFolder(const std::vector<std::string>& sources) {
  auto folder = ui::ChooseCleanFolder(sources, workUi_);
  if (!folder) return;
  std::atomic<size_t> done{0};
  BatchCleanOutcome outcome;
  SetBusy(true);
  // Between two recordings is a safe place to stop: each copy is whole or not there.
  GuiThreadInteraction stopper(workUi_, this);
  RunWithProgressDialog(
      this, QStringLiteral("Cleaning %1 recordings").arg(sources.size()),
      [&] {
        outcome = CleanIntoFolder(
            sources, *folder, CleanMetadata::kGuano,
            [&](size_t count, size_t, const std::string&) {
              done = count;
              return !stopper.StopRequested();
            },
            survey_);
      },
      [&]() -> std::optional<WorkAmount> {
        return WorkAmount{done.load(), sources.size()};
      },
      &stopper);
  SetBusy(false);
  for (const std::string& line : ui::BatchCleanStatusLines(outcome, sources.size(), *folder))
    AddStatusLine(line);
  if (std::string message = ui::BatchCleanShortfallMessage(outcome, sources.size());
      !message.empty())
    workUi_.MessageBox(message);
}

void MainWindow::OnOffload() {
  OffloadDialog dialog(SelectedCard().root, ui_, this);
  runModal_(dialog);
}

void MainWindow::OnFileManagement() {
  auto folder = workUi_.ChooseFolder(std::string(), std::string());
  // A cancelled choice lists nothing (it used to list the system drive's root).
  if (!folder) return;
  FileManagementDialog dialog(!folder->empty() ? *folder : ListFallbackFolder(), workUi_, this);
  RunModal(dialog);
}

QMenu* MainWindow::CreateHelpMenu() {
  auto* menu = new QMenu(this);
  menu->addAction(QString::fromUtf8(kPrepareHelpMenuText), this, [this] { ShowPrepareCardHelp(); });
  menu->addAction(QString::fromUtf8(kAboutMenuText), this, [this] { ShowAbout(); });
  return menu;
}

void MainWindow::ShowPrepareCardHelp() {
  HelpPage page(QString::fromUtf8(kPrepareHelpTitle), QString::fromUtf8(kPrepareCardHelp), this);
  page.exec();
}

QMenu* MainWindow::CreateContextMenu() {
  // The About entry lives where the system menu would offer it; window managers do not
  // let programs add to their window menus.
  auto* menu = new QMenu(this);
  menu->addAction(QString::fromUtf8(kAboutMenuText), this, [this] { ShowAbout(); });
  return menu;
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void MainWindow::ShowAbout() {
  AboutDialog about(this);
  RunModal(about);
}

}  // namespace tk6200::gui
