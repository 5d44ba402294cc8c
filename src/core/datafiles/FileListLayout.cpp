/*
 * Computes where the dialog's controls go for a client size by shifting edges of a reference
 * layout by the change in width and height.
 */
#include "datafiles/FileListLayout.h"

namespace tk6200 {
namespace {

LayoutRect Moved(const LayoutRect& r, int dx, int dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

FileListLayout PlaceFileListControls(const FileListLayout& reference, int clientWidth,
                                     int clientHeight) {
  // Measured against the unchanged reference, so repeated resizes do not add up: 400 wide there
  // and 460 now gives 60, a narrower client a negative shift.
  const int dx = clientWidth - (reference.client.right - reference.client.left);
  const int dy = clientHeight - (reference.client.bottom - reference.client.top);
  FileListLayout placed = reference;
  placed.client = {reference.client.left, reference.client.top, reference.client.left + clientWidth,
                   reference.client.top + clientHeight};
  placed.list.right += dx;
  placed.list.bottom += dy;
  placed.copyButton = Moved(reference.copyButton, 0, dy);
  placed.exportButton = Moved(reference.exportButton, 0, dy);
  placed.closeButton = Moved(reference.closeButton, dx, dy);
  return placed;
}

}  // namespace tk6200
