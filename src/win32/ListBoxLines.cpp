/*
 * Reads and sets a list box's lines and selection, changing the control only where it differs from
 * what is wanted.
 */
#include "win32/ListBoxLines.h"

#include "platform/windows/WideText.h"

namespace tk6200::win32 {
namespace {

bool ShowsLines(HWND list, const std::vector<std::wstring>& lines) {
  if (SendMessageW(list, LB_GETCOUNT, 0, 0) != static_cast<LRESULT>(lines.size())) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    // Comparing lengths first spares the copy of a line that differs anyway, and gives the buffer
    // size for LB_GETTEXT, which takes no limit itself.
    if (length != static_cast<LRESULT>(lines[i].size())) return false;
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(static_cast<std::size_t>(length));
    if (shown != lines[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> SelectedListLine(HWND list) {
  const LRESULT line = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // LB_ERR is negative and means that nothing is selected.
  if (line < 0) return std::nullopt;
  return static_cast<std::size_t>(line);
}

void ShowListLines(HWND list, const std::vector<std::string>& lines,
                   std::optional<std::size_t> selected) {
  std::vector<std::wstring> wide;
  for (const std::string& line : lines) wide.push_back(WideFromUtf8(line));
  if (!ShowsLines(list, wide)) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& line : wide)
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  // After a refill the list has no selection, so the wanted line is set again; -1 clears the
  // selection when none is wanted.
  const WPARAM wanted = selected ? static_cast<WPARAM>(*selected) : static_cast<WPARAM>(-1);
  if (SelectedListLine(list) != selected) SendMessageW(list, LB_SETCURSEL, wanted, 0);
}

}  // namespace tk6200::win32
