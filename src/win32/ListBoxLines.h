#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tk6200::win32 {

// The selected line of a list box; nullopt when none is.
std::optional<std::size_t> SelectedListLine(HWND list);
// Shows the lines and the selection; a list that already shows them is left alone, so
// a double click survives the selection change before it.
void ShowListLines(HWND list, const std::vector<std::string>& lines,
                   std::optional<std::size_t> selected);

}  // namespace tk6200::win32
