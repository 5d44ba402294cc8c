#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/UserInteraction.h"

namespace tk6200::test {

// Answers every question from a script and records what was shown.
class ScriptedInteraction : public UserInteraction {
 public:
  struct Shown {
    std::string text;
    MsgButtons buttons;
    MsgIcon icon;
  };

  // Answers for message boxes, in order; when none is left, Ok for Ok boxes and Yes/No
  // boxes get No.
  std::deque<MsgResult> answers;
  // Files for the file dialogs, in order; nullopt is a cancel. None left: cancel.
  std::deque<std::optional<std::string>> files;
  std::deque<std::optional<std::string>> folders;

  std::vector<Shown> shown;
  std::vector<FileDialogRequest> fileRequests;
  int waitDepth = 0;
  int waitBegins = 0;

  MsgResult MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
  std::optional<ChosenFile> ChooseFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& startFolder) override;
  void BeginWaitCursor() override {
    ++waitDepth;
    ++waitBegins;
  }
  void EndWaitCursor() override { --waitDepth; }

  std::vector<std::string> Texts() const;
};

}  // namespace tk6200::test
