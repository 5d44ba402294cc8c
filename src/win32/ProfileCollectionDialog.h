#pragma once

#include <windows.h>
#undef MessageBox

#include <optional>
#include <string>

#include "profiles/ProfileCollection.h"
#include "ui/UserInteraction.h"

namespace tk6200::win32 {

inline constexpr const char* kProfileCollectionFilter =
    "Profile Files (*.kvprof)|*.kvprof|All Files (*.*)|*.*||";
inline constexpr const char* kSingleProfileFilter =
    "Single Profile Files (*.kvspro)|*.kvspro|All Files (*.*)|*.*||";

// The dialog that puts together one profile collection file (dialog 131): up to ten
// profiles by name, added, edited, deleted, saved one by one, and the file written.
class ProfileCollectionDialog {
 public:
  ProfileCollectionDialog(HINSTANCE instance, UserInteraction& ui) : instance_(instance), ui_(ui) {}
  // An empty path: a new collection. Returns the reading's message.
  std::string OpenCollection(const std::string& path) { return collection_.OpenCollection(path); }
  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(int id, int code);
  void OnInit();
  void SetButtonStates();
  std::optional<size_t> SelectedLine() const;
  bool EditWithUniqueName(ProfileRec& record, std::optional<size_t> line);
  void OnAddNew();
  void OnAddSaved();
  void OnEdit();
  void OnDelete();
  void OnSaveProfile();
  void OnSaveFile();
  void ShowFileInTitle();

  HINSTANCE instance_;
  UserInteraction& ui_;
  HWND dialog_ = nullptr;
  ProfileCollection collection_;
};

}  // namespace tk6200::win32
