#pragma once

namespace tk6200 {

// A rectangle in client coordinates (right and bottom exclusive).
struct LayoutRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The client area and the four controls of the file management dialog.
struct FileListLayout {
  LayoutRect client;
  LayoutRect list;
  LayoutRect copyButton;
  LayoutRect exportButton;
  LayoutRect closeButton;
};

// Places the controls for a new client size relative to the reference taken once: the
// list grows with the window, the left buttons move down, "Close" moves right and down.
FileListLayout PlaceFileListControls(const FileListLayout& reference, int clientWidth,
                                     int clientHeight);

}  // namespace tk6200
