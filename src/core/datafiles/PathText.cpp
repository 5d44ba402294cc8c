/*
 * Splits path texts at separators and joins a folder with a checked name, working on the text
 * alone without asking the file system.
 */
#include "datafiles/PathText.h"

namespace tk6200 {

bool IsPathSeparator(char c) {
  for (const char* s = kPathSeparators; *s != '\0'; ++s)
    if (c == *s) return true;
  return false;
}

std::string SuggestionBaseName(const std::string& path) {
  auto last = path.find_last_of(kPathSeparators);
  // A path that ends in a separator gives an empty name.
  if (last != std::string::npos) return path.substr(last + 1);
#ifdef _WIN32
  auto colon = path.find(':');
  if (colon != std::string::npos) return path.substr(colon + 1);
#endif
  return path;
}

std::string CopySourceName(const std::string& path) {
#ifdef _WIN32
  // Unlike SuggestionBaseName, a colon after the last backslash also splits here: "C:\a:b" gives
  // "b", not "a:b".
  auto last = path.find_last_of("\\/:");
#else
  auto last = path.find_last_of(kPathSeparators);
#endif
  return last == std::string::npos ? path : path.substr(last + 1);
}

bool IsNameInFolder(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (IsPathSeparator(c) || c == '\0') return false;
#ifdef _WIN32
    if (c == ':') return false;
#endif
  }
  return true;
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  // Empty means the name was refused, so callers must test for it before using the path.
  if (!IsNameInFolder(name)) return {};
  return folder + kPathSeparator + name;
}

std::string FolderPart(const std::string& path) {
  auto last = path.find_last_of(kPathSeparators);
  if (last == std::string::npos) return ".";
  // "/R1.WAV" gives "/", where cutting before the separator would leave nothing.
  if (last == 0) return path.substr(0, 1);
  return path.substr(0, last);
}

}  // namespace tk6200
