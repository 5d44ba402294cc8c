#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tk6200 {

enum class MsgButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
// Default: warning for Ok and OkCancel, question for YesNo and YesNoCancel.
enum class MsgIcon { kDefault, kWarning, kQuestion, kError, kInformation };
enum class MsgResult { kOk, kCancel, kYes, kNo };

// Option bits of the file dialogs, named as the recorder's users know them from the
// original program.
enum FileDialogOption : unsigned {
  kFileMustExist = 1u << 0,
  kOverwritePrompt = 1u << 1,
  kHideReadOnly = 1u << 2,
  kCreatePrompt = 1u << 3,
  // An open dialog that takes several existing files at once (ChosenFile::paths).
  kAllowMultiSelect = 1u << 4,
  kLongNames = 1u << 4,
  kEnableSizing = 1u << 5,
};

struct FileDialogRequest {
  bool save = false;             // save kind (else open kind)
  std::string defaultExtension;  // without the full stop, e.g. "kvprof"
  std::string initialName;
  // Pairs of description and pattern list, e.g. {"Profile Files (*.kvprof)", "*.kvprof"}.
  std::vector<std::pair<std::string, std::string>> filters;
  unsigned options = 0;
  // The dialog's title; empty: the usual "Open" or "Save As".
  std::string title;
};

struct ChosenFile {
  std::string path;
  std::string extension;  // the text after the last full stop of the chosen name
  // Every file chosen in a multiple choice, the first being `path`; empty otherwise.
  std::vector<std::string> paths;
};

// Everything a button press asks of the person at the screen. The desktop program shows
// real dialogs, the command-line program answers from its arguments and the terminal,
// and the tests script the answers.
class UserInteraction {
 public:
  virtual ~UserInteraction() = default;
  virtual MsgResult MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::kOk,
                               MsgIcon icon = MsgIcon::kDefault) = 0;
  virtual std::optional<ChosenFile> ChooseFile(const FileDialogRequest& request) = 0;
  // A folder picker; nullopt when cancelled.
  virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                  const std::string& startFolder) = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;

  // Work of a known amount tells how far it is: `done` of `total` units. Returns false
  // once the person asked to stop; work stops only where that is safe (between files,
  // never within a card write). May be called from a working thread.
  virtual bool ReportProgress(uint64_t done, uint64_t total) {
    (void)done;
    (void)total;
    return true;
  }
  // The question before an erase of recordings that no archive holds: Yes only on an
  // explicit answer (No is the default; the command line wants its own flag for it).
  virtual MsgResult ConfirmErasingRecordings(const std::string& text) {
    return MessageBox(text, MsgButtons::kYesNo, MsgIcon::kWarning);
  }
  // A success that shows nothing else is told with one status line.
  virtual void ShowStatus(const std::string& line) { (void)line; }
};

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
 public:
  explicit WaitCursor(UserInteraction& ui) : ui_(ui) { ui_.BeginWaitCursor(); }
  ~WaitCursor() { ui_.EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  UserInteraction& ui_;
};

// Parses a filter in the "Description|pattern|Description|pattern||" form.
std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter);

// An open dialog for one existing file, with its default extension and filter.
FileDialogRequest OpenExistingFileRequest(const std::string& defaultExtension,
                                          const std::string& filter);

// A save dialog with its default extension, filter and suggested name; by default it asks
// before an existing file is replaced.
FileDialogRequest SaveFileRequest(const std::string& defaultExtension, const std::string& filter,
                                  const std::string& initialName = {},
                                  unsigned options = kHideReadOnly | kOverwritePrompt);

}  // namespace tk6200
