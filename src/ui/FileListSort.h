#pragma once

#include <cstddef>
#include <string>

#include "datafiles/RecordedFileList.h"

namespace tk6200::ui {

// The text by which a row of the file list sorts under a column heading: the list's own
// name order for the file name (the row's place in it), the recording date's digits
// (year first, so text order is time order), and the cell text without letter case for
// the other columns.
std::string FileListSortKey(const ListedFile& file, std::size_t nameOrderRow, int column);

}  // namespace tk6200::ui
