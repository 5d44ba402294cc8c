#!/usr/bin/env bash
# Makes the pictures of docs/screenshots that the live suite takes: Copy & Rename's
# summary, a 4 GiB format at work, the main window at 1000x800, an enlarged play-list
# editor, and the spectrograms of Info and File management. Usage: tests/gui-live/screenshots.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?build folder}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
TK6200_SCREENSHOTS=$shots tests/gui-live/run.sh "$build"
for name in copy-and-rename-summary format-4GiB-progress main-window-1000x800 play-list-enlarged \
  info-spectrogram file-management-spectrogram; do
  cp "$shots/$name.png" docs/screenshots/
done
