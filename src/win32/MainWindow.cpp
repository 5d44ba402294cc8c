/*
 * Runs the program's main dialog and its message loop. Commands open further dialogs or start long
 * work. StartWork is the way onto the worker thread: SetBusy greys out the buttons and the card
 * selector, the worker talks to the user through workUi_ and posts kWorkDoneMessage, and
 * OnWorkDone joins it, restores the controls and runs the follow-up step. busy_ therefore allows
 * one job at a time. The selected card is found through roots_, which the selector's item data
 * indexes, and it decides which of the card buttons are enabled.
 */
#include "win32/MainWindow.h"

#include <commctrl.h>

#include <cerrno>
#include <memory>

#include "app/OperationLog.h"
#include "card/CardList.h"
#include "card/check/CardReadiness.h"
#include "datafiles/BatchClean.h"
#include "datafiles/CleanFile.h"
#include "datafiles/FileInfo.h"
#include "platform/CardAccess.h"
#include "platform/windows/WideText.h"
#include "ui/CardJobs.h"
#include "ui/CardSelection.h"
#include "ui/CleanFileJob.h"
#include "ui/app/MainWindowFiles.h"
#include "win32/FileInfoDialog.h"
#include "win32/FileManagementDialog.h"
#include "win32/OffloadDialog.h"
#include "win32/PlayListDialog.h"
#include "win32/ProfileCollectionDialog.h"
#include "win32/SurveyFieldsDialog.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {
namespace {

// Must differ from kRunOnGuiThreadMessage (WM_APP + 1), which the same window handles.
constexpr UINT kWorkDoneMessage = WM_APP + 2;
constexpr UINT_PTR kProgressTimer = 1;
// Short work shows no progress; longer work a bar or, of an unknown amount, a moving one.
constexpr ULONGLONG kProgressDelayMs = 400;
// The bar's range; amounts of any size are scaled to it in ShowProgress.
constexpr int kProgressSteps = 1000;

std::string WindowText(HWND window) {
  // Room for the terminator, which the count returned by GetWindowTextW leaves out, so the resize
  // removes it.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Utf8FromWide(text);
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, Win32UserInteraction& ui,
                       std::vector<std::string> images)
    : instance_(instance), ui_(ui), images_(std::move(images)) {}

MainWindow::~MainWindow() {
  // Destroying a std::thread that is still joinable ends the program, so it is joined first.
  if (worker_.joinable()) worker_.join();
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

int MainWindow::Run() {
  // The pointer to this object travels as the creation parameter and reaches DialogProc with
  // WM_INITDIALOG.
  dialog_ = CreateDialogParamW(instance_, MAKEINTRESOURCEW(IDD_MAIN), nullptr, DialogProc,
                               reinterpret_cast<LPARAM>(this));
  if (dialog_ == nullptr) return 1;
  ShowWindow(dialog_, SW_SHOW);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Handles Tab, Enter, Escape and the like for the modeless dialog; a message it has taken must
    // not be dispatched again.
    if (dialog_ != nullptr && IsDialogMessageW(dialog_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

INT_PTR CALLBACK MainWindow::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<MainWindow*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // Set here because OnInitDialog needs the handle before CreateDialogParamW has returned it to
    // Run.
    self->dialog_ = dialog;
    self->OnInitDialog();
    return TRUE;
  }
  // Messages that come before WM_INITDIALOG find no pointer stored yet and are left to the default
  // handling.
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The function lives in the sending thread's call; the pointer stays valid because
    // SendMessageW waits until this case returns.
    case kRunOnGuiThreadMessage:
      (*reinterpret_cast<const std::function<void()>*>(lParam))();
      return TRUE;
    case kWorkDoneMessage:
      OnWorkDone();
      return TRUE;
    case WM_TIMER:
      if (wParam == kProgressTimer) ShowProgress();
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a WM_SYSCOMMAND id itself, so they are masked off;
      // IDM_ABOUT must have them all zero to match.
      if ((wParam & 0xFFF0) == IDM_ABOUT) {
        ShowAbout();
        return TRUE;
      }
      return FALSE;
    case WM_SETCURSOR:
      // The TRUE stored in DWLP_MSGRESULT stops further cursor handling, which would put the arrow
      // back.
      if (ui_.Waiting()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      Close();
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return TRUE;
    default:
      (void)lParam;
      return FALSE;
  }
}

void MainWindow::OnInitDialog() {
  cards_ = GetDlgItem(dialog_, IDC_CARD_SELECTOR);
  progress_ = GetDlgItem(dialog_, IDC_PROGRESS);
  // The pane and workUi_ come before FillCardList, which may already write status lines through
  // them.
  pane_ = std::make_unique<StatusPaneControl>(dialog_, GetDlgItem(dialog_, IDC_STATUS_PANE));
  workUi_ = std::make_unique<GuiThreadInteraction>(ui_, dialog_);
  workUi_->SetStatusSink([this](const std::string& line) { AddStatusLine(line); });
  ui_.SetMainWindow(dialog_);
  SendMessageW(progress_, PBM_SETRANGE32, 0, kProgressSteps);

  // The About entry in the system menu.
  wchar_t about[64] = {};
  if (LoadStringW(instance_, IDS_ABOUT, about, 64) > 0) {
    // FALSE gives this window's own copy of the system menu, which may be changed.
    HMENU menu = GetSystemMenu(dialog_, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUT, about);
  }
  bigIcon_ =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  SendMessageW(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

  // Filling selects no entry, so CheckSelection then sets the buttons to their state without a
  // card.
  FillCardList();
  CheckSelection();
}

void MainWindow::OnCommand(int id, int code) {
  if (id == IDC_CARD_SELECTOR) {
    if (code == CBN_SELCHANGE) OnCardSelected();
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDCANCEL:  // Escape and the close box
    case IDC_EXIT:
      Close();
      return;
    case IDC_REFRESH:
      FillCardList();
      return;
    case IDC_HELP_BUTTON:
      ShowHelpMenu();
      return;
    case IDC_FORMAT:
      StartCardJob(ui::FormatButton);
      return;
    case IDC_TRANSFER_FILE:
      StartCardJob(ui::TransferFileButton);
      return;
    case IDC_TRANSFER_FIRMWARE:
      StartCardJob(ui::TransferFirmwareButton);
      return;
    case IDC_TRANSFER_LIST:
      StartCardJob(ui::TransferListButton);
      return;
    case IDC_EDIT_FILE:
      OnEditFile();
      return;
    case IDC_NEW_FILE:
      OnNewFile();
      return;
    case IDC_EDIT_LIST:
      OnEditList();
      return;
    case IDC_NEW_LIST: {
      PlayListDialog dialog(instance_, ui_);
      dialog.Run(dialog_);
      return;
    }
    case IDC_INFO:
      OnInfo();
      return;
    case IDC_CLEAN_FILE:
      OnCleanFile();
      return;
    case IDC_FILE_MANAGEMENT:
      OnFileManagement();
      return;
    case IDC_SURVEY_FIELDS:
      OnSurveyFields();
      return;
    case IDC_OFFLOAD: {
      OffloadDialog dialog(instance_, ui_, SelectedCard().root);
      dialog.Run(dialog_);
      return;
    }
    default:
      // Enter outside a button (IDOK) does nothing: no default button writes to a card.
      return;
  }
}

void MainWindow::OnFileManagement() {
  // Browsing starts in the program's current folder.
  std::wstring current(MAX_PATH * 4, L'\0');
  // The returned length leaves out the terminator and cuts the buffer to the path; a failure
  // returns 0 and leaves it empty.
  current.resize(GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
  auto folder = ui_.ChooseFolder(std::string(), Utf8FromWide(current));
  // A cancelled choice lists nothing.
  if (!folder) return;
  // A choice that was made but is empty falls back to ListFallbackFolder; only a missing one
  // counts as cancelled.
  FileManagementDialog dialog(instance_, ui_, !folder->empty() ? *folder : ListFallbackFolder());
  dialog.Run(dialog_);
}

void MainWindow::OnInfo() {
  auto chosen = ui::ChooseRecordingForInfo(ui_);
  if (!chosen) return;
  FileInfoDialog dialog(instance_, ui_, *chosen);
  dialog.Run(dialog_);
}

void MainWindow::OnSurveyFields() {
  SurveyFieldsDialog dialog(instance_, ui_, surveyEntries_);
  if (!dialog.Run(dialog_)) return;
  // Kept in the window, so the next opening starts with these entries and the next OnCleanFile
  // uses these settings.
  surveyEntries_ = dialog.Entries();
  survey_ = dialog.Settings();
  AddStatusLine(ui::SurveyStatusLine(survey_, surveyEntries_.zone));
}

void MainWindow::OnCleanFile() {
  if (busy_) return;
  auto sources = ui::ChooseRecordingsToClean(ui_);
  if (!sources) return;
  // Copied into the work, so that the worker thread does not read survey_ itself.
  const GuanoSettings survey = survey_;
  // Several recordings go into one chosen folder; otherwise the first one goes to a chosen target
  // file.
  if (sources->size() > 1) {
    auto folder = ui::ChooseCleanFolder(*sources, ui_);
    if (!folder) return;
    // Many recordings take a while: they are cleaned off the window's thread, the bar
    // counting the recordings.
    auto outcome = std::make_shared<BatchCleanOutcome>();
    // Both functions share one outcome: the worker fills it, and the second function reads it on
    // the window's thread after OnWorkDone has joined the worker, so it needs no lock.
    StartWork(
        [outcome, sources, folder = *folder, survey](UserInteraction& work) {
          *outcome = CleanIntoFolder(
              *sources, folder, CleanMetadata::kGuano,
              [&work](std::size_t done, std::size_t total, const std::string&) {
                return work.ReportProgress(done, total);
              },
              survey);
        },
        [this, outcome, sources, folder = *folder] {
          for (const std::string& line :
               ui::BatchCleanStatusLines(*outcome, sources->size(), folder))
            AddStatusLine(line);
          if (std::string message = ui::BatchCleanShortfallMessage(*outcome, sources->size());
              !message.empty())
            ui_.MessageBox(message);
        });
    return;
  }
  const std::string source = sources->front();
  const std::optional<std::string> target = ui::ChooseCleanTarget(source, ui_);
  if (!target) return;
  // A recording of gigabytes takes a while: the bar counts its sample bytes.
  auto result = std::make_shared<CleanResult>();
  // As in the batch case, result is shared by the two functions and read only after the join.
  StartWork(
      [result, source, target = *target, survey](UserInteraction& work) {
        *result = CleanDataFile(
            source, target, true, CleanMetadata::kGuano,
            [&work](uint64_t done, uint64_t all) { work.ReportProgress(done, all); }, survey);
      },
      [this, result, target = *target] {
        // A failure with an empty message ends without a box and without a status line.
        if (!result->ok && !result->message.empty()) ui_.MessageBox(result->message);
        if (result->ok) AddStatusLine("Cleaned copy written to " + target);
      });
}

void MainWindow::Close() {
  // The work must finish first.
  if (busy_) return;
  // Leads to WM_DESTROY, whose PostQuitMessage ends the loop in Run.
  DestroyWindow(dialog_);
}

int MainWindow::FillCardList() {
  SendMessageW(cards_, CB_RESETCONTENT, 0, 0);
  roots_.clear();
  for (const CardItem& card :
       ui::SelectableCards(images_, [this](const std::string& line) { AddStatusLine(line); })) {
    const LRESULT index = SendMessageW(cards_, CB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>(WideFromUtf8(card.Text()).c_str()));
    // A card that could not be added gets no root either. If the third of four cards fails, the
    // fourth stores 2 as its item data, which is its place in roots_.
    if (index < 0) continue;
    // The index into roots_ is stored with the entry, so the lookup does not depend on the entry's
    // position, which can differ in a sorted box.
    SendMessageW(cards_, CB_SETITEMDATA, static_cast<WPARAM>(index),
                 static_cast<LPARAM>(roots_.size()));
    roots_.push_back(card.root);
  }
  return static_cast<int>(roots_.size());
}

CardChoice MainWindow::SelectedCard() const {
  const LRESULT index = SendMessageW(cards_, CB_GETCURSEL, 0, 0);
  if (index < 0) return CardChoice{};
  const auto item = static_cast<size_t>(SendMessageW(cards_, CB_GETITEMDATA, index, 0));
  // Also catches CB_ERR, which becomes a huge number as a size_t.
  if (item >= roots_.size()) return CardChoice{};
  return CardChoice{WindowText(cards_), roots_[item]};
}

void MainWindow::OnCardSelected() {
  // Goes first because it may clear the selection; the readiness check must see what is left.
  CheckSelection();
  ShowCardReadiness();
}

void MainWindow::CheckSelection() {
  const bool selected = SendMessageW(cards_, CB_GETCURSEL, 0, 0) >= 0;
  // nullopt tells SelectCard that no card is selected, apart from a card whose root is empty.
  const ui::CardSelectionOutcome outcome = ui::SelectCard(
      selected ? std::optional<std::string>(SelectedCard().root) : std::nullopt, ui_);
  // CB_SETCURSEL raises no CBN_SELCHANGE, so clearing the selection does not lead back into
  // OnCardSelected.
  if (!outcome.keepSelection) SendMessageW(cards_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EnableControl(IDC_TRANSFER_FILE, outcome.buttons.transferFile);
  EnableControl(IDC_TRANSFER_FIRMWARE, outcome.buttons.transferFirmware);
  EnableControl(IDC_TRANSFER_LIST, outcome.buttons.transferList);
  EnableControl(IDC_INFO, outcome.buttons.info);
  EnableControl(IDC_CLEAN_FILE, outcome.buttons.cleanFile);
}

void MainWindow::ShowCardReadiness() {
  // Runs on the window's thread and reads the card there, so it keeps out while a job may be
  // working on it.
  if (busy_) return;
  const CardChoice card = SelectedCard();
  if (card.Empty()) return;
  CardReadiness readiness;
  {
    WaitCursor wait(ui_);
    readiness = CheckCardReadiness(card.root);
  }
  AddStatusLine(ui::CardCheckLines(readiness, card.root));
}

void MainWindow::StartCardJob(CardJob job) {
  // StartWork checks this too, but only after the echo below would have been switched on for the
  // work already running.
  if (busy_) return;
  // Read here on the window's thread and copied into the job, which then needs no access to the
  // selector.
  const CardChoice card = SelectedCard();
  // The questions of card work are also written into the status pane.
  workUi_->SetBoxEcho(true);
  StartWork([this, job, card](UserInteraction& work) { job(card, *pane_, work); },
            // What the card holds now: a job may have made it ready or left it not ready.
            [this] { ShowCardReadiness(); });
}

void MainWindow::StartWork(std::function<void(UserInteraction&)> work, std::function<void()> then) {
  if (busy_) return;
  // Comes before the thread starts, because it resets the progress; done later, it could wipe out
  // what the work has already reported.
  SetBusy(true);
  afterWork_ = std::move(then);
  // Assigning to a std::thread that is still joinable ends the program. OnWorkDone joins the old
  // one before it clears busy_, so worker_ is free here.
  worker_ = std::thread([this, work = std::move(work)] {
    work(*workUi_);
    // Posted, not sent: OnWorkDone waits for this thread to end, and a send would wait for
    // OnWorkDone, so the two would block each other.
    PostMessageW(dialog_, kWorkDoneMessage, 0, 0);
  });
}

void MainWindow::OnWorkDone() {
  if (worker_.joinable()) worker_.join();
  // Only card jobs switch the echo on, so it is switched off here before other work can start.
  workUi_->SetBoxEcho(false);
  // Must come before the follow-up: ShowCardReadiness, for one, returns at once while busy_ is
  // set.
  SetBusy(false);
  // Moved out before the call, since a follow-up that starts new work stores its own function in
  // afterWork_.
  std::function<void()> then = std::move(afterWork_);
  afterWork_ = nullptr;
  if (then) then();
}

void MainWindow::SetBusy(bool busy) {
  busy_ = busy;
  if (busy) {
    // Every button and the card selector wait for the work.
    enabledBefore_.clear();
    for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t kind[32] = {};
      GetClassNameW(child, kind, 32);
      // Group boxes have the window class Button as well; they are told apart by style and stay as
      // they are.
      const bool button = lstrcmpiW(kind, L"Button") == 0 &&
                          (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX;
      if (!button && child != cards_) continue;
      // The state before the work is noted, so a button that was already greyed out is not enabled
      // at the end.
      enabledBefore_.emplace_back(child, IsWindowEnabled(child) != FALSE);
      EnableWindow(child, FALSE);
    }
    workUi_->ResetProgress();
    busySince_ = GetTickCount64();
    SetTimer(dialog_, kProgressTimer, 100, nullptr);
  } else {
    KillTimer(dialog_, kProgressTimer);
    SendMessageW(progress_, PBM_SETPOS, 0, 0);
    // Puts back the noted states, including changes EnableControl made to them during the work.
    for (const auto& [window, enabled] : enabledBefore_) EnableWindow(window, enabled);
    enabledBefore_.clear();
  }
}

void MainWindow::ShowProgress() {
  const GuiThreadInteraction::Progress amount = workUi_->CurrentProgress();
  int position = 0;
  // An open question also holds the bar at 0, since the work is then waiting for the user.
  if (GetTickCount64() - busySince_ >= kProgressDelayMs && !workUi_->QuestionOpen()) {
    // With a known total, 300 of 1200 gives 300 * 1000 / 1200 = 250; done is capped at the total,
    // so the bar cannot overrun. Without one, the bar moves a step every 20 ms: after 5000 ms it
    // stands at 250, and after 20 seconds it begins again.
    if (amount.total > 0) {
      position = static_cast<int>(std::min<uint64_t>(amount.done, amount.total) * kProgressSteps /
                                  amount.total);
    } else {
      // An unknown amount: the bar runs through and starts again.
      position = static_cast<int>(((GetTickCount64() - busySince_) / 20) % kProgressSteps);
    }
  }
  SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void MainWindow::AddStatusLine(const std::string& text) {
  // The line break goes in front, so an entry starts on a new line whatever the pane ends with.
  pane_->Append("\n" + TimeOfDayText() + " " + text);
}

void MainWindow::OnEditFile() {
  auto chosen = ui::ChooseCollectionToEdit(ui_);
  if (!chosen) return;
  ProfileCollectionDialog dialog(instance_, ui_);
  if (std::string message = dialog.OpenCollection(*chosen); !message.empty()) {
    // A collection that could not be read is not edited: saving would replace the file.
    ui_.MessageBox(message);
    return;
  }
  dialog.Run(dialog_);
}

void MainWindow::OnNewFile() {
  ProfileCollectionDialog dialog(instance_, ui_);
  dialog.OpenCollection(std::string());
  dialog.Run(dialog_);
}

void MainWindow::OnEditList() {
  auto chosen = ui::ChoosePlayListToEdit(ui_);
  if (!chosen) return;
  PlayListDialog dialog(instance_, ui_);
  if (std::string message = dialog.OpenPlayList(*chosen); !message.empty()) {
    // A list that could not be read is not edited: saving the empty editor would replace
    // the file.
    ui_.MessageBox(message);
    return;
  }
  dialog.Run(dialog_);
}

void MainWindow::ShowHelpMenu() {
  HMENU menu = CreatePopupMenu();
  wchar_t about[64] = {};
  LoadStringW(instance_, IDS_ABOUT, about, 64);
  AppendMenuW(menu, MF_STRING, IDM_ABOUT, about);
  RECT help{};
  GetWindowRect(GetDlgItem(dialog_, IDC_HELP_BUTTON), &help);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead of
  // sending a command. The menu opens at the button's lower left corner, in screen coordinates.
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, help.left,
                                    help.bottom, 0, dialog_, nullptr);
  // A popup menu that belongs to no window is not freed with one, so it is destroyed here.
  DestroyMenu(menu);
  if (chosen == IDM_ABOUT) ShowAbout();
}

void MainWindow::ShowAbout() {
  DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_ABOUT), dialog_, AboutProc, 0);
}

// During work the new state goes into enabledBefore_ instead of the window. Enabling the control
// directly would make it usable in the middle of a job, and SetBusy(false) would then overwrite it
// with the older state.
void MainWindow::EnableControl(int id, bool enabled) {
  HWND control = GetDlgItem(dialog_, id);
  if (busy_) {
    // Restored when the work is done.
    for (auto& [window, before] : enabledBefore_)
      if (window == control) before = enabled;
    return;
  }
  EnableWindow(control, enabled ? TRUE : FALSE);
}

}  // namespace tk6200::win32
