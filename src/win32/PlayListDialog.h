#pragma once

#include <windows.h>
#undef MessageBox

#include <optional>
#include <string>

#include "playlist/PlayList.h"
#include "ui/UserInteraction.h"

namespace tk6200::win32 {

inline constexpr const char* kPlayListOpenFilter =
    "Play List Files (*.LST)|*.LST|All Files (*.*)|*.*||";
inline constexpr const char* kPlayListSaveFilter = "Play list (*.LST)|*.LST|All Files (*.*)|*.*||";
inline constexpr const char* kPlayListAddFilter = "Wave Files (*.WAV)|*.WAV|All Files (*.*)|*.*||";
inline constexpr const char* kPlayListFullText = "A play list holds at most 250 files.";

// The editor of one play list (dialog 132): WAV file names in playing order, added,
// deleted and moved, and the file written.
class PlayListDialog {
 public:
  PlayListDialog(HINSTANCE instance, UserInteraction& ui) : instance_(instance), ui_(ui) {}
  // Returns the reading's message.
  std::string OpenPlayList(const std::string& path) { return playList_.OpenPlayList(path); }
  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(int id, int code);
  void OnInit();
  void SetButtonStates();
  std::optional<size_t> SelectedLine() const;
  void OnAdd();
  void OnDelete();
  void OnMove(bool up);
  void OnSaveFile();

  HINSTANCE instance_;
  UserInteraction& ui_;
  HWND dialog_ = nullptr;
  PlayList playList_;
};

}  // namespace tk6200::win32
