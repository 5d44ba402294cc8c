#!/usr/bin/env bash
# Raw drive access of tk6200.exe under Wine: a card image on a loop device becomes the
# removable drive R: of the Wine prefix (R:: the raw volume, registry type "floppy"), and
# format, transfer-profile and transfer-list go through \\.\R: with the volume lock, the
# dismount and the eject. fsck.fat -n, mdir and mtype judge the loop device afterwards.
# (Wine answers none of the size calls there: the volume size is then found by reading.)
# Skipped (exit 0) where the machine gives no loop device.
# Usage: windows-raw-drive.sh WINDOWS_BUILD LINUX_BUILD
set -euo pipefail
win="$(realpath "$1")/src/cli/tk6200.exe"
lin="$(realpath "$2")/src/cli/tk6200"
export WINEDEBUG=-all MTOOLS_SKIP_CHECK=1
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine-prefix}

if [ "$(id -u)" -ne 0 ] || ! command -v losetup >/dev/null 2>&1; then
  echo "SKIP raw drive access under Wine: needs root and losetup"
  exit 0
fi
work=$(mktemp -d)
loop=
drive_link="$WINEPREFIX/dosdevices/r:"
raw_link="$WINEPREFIX/dosdevices/r::"
cleanup() {
  rm -f "$drive_link" "$raw_link"
  wine reg delete 'HKLM\Software\Wine\Drives' /v r: /f >/dev/null 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$loop" ]; then losetup -d "$loop" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
truncate -s 64M "$work/card.img"
if ! loop=$(losetup -f --show "$work/card.img" 2>/dev/null); then
  loop=
  echo "SKIP raw drive access under Wine: no loop device available"
  exit 0
fi
if [ -e "$drive_link" ] || [ -e "$raw_link" ]; then
  echo "SKIP raw drive access under Wine: drive R: is taken in $WINEPREFIX"
  exit 0
fi
# A FAT32 card from the start: Wine tells the drive's file system from its boot sector.
mkfs.fat -F 32 -n OLDCARD "$loop" >/dev/null
mkdir "$work/root"
ln -s "$work/root" "$drive_link"
ln -s "$loop" "$raw_link"
wine reg add 'HKLM\Software\Wine\Drives' /v r: /t REG_SZ /d floppy /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1 || true

failures=0
run() {
  if (cd "$work" && wine "$win" "$@") >"$work/out" 2>&1; then
    echo "ok: $*"
  else
    echo "FAIL: $*"
    sed 's/^/  /' "$work/out" | tail -15
    failures=$((failures + 1))
  fi
}
check() {
  if fsck.fat -n "$loop" >/dev/null 2>&1 && mdir -i "$loop" -b :: 2>/dev/null | grep -q "$1"; then
    echo "ok: fsck.fat -n clean, $1 on the card"
  else
    echo "FAIL: the card after the last step"
    fsck.fat -n "$loop" | tail -5 || true
    failures=$((failures + 1))
  fi
}

wine "$win" cards >"$work/cards" 2>&1 || true
grep -q '^R:' "$work/cards" && echo "ok: R: in the card list" ||
  { echo "FAIL: R: not in the card list"; cat "$work/cards"; failures=$((failures + 1)); }
(cd "$work" && "$lin" profile add P.kvprof --name RAW >/dev/null)
touch "$work/one.wav"
(cd "$work" && "$lin" playlist add PLAY.LST one.wav >/dev/null)
# Wine answers some volume calls on a drive mapped to a device with "not supported" (50)
# on some machines: nothing of tk6200.exe can be judged there.
if (cd "$work" && wine "$win" format R: --yes --erase-recordings --no-pauses) >"$work/out" 2>&1; then
  echo "ok: format R: --yes --no-pauses"
elif grep -q "(50)" "$work/out"; then
  echo "SKIP raw drive access under Wine: Wine does not support the volume calls here"
  sed 's/^/  /' "$work/out" | tail -3
  exit 0
else
  echo "FAIL: format R: --yes --no-pauses"
  sed 's/^/  /' "$work/out" | tail -15
  failures=$((failures + 1))
fi
fsck.fat -n "$loop" >/dev/null 2>&1 && echo "ok: fsck.fat -n clean after format" ||
  { echo "FAIL: fsck.fat after format"; failures=$((failures + 1)); }
run transfer-profile R: P.kvprof --yes --erase-recordings --no-pauses
check PROFILE.INI
cmp <(mtype -i "$loop" ::PROFILE.INI 2>/dev/null) "$work/P.kvprof" && echo "ok: PROFILE.INI holds the collection" ||
  { echo "FAIL: PROFILE.INI differs"; failures=$((failures + 1)); }
run transfer-list R: PLAY.LST --yes --no-pauses
check PLAY.LST

if [ "$failures" -ne 0 ]; then
  echo "$failures raw drive check(s) failed"
  exit 1
fi
echo "Raw drive access under Wine passed"
