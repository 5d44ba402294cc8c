#!/usr/bin/env bash
# Builds the programs and shows them at work on a demo card image (made when missing):
# with a display the desktop program opens on it, otherwise the command-line program
# prepares the card and handles the demo recordings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTK6200_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
tk6200="$build/src/cli/tk6200"
demo=demo
mkdir -p "$demo"
[ -f "$demo/card.img" ] || "$tk6200" mkimage "$demo/card.img" --size 64M
[ -d "$demo/recordings" ] || "$build/tools/tk6200-demo-data" "$demo/recordings"
if [ ! -f "$demo/profiles.kvprof" ]; then
  "$tk6200" profile add "$demo/profiles.kvprof" --name Bats --sampling-frequency "300 kHz" \
    --pre-trigger "0.4 s" --post-trigger "2 s" >/dev/null
  "$tk6200" profile add "$demo/profiles.kvprof" --name Night --recording-mode Auto \
    --sampling-frequency "384 kHz" --pre-trigger "1 s" --post-trigger Man >/dev/null
fi
[ -f "$demo/PLAY.LST" ] || "$tk6200" playlist add "$demo/PLAY.LST" "$demo"/recordings/REC*.WAV >/dev/null

if [ -n "${DISPLAY:-}" ] && [ -x "$build/src/gui/tk6200-util" ] && [ "${1:-}" != "--cli" ]; then
  echo "Starting the desktop program on $demo/card.img"
  exec "$build/src/gui/tk6200-util" "$demo/card.img"
fi

export TK6200_FORMAT_SLEEP=1 TK6200_CLEAN_SLEEP=1 TK6200_FLUSH_SLEEP=1
step() { printf '\n==> %s\n' "$*"; "$@"; }
step "$tk6200" cards "$demo/card.img"
step "$tk6200" profile show "$demo/profiles.kvprof"
step "$tk6200" transfer-profile "$demo/card.img" "$demo/profiles.kvprof" --yes
step "$tk6200" transfer-list "$demo/card.img" "$demo/PLAY.LST" --yes
echo
MTOOLS_SKIP_CHECK=1 mdir -i "$demo/card.img" ::
step "$tk6200" list "$demo/recordings"
step "$tk6200" info "$demo/recordings/REC00001.WAV"
rm -rf "$demo/copies"; mkdir -p "$demo/copies"
step "$tk6200" rename --to "$demo/copies" --date --prefix Bank- "$demo"/recordings/REC*.WAV
step "$tk6200" clean "$demo/recordings/REC00001.WAV" "$demo/copies/REC00001_c.WAV"
ls -l "$demo/copies"
echo
echo "Run with a display (or under xvfb-run) to see the desktop program on the same card."
