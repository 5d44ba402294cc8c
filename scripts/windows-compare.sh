#!/usr/bin/env bash
# Runs the same commands with the Linux tk6200 and with the cross-built tk6200.exe under
# Wine, on copies of the same inputs, and compares what they leave: card images by
# fsck.fat -n, the directory listing (mdir) and the bytes of every file on them (mtype);
# written files byte for byte. Usage: windows-compare.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
linux_build=$(realpath "$1")
windows_build=$(realpath "$2")
lin="$linux_build/src/cli/tk6200"
win="$windows_build/src/cli/tk6200.exe"
demo="$linux_build/tools/tk6200-demo-data"
export WINEDEBUG=-all MTOOLS_SKIP_CHECK=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs one command in both folders; both must end with the expected exit code.
both() {
  local expected=$1
  shift
  local rl=0 rw=0
  (cd "$work/linux" && "$lin" "$@") >"$work/linux.out" 2>&1 || rl=$?
  (cd "$work/windows" && wine "$win" "$@") >"$work/windows.out" 2>&1 || rw=$?
  if [ "$rl" != "$expected" ] || [ "$rw" != "$expected" ]; then
    fail "$* exits $rl on Linux, $rw under Wine (expected $expected)"
    sed 's/^/  linux: /' "$work/linux.out" | tail -5
    sed 's/^/  wine:  /' "$work/windows.out" | tail -5
  else
    echo "ok: $*"
  fi
}

same_file() {
  if cmp -s "$work/linux/$1" "$work/windows/$1"; then
    echo "ok: $1 identical"
  else
    fail "$1 differs"
  fi
}

# A text that names paths: the same once Windows' separators are written as '/'.
same_text() {
  if cmp -s "$work/linux/$1" <(tr '\\' / <"$work/windows/$1"); then
    echo "ok: $1 identical but for the path separator"
  else
    fail "$1 differs"
    diff "$work/linux/$1" <(tr '\\' / <"$work/windows/$1") | head -6
  fi
}

# A card image's content as the peers see it: consistency, the root listing without the
# serial number, and every file's bytes.
image_view() {
  local image=$1
  fsck.fat -n "$image" >/dev/null 2>&1 || echo "fsck.fat -n finds faults"
  mdir -i "$image" -a :: 2>&1 | grep -v "Serial Number" | sed 's/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] *[0-9:]*//'
  for name in $(mdir -i "$image" -b :: 2>/dev/null | sed 's|^::/||'); do
    echo "== $name"
    mtype -i "$image" "::$name" | sha256sum
  done
}

same_image() {
  local view_linux view_windows
  view_linux=$(image_view "$work/linux/$1")
  view_windows=$(image_view "$work/windows/$1")
  if [ "$view_linux" != "$view_windows" ]; then
    fail "$1: the images differ as fsck.fat/mdir/mtype see them"
    diff <(echo "$view_linux") <(echo "$view_windows") | head -20
  elif ! fsck.fat -n "$work/windows/$1" >/dev/null 2>&1; then
    fail "$1: fsck.fat -n finds faults"
  else
    echo "ok: $1 equal by fsck.fat -n, mdir and mtype"
  fi
}

# The same inputs on both sides, the names made by the Linux build.
mkdir -p "$work/inputs/recordings"
"$demo" "$work/inputs/recordings" >/dev/null
(cd "$work/inputs" && "$lin" profile add PROFILES.kvprof --name FIRST >/dev/null &&
  "$lin" profile add PROFILES.kvprof --name SECOND >/dev/null)
(cd "$work/inputs/recordings" && "$lin" playlist add ../PLAY.LST $(ls | head -2) >/dev/null)
head -c 65536 /dev/urandom >"$work/inputs/update.TK6200"
for side in linux windows; do
  cp -r "$work/inputs" "$work/$side"
  mkdir "$work/$side/renamed" "$work/$side/cleaned"
done
# The recorder's own files: the demo data holds plain WAV files too, which info refuses.
recordings=()
for name in $(cd "$work/inputs/recordings" && ls | grep -i '\.wav$'); do
  if (cd "$work/inputs" && "$lin" info "recordings/$name" >/dev/null 2>&1); then
    recordings+=("recordings/$name")
  fi
done
first=${recordings[0]}

echo "== card images"
both 0 mkimage card.img --size 64M --label TESTCARD --force
same_image card.img
both 0 format card.img --yes --erase-recordings --no-pauses
same_image card.img
both 0 transfer-profile card.img PROFILES.kvprof --yes --erase-recordings --no-pauses
same_image card.img
for side in linux windows; do mcopy -i "$work/$side/card.img" "$work/inputs/PLAY.LST" ::EXTRA.TXT; done
both 0 tidy card.img --yes --erase-recordings --no-pauses
same_image card.img
both 0 transfer-list card.img PLAY.LST --yes --no-pauses
same_image card.img
both 0 firmware card.img update.TK6200 --no-pauses
for side in linux windows; do
  dd if="$work/$side/card.img" of="$work/$side/firmware.bin" bs=512 skip=4096 count=128 status=none
done
same_file firmware.bin
both 1 firmware missing.img update.TK6200 --no-pauses

echo "== recordings"
both 0 info "$first" --save info.txt
same_text info.txt
both 0 list recordings --export list.txt
same_text list.txt
both 0 list recordings --export list.csv
same_text list.csv
both 0 rename --to renamed --prefix X_ --date "${recordings[@]}"
diff -r "$work/linux/renamed" "$work/windows/renamed" >/dev/null && echo "ok: renamed copies identical" ||
  fail "renamed copies differ"
both 0 clean --to cleaned "${recordings[@]}"
diff -r "$work/linux/cleaned" "$work/windows/cleaned" >/dev/null && echo "ok: cleaned copies identical" ||
  fail "cleaned copies differ"

echo "== names outside ASCII"
for side in linux windows; do cp "$work/inputs/$first" "$work/$side/Fledermaus-Größe-蝙蝠.wav"; done
both 0 info "Fledermaus-Größe-蝙蝠.wav"
both 0 clean "Fledermaus-Größe-蝙蝠.wav" --plain
same_file "Fledermaus-Größe-蝙蝠_c.wav"

if [ "$failures" -ne 0 ]; then
  echo "$failures comparison(s) failed"
  exit 1
fi
echo "All comparisons passed"
