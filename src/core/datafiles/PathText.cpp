#include "datafiles/PathText.h"

namespace tk6200::pathtext {

std::string SuggestionBaseName(const std::string& path) {
  auto last = path.find_last_of(kSeparator);
  if (last != std::string::npos) return path.substr(last + 1);
#ifdef _WIN32
  auto colon = path.find(':');
  if (colon != std::string::npos) return path.substr(colon + 1);
#endif
  return path;
}

std::string CopySourceName(const std::string& path) {
#ifdef _WIN32
  auto last = path.find_last_of("\\:");
#else
  auto last = path.find_last_of(kSeparator);
#endif
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string FolderPart(const std::string& path) {
  auto last = path.find_last_of(kSeparator);
  if (last == std::string::npos) return ".";
  if (last == 0) return std::string(1, kSeparator);
  return path.substr(0, last);
}

}  // namespace tk6200::pathtext
