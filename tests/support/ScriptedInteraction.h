#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/UserInteraction.h"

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
  // Every progress report, as (done, total).
  std::vector<std::pair<uint64_t, uint64_t>> progress;

  MsgResult MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
  std::optional<ChosenFile> ChooseFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& startFolder) override;
  void BeginWaitCursor() override {
    ++waitDepth;
    ++waitBegins;
  }
  void EndWaitCursor() override { --waitDepth; }
  bool ReportProgress(uint64_t done, uint64_t total) override {
    progress.emplace_back(done, total);
    return true;
  }

  std::vector<std::string> Texts() const;

  // The question before erasing recordings no archive holds: asked texts, and the answer
  // (Yes unless a test of that question says otherwise).
  std::vector<std::string> eraseQuestions;
  MsgResult eraseAnswer = MsgResult::kYes;
  MsgResult ConfirmErasingRecordings(const std::string& text) override {
    eraseQuestions.push_back(text);
    return eraseAnswer;
  }
};

}  // namespace tk6200::test
