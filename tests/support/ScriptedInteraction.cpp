/*
 * Plays the user from queues that a test fills beforehand, taking one entry from the front per
 * call. Message boxes and file requests are recorded before the queue is looked at, so those that
 * end in a default or a cancel are recorded too. Folder choices leave no record.
 */
#include "support/ScriptedInteraction.h"

#include <algorithm>

namespace tk6200::test {

MsgResult ScriptedInteraction::MessageBox(const std::string& text, MsgButtons buttons,
                                          MsgIcon icon) {
  shown.push_back({text, buttons, icon});
  if (!answers.empty()) {
    MsgResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  switch (buttons) {
    case MsgButtons::kOk:
    case MsgButtons::kOkCancel:
      return MsgResult::kOk;
    default:
      return MsgResult::kNo;
  }
}

std::optional<ChosenFile> ScriptedInteraction::ChooseFile(const FileDialogRequest& request) {
  fileRequests.push_back(request);
  if (files.empty()) return std::nullopt;
  auto next = files.front();
  files.pop_front();
  // A scripted cancel has been taken off the queue by now, so the next dialog gets the entry after
  // it.
  if (!next) return std::nullopt;
  ChosenFile chosen{*next, "", {}};
  // Several files of one multiple choice are scripted as one text, a line each.
  if ((request.options & kAllowMultiSelect) != 0 && next->find('\n') != std::string::npos) {
    // "/a/x.wav\n/a/y.wav" gives two paths, and the first also serves as the single path and sets
    // the extension.
    for (size_t at = 0; at <= next->size();) {
      size_t end = std::min(next->find('\n', at), next->size());
      chosen.paths.push_back(next->substr(at, end - at));
      at = end + 1;
    }
    chosen.path = chosen.paths.front();
    next = chosen.path;
  }
  auto slash = next->find_last_of('/');
  auto dot = next->find_last_of('.');
  // The dot must follow the last slash: "/a.b/file" has no extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    chosen.extension = next->substr(dot + 1);
  return chosen;
}

std::optional<std::string> ScriptedInteraction::ChooseFolder(const std::string&,
                                                             const std::string&) {
  if (folders.empty()) return std::nullopt;
  auto next = folders.front();
  folders.pop_front();
  return next;
}

std::vector<std::string> ScriptedInteraction::Texts() const {
  std::vector<std::string> texts;
  for (const auto& s : shown) texts.push_back(s.text);
  return texts;
}

}  // namespace tk6200::test
