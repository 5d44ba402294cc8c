#include "gui/app/MainWindow.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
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
#include "gui/controls/ComboBox.h"
#include "gui/controls/DialogUnits.h"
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
#include "ui/app/MainWindowFiles.h"

namespace tk6200::gui {
namespace {

// The size the window opens with and its smallest size, in dialog units.
constexpr int kWidthUnits = 320;
constexpr int kHeightUnits = 297;

}  // namespace

MainWindow::MainWindow(UserInteraction& ui, std::vector<std::string> images, QWidget* parent)
    : controls::LaidOutDialog(parent),
      ui_(ui),
      workUi_(ui, this),
      images_(std::move(images)),
      runModal_([](QDialog& dialog) { return dialog.exec(); }) {
  setWindowTitle(QStringLiteral("Orvanet TK6200 Utility"));
  // The main window is a window of its own with a taskbar button, sizable, without
  // minimise and maximise boxes.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(AppIcon());
  BuildLayout();

  // A dialog gives the default-button role to its first button when no button has it,
  // and hands it back whenever a focused button loses the focus. A hidden button holds
  // the role, so Enter outside a button does nothing and the buttons that write to the
  // card are never the default.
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
  connect(refresh_, &QPushButton::clicked, this, [this] { FillCardList(); });
  connect(exit_, &QPushButton::clicked, this, [this] { reject(); });
  connect(help_, &QPushButton::clicked, this, [this] {
    QMenu* menu = CreateHelpMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(help_->mapToGlobal(QPoint(0, help_->height())));
  });
  connect(format_, &QPushButton::clicked, this, [this] { RunCardJob(ui::FormatButton); });
  connect(transferFile_, &QPushButton::clicked, this,
          [this] { RunCardJob(ui::TransferFileButton); });
  connect(transferFirmware_, &QPushButton::clicked, this,
          [this] { RunCardJob(ui::TransferFirmwareButton); });
  connect(transferList_, &QPushButton::clicked, this,
          [this] { RunCardJob(ui::TransferListButton); });
  connect(editFile_, &QPushButton::clicked, this, [this] { OnEditFile(); });
  connect(newFile_, &QPushButton::clicked, this, [this] { OnNewFile(); });
  connect(editList_, &QPushButton::clicked, this, [this] { OnEditList(); });
  connect(newList_, &QPushButton::clicked, this, [this] { OnNewList(); });
  connect(info_, &QPushButton::clicked, this, [this] { OnInfo(); });
  connect(surveyFields_, &QPushButton::clicked, this, [this] { OnSurveyFields(); });
  connect(cleanFile_, &QPushButton::clicked, this, [this] { OnCleanFile(); });
  connect(fileManagement_, &QPushButton::clicked, this, [this] { OnFileManagement(); });
  connect(offload_, &QPushButton::clicked, this, [this] { OnOffload(); });

  FillCardList();
  CheckSelection();
  exit_->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildLayout() {
  const controls::DialogUnits units(font());
  // The buttons keep the sizes they have always had; a longer text (another font) widens
  // them.
  auto button = [&units](const char* text, const char* name, int widthUnits, QWidget* parent) {
    auto* made = new QPushButton(QString::fromUtf8(text), parent);
    made->setObjectName(QString::fromUtf8(name));
    made->setAccessibleName(made->text());
    const QSize size = units.ToPixels(widthUnits, 16);
    made->setFixedSize(
        std::max(size.width(), made->fontMetrics().horizontalAdvance(made->text()) + 12),
        size.height());
    return made;
  };
  auto group = [this](const char* title) {
    auto* made = new QGroupBox(QString::fromUtf8(title), this);
    made->setFocusPolicy(Qt::NoFocus);
    return made;
  };
  // The groups hold their buttons as closely as they always did.
  auto tight = [&units](QLayout* layout) {
    layout->setContentsMargins(units.X(4), units.Y(2), units.X(4), units.Y(3));
    layout->setSpacing(units.X(4));
  };
  auto row = [&tight](QWidget* parent, std::initializer_list<QWidget*> widgets, int stretchAfter) {
    auto* line = new QHBoxLayout(parent);
    tight(line);
    int index = 0;
    for (QWidget* widget : widgets) {
      line->addWidget(widget);
      if (index++ == stretchAfter) line->addStretch(1);
    }
    return line;
  };

  QGroupBox* select = group("Select CF card");
  cards_ = new controls::ComboBox(select);
  cards_->setObjectName(QStringLiteral("cardSelector"));
  cards_->setAccessibleName(QStringLiteral("Select CF card"));
  cards_->setEditable(false);
  cards_->setMinimumWidth(units.X(100));
  // A long image path does not widen the selector, which would push the buttons aside;
  // it is shortened instead.
  cards_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cards_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The opened list is as long as it always was.
  cards_->setMaxVisibleItems(std::max(
      1, (units.Y(50) - cards_->sizeHint().height()) / (cards_->fontMetrics().height() + 2)));
  refresh_ = new QPushButton(QStringLiteral("Refresh"), select);
  refresh_->setObjectName(QStringLiteral("refreshButton"));
  refresh_->setAccessibleName(refresh_->text());
  refresh_->setFixedWidth(
      std::max(units.X(29), refresh_->fontMetrics().horizontalAdvance(refresh_->text()) + 12));
  auto* selectLine = new QHBoxLayout(select);
  tight(selectLine);
  selectLine->addWidget(cards_, 1);
  selectLine->addWidget(refresh_);

  help_ = button("Help", "helpButton", 50, this);
  exit_ = button("Exit", "exitButton", 50, this);
  auto* corner = new QHBoxLayout;
  corner->addStretch(1);
  corner->addWidget(help_);
  corner->addWidget(exit_);

  QGroupBox* firmware = group("Transfer TK6200 firmware to CF card");
  transferFirmware_ = button("Transfer", "transferFirmwareButton", 50, firmware);
  row(firmware, {transferFirmware_}, 0);

  QGroupBox* profiles = group("Recording profiles handling");
  editFile_ = button("Edit file", "editFileButton", 37, profiles);
  newFile_ = button("New file", "newFileButton", 37, profiles);
  transferFile_ = button("Transfer file", "transferFileButton", 50, profiles);
  row(profiles, {editFile_, newFile_, transferFile_}, 1);

  QGroupBox* playList = group("Play list handling");
  editList_ = button("Edit list", "editListButton", 37, playList);
  newList_ = button("New list", "newListButton", 37, playList);
  transferList_ = button("Transfer list", "transferListButton", 50, playList);
  row(playList, {editList_, newList_, transferList_}, 1);

  QGroupBox* dataFiles = group("Recorded data files");
  info_ = button("Info", "infoButton", 51, dataFiles);
  cleanFile_ = button("Clean file", "cleanFileButton", 50, dataFiles);
  fileManagement_ = button("File management", "fileManagementButton", 85, dataFiles);
  surveyFields_ = button("Survey...", "surveyFieldsButton", 50, dataFiles);
  auto* dataGrid = new QGridLayout(dataFiles);
  tight(dataGrid);
  dataGrid->addWidget(info_, 0, 0);
  dataGrid->addWidget(cleanFile_, 0, 2);
  dataGrid->addWidget(fileManagement_, 1, 0);
  dataGrid->addWidget(surveyFields_, 1, 2);
  dataGrid->setColumnStretch(1, 1);

  QGroupBox* formatGroup = group("Format CF card");
  format_ = button("Format", "formatButton", 50, formatGroup);
  // Beside Format: the recordings go to the archive before the card is erased.
  offload_ = button("Offload", "offloadButton", 50, formatGroup);
  row(formatGroup, {format_, offload_}, 0);

  // The buttons keep their places when the window grows; the status pane takes the room.
  auto* buttons = new QGridLayout;
  buttons->addWidget(select, 0, 0);
  buttons->addLayout(corner, 0, 1);
  buttons->addWidget(firmware, 1, 0);
  buttons->addWidget(profiles, 1, 1);
  buttons->addWidget(dataFiles, 2, 0, 2, 1);
  buttons->addWidget(playList, 2, 1);
  buttons->addWidget(formatGroup, 3, 1);
  // Two columns of groups side by side, as wide as they have always been.
  buttons->setColumnMinimumWidth(0, units.X(152));
  buttons->setColumnMinimumWidth(1, units.X(152));
  buttons->setHorizontalSpacing(units.X(2));
  buttons->setVerticalSpacing(units.Y(1));
  auto* top = new QHBoxLayout;
  top->addLayout(buttons);
  top->addStretch(1);

  QGroupBox* status = group("Status");
  pane_ = new StatusPaneView(status);
  pane_->setObjectName(QStringLiteral("statusPane"));
  pane_->setAccessibleName(QStringLiteral("Status"));
  auto* statusBox = new QVBoxLayout(status);
  statusBox->setContentsMargins(0, statusBox->contentsMargins().top(), 0, 0);
  statusBox->addWidget(pane_);

  // Below the status pane: how far long work is.
  progress_ = new WorkProgressBar(this);
  progress_->setObjectName(QStringLiteral("progressBar"));
  progress_->setAccessibleName(QStringLiteral("Progress"));
  progress_->setTextVisible(false);
  progress_->setFocusPolicy(Qt::NoFocus);
  progress_->setFixedHeight(units.Y(8));

  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(units.X(6), units.Y(3), units.X(6), units.Y(3));
  window->setSpacing(units.Y(3));
  window->addLayout(top);
  window->addWidget(status, 1);
  window->addWidget(progress_);

  // The tab order of the buttons as the program has always had it.
  QWidget* order[] = {exit_,         help_,     cards_,        transferFirmware_, pane_,
                      refresh_,      editFile_, transferFile_, editList_,         transferList_,
                      newFile_,      newList_,  info_,         cleanFile_,        fileManagement_,
                      surveyFields_, format_,   offload_};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // It opens at its old size, which is also its smallest: below it the buttons would
  // have to move.
  const QSize size = units.ToPixels(kWidthUnits, kHeightUnits).expandedTo(layout()->minimumSize());
  setMinimumSize(size);
  resize(size);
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
  const bool selected = cards_->currentIndex() >= 0 && cards_->count() > 0;
  const ui::CardSelectionOutcome outcome = ui::SelectCard(
      selected ? std::optional<std::string>(SelectedCard().root) : std::nullopt, workUi_);
  if (!outcome.keepSelection) cards_->setCurrentIndex(-1);
  transferFile_->setEnabled(outcome.buttons.transferFile);
  transferFirmware_->setEnabled(outcome.buttons.transferFirmware);
  transferList_->setEnabled(outcome.buttons.transferList);
  info_->setEnabled(outcome.buttons.info);
  cleanFile_->setEnabled(outcome.buttons.cleanFile);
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
    for (QWidget* widget : findChildren<QWidget*>()) {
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
  controls::LaidOutDialog::reject();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  controls::LaidOutDialog::closeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Enter does what the focused button does (the button takes the key itself); anywhere
  // else it does nothing, so that no default button starts a card write.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  controls::LaidOutDialog::keyPressEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  controls::LaidOutDialog::showEvent(event);
  // Only the focused button may answer Enter.
  for (QPushButton* button : findChildren<QPushButton*>())
    if (button != focusWidget() && button != noDefault_) button->setDefault(false);
}

void MainWindow::OnEditFile() {
  // An open dialog: the file is chosen to be edited (a new name may be created).
  auto chosen = ui::ChooseCollectionToEdit(workUi_);
  if (!chosen) return;
  ProfileCollectionDialog dialog(workUi_);
  std::string message = dialog.OpenCollection(*chosen);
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
  auto chosen = ui::ChoosePlayListToEdit(workUi_);
  if (!chosen) return;
  PlayListDialog dialog(workUi_, this);
  std::string message = dialog.OpenPlayList(*chosen);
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
  auto chosen = ui::ChooseRecordingForInfo(workUi_);
  if (!chosen) return;
  FileInfoDialog dialog(*chosen, workUi_);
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
