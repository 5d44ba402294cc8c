/*
 * Runs one offload at a time on worker_ and keeps the dialog's controls in step with it. OnOk
 * reads the fields, locks the controls and starts the thread, which hands its byte counts over in
 * atomics; a timer turns them into the bar's position. At the end the thread stores run_ and posts
 * kWorkDone, and OnWorkDone joins it before run_ is read. running_ belongs to the window's thread
 * alone.
 */
#include "win32/OffloadDialog.h"

#include <commctrl.h>

#include <algorithm>

#include "win32/DialogText.h"
#include "win32/res/ResourceIds.h"

namespace tk6200::win32 {
namespace {

constexpr UINT kWorkDone = WM_APP + 1;
constexpr UINT_PTR kProgressTimer = 1;
constexpr int kProgressSteps = 1000;

}  // namespace

OffloadDialog::~OffloadDialog() {
  // Destroying a joinable std::thread would terminate the program; stop_ is set first so that the
  // next progress report asks the offload to end.
  if (worker_.joinable()) {
    stop_ = true;
    worker_.join();
  }
}

void OffloadDialog::Run(HWND owner) {
  RunModal(instance_, IDD_OFFLOAD, owner);
}

bool OffloadDialog::OnClicked(int id) {
  switch (id) {
    case IDC_OFFLOAD_BROWSE:
      OnBrowse();
      return true;
    case IDOK:
      OnOk();
      return true;
    case IDCANCEL:  // also Escape and the close box
      OnCancel();
      return true;
    default:
      return false;
  }
}

bool OffloadDialog::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == WM_TIMER) {
    ShowProgress();
    return true;
  }
  if (message == kWorkDone) {
    OnWorkDone();
    return true;
  }
  return false;
}

bool OffloadDialog::OnInitDialog() {
  const ui::OffloadFields fields = ui::InitialOffloadFields(card_);
  SetControlText(dialog_, IDC_OFFLOAD_CARD, fields.card);
  SetControlText(dialog_, IDC_OFFLOAD_ARCHIVE, fields.archive);
  SetControlText(dialog_, IDC_OFFLOAD_SITE, fields.site);
  SetControlText(dialog_, IDC_OFFLOAD_NAME, fields.nameTemplate);
  SendDlgItemMessageW(dialog_, IDC_OFFLOAD_PROGRESS, PBM_SETRANGE32, 0, kProgressSteps);
  return true;
}

ui::OffloadFields OffloadDialog::Fields() const {
  ui::OffloadFields fields;
  fields.card = ControlText(dialog_, IDC_OFFLOAD_CARD);
  fields.archive = ControlText(dialog_, IDC_OFFLOAD_ARCHIVE);
  fields.site = ControlText(dialog_, IDC_OFFLOAD_SITE);
  fields.nameTemplate = ControlText(dialog_, IDC_OFFLOAD_NAME);
  fields.recover = IsDlgButtonChecked(dialog_, IDC_OFFLOAD_RECOVER) == BST_CHECKED;
  return fields;
}

void OffloadDialog::OnBrowse() {
  if (running_) return;
  if (auto folder = ui::BrowseOffloadArchive(ControlText(dialog_, IDC_OFFLOAD_ARCHIVE), ui_))
    SetControlText(dialog_, IDC_OFFLOAD_ARCHIVE, *folder);
}

void OffloadDialog::OnOk() {
  if (running_) return;
  const ui::OffloadFields fields = Fields();
  if (!ui::CheckOffloadFields(fields, ui_)) return;
  // While the work runs only Cancel stays: it stops the offload between two files.
  for (int id : {IDC_OFFLOAD_CARD, IDC_OFFLOAD_ARCHIVE, IDC_OFFLOAD_BROWSE, IDC_OFFLOAD_SITE,
                 IDC_OFFLOAD_NAME, IDC_OFFLOAD_RECOVER, IDOK})
    EnableWindow(GetDlgItem(dialog_, id), FALSE);
  SetFocus(GetDlgItem(dialog_, IDCANCEL));
  running_ = true;
  runningArchive_ = fields.archive;
  // An earlier run in the same dialog may have left a stop request and byte counts behind, so they
  // are cleared before the new thread can look at them.
  stop_ = false;
  bytesDone_ = 0;
  bytesTotal_ = 0;
  SetTimer(dialog_, kProgressTimer, 100, nullptr);
  // RunOffload asks nothing: no box is ever shown from this thread.
  worker_ = std::thread([this, fields] {
    run_ = ui::RunOffload(fields, [this](const OffloadProgressInfo& info) {
      bytesDone_ = info.bytesDone;
      bytesTotal_ = info.bytesTotal;
      return !stop_.load();
    });
    // Posted, not sent: OnWorkDone joins this thread, and a send would wait for OnWorkDone, so
    // both would hang.
    PostMessageW(dialog_, kWorkDone, 0, 0);
  });
}

void OffloadDialog::OnCancel() {
  if (!running_) {
    EndDialog(dialog_, IDCANCEL);
    return;
  }
  // The dialog stays open until kWorkDone arrives.
  stop_ = true;
  EnableWindow(GetDlgItem(dialog_, IDCANCEL), FALSE);
}

void OffloadDialog::ShowProgress() {
  const uint64_t total = bytesTotal_.load();
  // The two counts are loaded separately and may stem from different reports, so done is capped at
  // total. With 3,000,000 of 8,000,000 bytes the position is 375 of 1000; a total of 0 gives 0
  // instead of a division by zero.
  const uint64_t done = std::min(bytesDone_.load(), total);
  const WPARAM position =
      total == 0 ? 0 : static_cast<WPARAM>(done * static_cast<uint64_t>(kProgressSteps) / total);
  SendDlgItemMessageW(dialog_, IDC_OFFLOAD_PROGRESS, PBM_SETPOS, position, 0);
}

void OffloadDialog::OnWorkDone() {
  worker_.join();
  KillTimer(dialog_, kProgressTimer);
  ShowProgress();
  running_ = false;
  for (int id : {IDC_OFFLOAD_CARD, IDC_OFFLOAD_ARCHIVE, IDC_OFFLOAD_BROWSE, IDC_OFFLOAD_SITE,
                 IDC_OFFLOAD_NAME, IDC_OFFLOAD_RECOVER, IDOK, IDCANCEL})
    EnableWindow(GetDlgItem(dialog_, id), TRUE);
  // When this is false the dialog stays, with its fields enabled for another run.
  if (ui::ReportOffload(run_, runningArchive_, ui_)) EndDialog(dialog_, IDOK);
}

}  // namespace tk6200::win32
