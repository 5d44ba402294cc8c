#pragma once

#include <windows.h>
#undef MessageBox

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "ui/OffloadJob.h"
#include "ui/UserInteraction.h"
#include "win32/ModalDialog.h"

namespace tk6200::win32 {

// "Offload": copies every file of the card (or a folder) into the archive, each verified
// before it gets its name. The work runs on a thread of its own; the dialog shows how far
// it is, and Cancel stops it between two files.
class OffloadDialog : public ModalDialog {
 public:
  OffloadDialog(HINSTANCE instance, UserInteraction& ui, std::string card)
      : instance_(instance), ui_(ui), card_(std::move(card)) {}
  ~OffloadDialog();
  void Run(HWND owner);

 private:
  bool OnInitDialog() override;
  bool OnClicked(int id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnBrowse();
  void OnOk();
  void OnCancel();
  void ShowProgress();
  void OnWorkDone();
  ui::OffloadFields Fields() const;

  HINSTANCE instance_;
  UserInteraction& ui_;
  std::string card_;
  std::thread worker_;
  bool running_ = false;
  std::string runningArchive_;  // the archive of the offload that runs
  ui::OffloadRun run_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> bytesDone_{0};
  std::atomic<uint64_t> bytesTotal_{0};
};

}  // namespace tk6200::win32
