/*
 * Builds the main window from a fixed control table and connects its buttons to card operations,
 * file dialogs and child dialogs. The card selector is the state they share: FillCardList fills
 * it, CheckSelection enables or disables the transfer buttons from it, and SelectedCard turns its
 * current entry into the choice handed to the card operations. Handlers that need a file ask for
 * it through ui_ and, apart from the file management one, stop when the person cancels. Child
 * dialogs are opened through RunModal, so a single function decides how they run.
 */
#include "gui/app/TK6200Dlg.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>

#include "card/CardOperations.h"
#include "datafiles/CleanFile.h"
#include "datafiles/FileInfo.h"
#include "datafiles/RecordedFileList.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/AppIcon.h"
#include "gui/app/StatusPaneView.h"
#include "gui/controls/CtButtonCls.h"
#include "gui/controls/CtComboCls.h"
#include "gui/controls/QtText.h"
#include "gui/datafiles/CFileHandlingList.h"
#include "gui/datafiles/TK6200FileInfoDlg.h"
#include "gui/playlist/TK6200PlayListDlg.h"
#include "gui/profiles/TK6200ProfFileCls.h"
#include "platform/CardList.h"

namespace {

// What the three card buttons offer in their open dialogs.
constexpr const char* kProfileFilter = "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||";
// Labels and patterns alternate, parted by one bar, and a double bar ends the list.
constexpr const char* kFirmwareFilter =
    "TK6200 Program Files (*.TK6200)|*.TK6200|All Files (*.*)|*.*||";
constexpr const char* kPlayListFilter = "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||";

}  // namespace

namespace tk6200::gui {
namespace {

// The table has a single Custom entry, the status pane, so there is no need to look at which
// control is asked for.
QWidget* MakeStatusPane(const frmk::TemplateControl&, QWidget* parent) {
  return new StatusPaneView(parent);
}

}  // namespace

const frmk::DialogTemplate& CTK6200Dlg::Template() {
  using frmk::ControlKind;
  using frmk::kNoId;
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const frmk::DialogTemplate table{
      "Orvanet TK6200 Utility",
      320,
      287,
      frmk::DialogFrame::Sizing,
      {
          {kIdExit, ControlKind::PushButton, "Exit", 253, 21, 50, 16},
          {kNoId, ControlKind::GroupBox, "Status", 6, 163, 305, 120},
          {kIdCardSelector, ControlKind::DropList, nullptr, 17, 20, 117, 50, frmk::kSorted},
          {kIdTransferFirmware, ControlKind::DefPushButton, "Transfer", 16, 62, 50, 16},
          {kNoId, ControlKind::GroupBox, "Transfer TK6200 firmware to CF card", 7, 50, 153, 35},
          {kIdStatusPane, ControlKind::Custom, nullptr, 6, 173, 305, 110},
          {kIdRefresh, ControlKind::PushButton, "Refresh", 130, 8, 29, 10},
          {kNoId, ControlKind::GroupBox, "Select CF card", 6, 3, 154, 39},
          {kIdEditFile, ControlKind::DefPushButton, "Edit file", 165, 62, 37, 16},
          {kNoId, ControlKind::GroupBox, "Recording profiles handling", 158, 50, 153, 35},
          {kIdTransferFile, ControlKind::DefPushButton, "Transfer file", 253, 62, 50, 16},
          {kIdEditList, ControlKind::DefPushButton, "Edit list", 166, 98, 37, 16},
          {kNoId, ControlKind::GroupBox, "Play list handling", 158, 85, 153, 35},
          {kIdTransferList, ControlKind::DefPushButton, "Transfer list", 252, 98, 50, 16},
          {kIdNewFile, ControlKind::DefPushButton, "New file", 209, 62, 37, 16},
          {kIdNewList, ControlKind::DefPushButton, "New list", 209, 98, 37, 16},
          {kNoId, ControlKind::GroupBox, "Recorded data files", 6, 85, 153, 71},
          {kIdInfo, ControlKind::DefPushButton, "Info", 14, 98, 51, 16},
          {kIdCleanFile, ControlKind::DefPushButton, "Clean file", 105, 98, 50, 16},
          {kIdFileManagement, ControlKind::DefPushButton, "File management", 14, 126, 85, 16},
          {kNoId, ControlKind::GroupBox, "Format CF card", 162, 124, 149, 32},
          {kIdFormat, ControlKind::DefPushButton, "Format", 166, 137, 50, 16},
      }};
  return table;
}

// The base is built first and is given MakeStatusPane, so the controls already exist when the body
// looks them up by id.
CTK6200Dlg::CTK6200Dlg(UserInteraction& ui, std::vector<std::string> images, QWidget* parent)
    : frmk::TemplateDialog(Template(), parent, MakeStatusPane),
      ui_(ui),
      images_(std::move(images)),
      runModal_([](frmk::TemplateDialog& dialog) { return dialog.DoModal(); }) {
  // The main window is a window of its own with a taskbar button, sizable, without
  // minimise and maximise boxes; its controls stay where they are when it is resized.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(AppIcon());

  cards_ = ControlAs<frmk::CtComboCls>(kIdCardSelector);
  // The cast depends on MakeStatusPane: should it make another kind of widget, pane_ would be
  // null.
  pane_ = qobject_cast<StatusPaneView*>(Control(kIdStatusPane));

  // Qt sends activated only for a choice made by the person, so the setCurrentIndex(-1) in
  // CheckSelection does not come back here.
  connect(cards_, &QComboBox::activated, this, [this] { OnCardSelected(); });
  OnClicked(kIdRefresh, [this] { FillCardList(); });
  OnClicked(kIdExit, [this] { reject(); });
  // CheckSelection does not touch this button, so the choice passed on is empty when no card is
  // selected.
  OnClicked(kIdFormat, [this] { FormatCard(SelectedCard(), pane_, ui_); });
  OnClicked(kIdTransferFile, [this] {
    // The card must be chosen before the profile is.
    CardChoice card = SelectedCard();
    if (card.Empty()) {
      ui_.MessageBox(kNoDeviceSelected);
      return;
    }
    auto chosen = ui_.ChooseFile(OpenExistingFileRequest("kvprof", kProfileFilter));
    if (!chosen) return;
    // Made after the file dialog has closed, so that it covers the transfer alone.
    WaitCursor wait(ui_);
    TransferProfile(card, chosen->path, pane_, ui_);
  });
  OnClicked(kIdTransferFirmware, [this] {
    CardChoice card = SelectedCard();
    // Runs before the file dialog, so nobody picks a file for a card that is then turned down.
    if (!PassesCardGuard(card, ui_, GuardWording::Transfer)) return;
    auto chosen = ui_.ChooseFile(OpenExistingFileRequest("TK6200", kFirmwareFilter));
    if (chosen) WriteFirmware(card, chosen->path, pane_, ui_);
  });
  OnClicked(kIdTransferList, [this] {
    CardChoice card = SelectedCard();
    if (!PassesCardGuard(card, ui_, GuardWording::Transfer)) return;
    auto chosen = ui_.ChooseFile(OpenExistingFileRequest("LST", kPlayListFilter));
    if (chosen) TransferPlayList(card, chosen->path, ui_);
  });
  OnClicked(kIdEditFile, [this] { OnEditFile(); });
  OnClicked(kIdNewFile, [this] { OnNewFile(); });
  OnClicked(kIdEditList, [this] { OnEditList(); });
  OnClicked(kIdNewList, [this] { OnNewList(); });
  OnClicked(kIdInfo, [this] { OnInfo(); });
  OnClicked(kIdCleanFile, [this] { OnCleanFile(); });
  OnClicked(kIdFileManagement, [this] { OnFileManagement(); });
}

CTK6200Dlg::~CTK6200Dlg() = default;

// The list is filled before the check, because CheckSelection reads its count and current index.
// With nothing selected it queries no file system and just disables the three transfer buttons.
bool CTK6200Dlg::OnInitDialog() {
  FillCardList();
  CheckSelection();
  return true;
}

// Drops the old entries and lists the cards again, returning how many were added. Each entry shows
// the card's text and carries its root path as item data, which SelectedCard reads back; change
// the two together.
int CTK6200Dlg::FillCardList() {
  cards_->ResetContent();
  int added = 0;
  for (const CardItem& card : ListCards(images_)) {
    cards_->AddSorted(frmk::ToQString(card.Text()), frmk::PathToQString(card.root));
    ++added;
  }
  // Image paths are longer than drive letters: the opened list shows whole item texts.
  cards_->view()->setMinimumWidth(cards_->view()->sizeHintForColumn(0) + 24);
  return added;
}

// Gives an empty CardChoice when nothing is selected, so callers must test for that before they
// use the root.
CardChoice CTK6200Dlg::SelectedCard() const {
  int index = cards_->currentIndex();
  if (index < 0 || cards_->count() == 0) return CardChoice{};
  return CardChoice{frmk::ToStdString(cards_->itemText(index)),
                    frmk::PathToStdString(cards_->itemData(index).toString())};
}

void CTK6200Dlg::OnCardSelected() {
  CheckSelection();
}

// A selected card that is not FAT32 is reported and deselected. For example, with entry 2 on an
// NTFS card the message shows, the index becomes -1 and the three transfer buttons go off.
void CTK6200Dlg::CheckSelection() {
  if (cards_->currentIndex() >= 0 && cards_->count() > 0) {
    if (GetCardFileSystem(SelectedCard().root) != "FAT32") {
      ui_.MessageBox(kNotFat32OnSelection);
      cards_->setCurrentIndex(-1);
    }
  }
  // Read again, since the check above may just have cleared the selection.
  const bool selected = cards_->currentIndex() >= 0 && cards_->count() > 0;
  for (int id : {kIdTransferFirmware, kIdTransferFile, kIdTransferList})
    Control(id)->setEnabled(selected);
  // These two work on files picked in a dialog, so they need no card.
  for (int id : {kIdInfo, kIdCleanFile}) Control(id)->setEnabled(true);
}

// The constructor sets runModal_ to call DoModal; replacing it changes how every child dialog of
// this window is run.
int CTK6200Dlg::RunModal(frmk::TemplateDialog& dialog) {
  return runModal_(dialog);
}

void CTK6200Dlg::OnEditFile() {
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = "kvprof";
  request.filters = ParseFilter(kProfileCollectionFilter);
  // This is a save request with the create prompt but without the overwrite prompt that
  // OnCleanFile uses, as the chosen file is opened here and not replaced.
  request.options = kHideReadOnly | kCreatePrompt;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  TK6200ProfFileCls dialog(ui_);
  std::string message = dialog.OpenCollection(chosen->path);
  // A message does not end the handler: it is shown first, and the dialog opens after it.
  if (!message.empty()) ui_.MessageBox(message);
  RunModal(dialog);
}

// Opens the same dialog as OnEditFile, but without asking for a file first.
void CTK6200Dlg::OnNewFile() {
  TK6200ProfFileCls dialog(ui_);
  dialog.OpenCollection(std::string());
  RunModal(dialog);
}

void CTK6200Dlg::OnEditList() {
  FileDialogRequest request;
  request.defaultExtension = "LST";
  request.filters = ParseFilter(kPlayListOpenFilter);
  request.options = kHideReadOnly | kCreatePrompt;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  TK6200PlayListDlg dialog(ui_, this);
  std::string message = dialog.OpenPlayList(chosen->path);
  if (!message.empty()) ui_.MessageBox(message);
  RunModal(dialog);
}

// Skips OpenPlayList, so the dialog starts in the state its constructor gives it.
void CTK6200Dlg::OnNewList() {
  TK6200PlayListDlg dialog(ui_, this);
  RunModal(dialog);
}

void CTK6200Dlg::OnInfo() {
  FileDialogRequest request;
  request.defaultExtension = kWaveDefaultExtension;
  request.filters = ParseFilter(kWaveFileFilter);
  request.options = kFileMustExist;
  auto chosen = ui_.ChooseFile(request);
  if (!chosen) return;
  TK6200FileInfoDlg dialog(chosen->path, ui_);
  RunModal(dialog);
}

// Asks for the source and then the target; cancelling either one returns before CleanDataFile is
// called, so no file is touched.
void CTK6200Dlg::OnCleanFile() {
  FileDialogRequest open;
  open.defaultExtension = kWaveDefaultExtension;
  open.filters = ParseFilter(kWaveFileFilter);
  open.options = kFileMustExist;
  auto source = ui_.ChooseFile(open);
  if (!source) return;

  FileDialogRequest save;
  save.save = true;
  save.defaultExtension = kCleanSaveDefaultExtension;
  // Derived from the source path, which is why the source has to be chosen first.
  save.initialName = SuggestCleanName(source->path);
  save.filters = ParseFilter(kWaveFileFilter);
  save.options = kHideReadOnly | kOverwritePrompt;
  auto target = ui_.ChooseFile(save);
  if (!target) return;

  CleanResult result = CleanDataFile(source->path, target->path);
  // A failure without a message ends with no message box here.
  if (!result.ok && !result.message.empty()) ui_.MessageBox(result.message);
}

// Cancelling does not stop this handler: with no folder, or an empty one, the dialog opens on
// ListFallbackFolder instead.
void CTK6200Dlg::OnFileManagement() {
  auto folder = ui_.ChooseFolder(std::string(), std::string());
  CFileHandlingList dialog(folder && !folder->empty() ? *folder : ListFallbackFolder(), ui_, this);
  RunModal(dialog);
}

QMenu* CTK6200Dlg::CreateContextMenu() {
  // The About entry lives where the system menu would offer it; window managers do not
  // let programs add to their window menus.
  auto* menu = new QMenu(this);
  menu->addAction(QString::fromUtf8(kAboutMenuText), this, [this] { ShowAbout(); });
  return menu;
}

void CTK6200Dlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  // popup returns at once while the menu is still open, so the menu cannot be deleted here.
  // Without this attribute each right click would leave another menu behind until the window is
  // destroyed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void CTK6200Dlg::ShowAbout() {
  CAboutDlg about(this);
  RunModal(about);
}

}  // namespace tk6200::gui
