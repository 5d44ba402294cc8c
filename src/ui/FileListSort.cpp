#include "ui/FileListSort.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace tk6200::ui {
namespace {

constexpr int kNameColumn = 0;
constexpr int kDateColumn = 1;

}  // namespace

std::string FileListSortKey(const ListedFile& file, std::size_t nameOrderRow, int column) {
  if (column == kNameColumn) {
    char key[24];
    std::snprintf(key, sizeof key, "%020zu", nameOrderRow);
    return key;
  }
  if (column == kDateColumn) {
    // The recorder writes YYMMDD then hhmmss, with or without separators; a file without
    // a date sorts first.
    std::string digits;
    for (char c : file.header.recordingDate)
      if (std::isdigit(static_cast<unsigned char>(c)) != 0) digits += c;
    return digits;
  }
  const std::vector<std::string> cells = ListRowCells(file);
  if (column < 0 || static_cast<std::size_t>(column) >= cells.size()) return {};
  std::string key = cells[static_cast<std::size_t>(column)];
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace tk6200::ui
