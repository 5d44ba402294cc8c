#!/usr/bin/env bash
# The Windows desktop program's main window under Wine, with a card image chosen, as
# docs/screenshots/windows-main-window.png, and its profile editor as
# docs/screenshots/windows-profile-editor.png. The window runs in a Wine desktop of its own
# (Wine draws the frame) on a private Xvfb display.
# Usage: tests/win32/screenshots.sh WINDOWS_BUILD LINUX_BUILD
set -euo pipefail
cd "$(dirname "$0")/../.."
win="$(realpath "$1")"
lin="$(realpath "$2")/src/cli/tk6200"
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine-prefix}
work=$(mktemp -d)
xvfb=
driver=
cleanup() {
  if [ -n "$driver" ]; then kill "$driver" 2>/dev/null || true; fi
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1

# A prepared card: the card check in the status pane says it is ready.
mkdir -p "$work/cards"
"$lin" mkimage "$work/cards/card.img" --size 64M >/dev/null
(cd "$work" && "$lin" profile add P.kvprof --name NIGHT >/dev/null &&
  "$lin" transfer-profile cards/card.img P.kvprof --yes --no-pauses >/dev/null 2>&1)

wine explorer /desktop=TK6200,600x540 "$win/tests/win32/tk6200-util-driver.exe" --select \
  "$(winepath -w "$win/src/win32/tk6200-util.exe")" "$(winepath -w "$work/cards/card.img")" \
  >"$work/driver.log" 2>&1 &
driver=$!
for _ in $(seq 1 120); do
  grep -q '^ready' "$work/driver.log" 2>/dev/null && break
  sleep 0.5
done
grep -q '^ready' "$work/driver.log" || { echo "FAIL: the main window did not get ready"; cat "$work/driver.log"; exit 1; }
sleep 1
desktop=$(xdotool search --name 'TK6200' | head -1)
import -window "$desktop" docs/screenshots/windows-main-window.png
echo "docs/screenshots/windows-main-window.png"

# The profile editor of a new collection, over the collection dialog and the main window,
# in a second Wine desktop (the first program stays until the end).
wine explorer /desktop=TK6200E,640x560 "$win/tests/win32/tk6200-util-driver.exe" --editor \
  "$(winepath -w "$win/src/win32/tk6200-util.exe")" "$(winepath -w "$work/cards/card.img")" \
  >"$work/editor.log" 2>&1 &
driver=$!
for _ in $(seq 1 120); do
  grep -q '^ready' "$work/editor.log" 2>/dev/null && break
  sleep 0.5
done
grep -q '^ready' "$work/editor.log" || { echo "FAIL: the profile editor did not open"; cat "$work/editor.log"; exit 1; }
sleep 1
desktop=$(xdotool search --name 'TK6200E' | head -1)
import -window "$desktop" docs/screenshots/windows-profile-editor.png
echo "docs/screenshots/windows-profile-editor.png"
