#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "card/CardGuard.h"
#include "datafiles/Guano.h"
#include "ui/SurveySettings.h"
#include "win32/GuiThreadInteraction.h"
#include "win32/StatusPaneControl.h"
#include "win32/Win32UserInteraction.h"

namespace tk6200::win32 {

// The program's main window, a modeless dialog from its template: the card selector, one
// button per operation, the status pane and the progress bar. Card work runs on a working
// thread; the window keeps painting, shows the log lines as they come, and keeps its
// buttons and card selector disabled until the work is done.
class MainWindow {
 public:
  using CardJob = void (*)(const CardChoice&, StatusPane&, UserInteraction&);

  // images: card images named on the command line, listed beside the removable drives.
  MainWindow(HINSTANCE instance, Win32UserInteraction& ui, std::vector<std::string> images);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Shows the window and runs the program's message loop until the window is closed.
  int Run();

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int id, int code);
  void Close();
  void OnFileManagement();
  void OnCleanFile();
  void OnInfo();

  int FillCardList();
  CardChoice SelectedCard() const;
  void OnCardSelected();
  void CheckSelection();
  void ShowCardReadiness();
  void StartCardJob(CardJob job);
  // Runs `work` on the working thread with the window's buttons disabled and the progress
  // bar following what it reports; `then` runs on the window's thread once it is done.
  void StartWork(std::function<void(UserInteraction&)> work, std::function<void()> then);
  void OnWorkDone();
  void SetBusy(bool busy);
  void ShowProgress();
  void AddStatusLine(const std::string& text);
  void OnEditFile();
  void OnNewFile();
  void OnEditList();
  // "Survey...": the GUANO settings of the cleaned copies from now on.
  void OnSurveyFields();
  void ShowHelpMenu();
  void ShowAbout();
  void EnableControl(int id, bool enabled);

  HINSTANCE instance_;
  Win32UserInteraction& ui_;
  std::vector<std::string> images_;
  HWND dialog_ = nullptr;
  HWND cards_ = nullptr;
  HWND progress_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::unique_ptr<StatusPaneControl> pane_;
  std::unique_ptr<GuiThreadInteraction> workUi_;
  // The roots of the listed cards; each selector item's data is its index here.
  std::vector<std::string> roots_;
  // What "Survey..." took last, and the GUANO settings of cleaned copies it gives.
  ui::SurveyEntries surveyEntries_;
  GuanoSettings survey_;
  std::thread worker_;
  std::function<void()> afterWork_;
  bool busy_ = false;
  ULONGLONG busySince_ = 0;
  std::vector<std::pair<HWND, bool>> enabledBefore_;
};

}  // namespace tk6200::win32
