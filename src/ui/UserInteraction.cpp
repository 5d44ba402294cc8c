/*
 * Builds the requests for open and save dialogs, turning filter text into pairs of description and
 * pattern on the way.
 */
#include "ui/UserInteraction.h"

namespace tk6200 {

std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // Text after the last bar still counts as a part, so a filter need not end in bars.
  if (!current.empty()) parts.push_back(current);
  std::vector<std::pair<std::string, std::string>> pairs;
  // "A|*.a||" gives the parts "A", "*.a" and an empty one. The empty one has no partner, so the
  // loop ends with one pair.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    pairs.emplace_back(parts[i], parts[i + 1]);
  }
  return pairs;
}

FileDialogRequest OpenExistingFileRequest(const std::string& defaultExtension,
                                          const std::string& filter) {
  FileDialogRequest request;
  request.defaultExtension = defaultExtension;
  request.filters = ParseFilter(filter);
  request.options = kFileMustExist;
  return request;
}

FileDialogRequest SaveFileRequest(const std::string& defaultExtension, const std::string& filter,
                                  const std::string& initialName, unsigned options) {
  FileDialogRequest request;
  request.save = true;
  request.defaultExtension = defaultExtension;
  request.initialName = initialName;
  request.filters = ParseFilter(filter);
  request.options = options;
  return request;
}

}  // namespace tk6200
