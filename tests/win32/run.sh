#!/usr/bin/env bash
# The Windows desktop program under Wine, worked from outside: tk6200-util-driver.exe
# starts tk6200-util.exe with a card image, chooses it, presses Format and "Transfer
# file" (answering the questions and the open dialog), makes a profile collection with
# "New file" and the profile editor and a play list with "New list", and exits. fsck.fat -n, mdir and
# mtype judge the image afterwards, beside an image that the Linux command line prepared
# from the same start with the same profile. Also reads back the version resources and
# manifests of both programs. Then the recorded data files: File management with Export
# and Copy && Rename, Clean file and Info, judged against the Linux command line.
# Usage: tests/win32/run.sh WINDOWS_BUILD LINUX_BUILD
set -euo pipefail
win="$(realpath "$1")"
lin="$(realpath "$2")/src/cli/tk6200"
util="$win/src/win32/tk6200-util.exe"
driver="$win/tests/win32/tk6200-util-driver.exe"
export WINEDEBUG=-all MTOOLS_SKIP_CHECK=1
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine-prefix}
# Short pauses: the card is an image.
export TK6200_FORMAT_SLEEP=1 TK6200_CLEAN_SLEEP=1 TK6200_FLUSH_SLEEP=1

work=$(mktemp -d)
# The recorded data files live on the prefix's own drive C:, where the system's folder
# picker takes a typed path.
data=$(mktemp -d "$WINEPREFIX/drive_c/tk6200-data.XXXXXX")
xvfb=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work" "$data"
}
trap cleanup EXIT
failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A display of our own.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1

# The resources, read back through the system's own calls.
for program in "$util" "$win/src/cli/tk6200.exe"; do
  name=$(basename "$program")
  wine "$driver" --resources "$(winepath -w "$program")" >"$work/res" 2>&1 || true
  grep -q "^FileVersion: 1\.[0-9]*\.[0-9]*" "$work/res" && ok "$name: version resource $(grep '^FileVersion' "$work/res" | tr -d '\r')" ||
    { fail "$name: no version resource"; cat "$work/res"; }
done
wine "$driver" --resources "$(winepath -w "$util")" >"$work/res" 2>&1 || true
for wanted in 'level="requireAdministrator"' 'Microsoft.Windows.Common-Controls' 'PerMonitorV2'; do
  grep -q "$wanted" "$work/res" && ok "tk6200-util.exe manifest: $wanted" || fail "tk6200-util.exe manifest lacks $wanted"
done
wine "$driver" --resources "$(winepath -w "$win/src/cli/tk6200.exe")" >"$work/res" 2>&1 || true
grep -q 'level="asInvoker"' "$work/res" && ok "tk6200.exe manifest: asInvoker" || fail "tk6200.exe manifest"

# A card that was in use: FAT32 with a file on it that the format removes.
truncate -s 64M "$work/start.img"
mkfs.fat -F 32 -n OLDCARD "$work/start.img" >/dev/null
echo "old" >"$work/old.txt"
mcopy -i "$work/start.img" "$work/old.txt" ::OLD.TXT
cp "$work/start.img" "$work/card.img"
cp "$work/start.img" "$work/linux.img"
(cd "$work" && "$lin" profile add P.kvprof --name WINE >/dev/null)
touch "$work/one.wav"

if (cd "$work" && timeout 300 wine "$driver" "$(winepath -w "$util")" "$(winepath -w "$work/card.img")" \
  "$(winepath -w "$work/P.kvprof")" "$(winepath -w "$work/NEW.kvprof")" \
  "$(winepath -w "$work/one.wav")" "$(winepath -w "$work/NEW.LST")") >"$work/drive.log" 2>&1; then
  ok "the driver prepared the card through the window"
else
  fail "the driver"
fi
tr -d '\r' <"$work/drive.log" | sed 's/^/  | /'

fsck.fat -n "$work/card.img" >/dev/null 2>&1 && ok "fsck.fat -n clean" || fail "fsck.fat -n"
mdir -i "$work/card.img" -b :: >"$work/win.dir" 2>/dev/null || true
cmp -s <(mtype -i "$work/card.img" ::PROFILE.INI 2>/dev/null) "$work/P.kvprof" &&
  ok "PROFILE.INI holds the collection" || fail "PROFILE.INI differs"
grep -q OLD.TXT "$work/win.dir" && fail "OLD.TXT is still on the card" || ok "OLD.TXT is gone"

# The same steps by the Linux command line.
"$lin" format "$work/linux.img" --yes --erase-recordings --no-pauses >/dev/null 2>&1
"$lin" transfer-profile "$work/linux.img" "$work/P.kvprof" --yes --erase-recordings --no-pauses \
  >/dev/null 2>&1
mdir -i "$work/linux.img" -b :: >"$work/lin.dir" 2>/dev/null || true
diff "$work/win.dir" "$work/lin.dir" >/dev/null && ok "the same root folder as the Linux command line's: $(tr '\n' ' ' <"$work/win.dir")" ||
  { fail "root folders differ"; diff "$work/win.dir" "$work/lin.dir" || true; }
# The collection made in the window: the same bytes as the command line's for a default
# profile of the same name.
(cd "$work" && "$lin" profile add CLI.kvprof --name WINE2 >/dev/null)
cmp -s "$work/NEW.kvprof" "$work/CLI.kvprof" && ok "New file: the collection equals tk6200 profile add's" ||
  { fail "New file: the collection differs from tk6200 profile add's"; xxd "$work/NEW.kvprof" 2>/dev/null | head -4 || true; }
(cd "$work" && "$lin" playlist add CLI.LST one.wav >/dev/null)
cmp -s "$work/NEW.LST" "$work/CLI.LST" && ok "New list: the play list equals tk6200 playlist add's" ||
  fail "New list: the play list differs from tk6200 playlist add's"
"$lin" check "$work/card.img" >"$work/check" 2>&1 && ok "tk6200 check: ready for the recorder" ||
  { fail "tk6200 check"; cat "$work/check"; }

# The recorded data files through the window: the list of a folder of demo recordings
# and its export, copy & rename of all of them with date, prefix and suffix, a cleaned
# copy of one and its information text; each equal to what the Linux command line makes
# of the same files (the path column and line naming the file as each system does).
"$(realpath "$2")/tools/tk6200-demo-data" "$data/rec" >/dev/null
mkdir -p "$data/copies" "$work/copies" "$data/archive" "$work/archive"
wpath() { winepath -w "$1" 2>/dev/null; }
if timeout 300 wine "$driver" --datafiles "$(wpath "$util")" "$(wpath "$data/rec")" \
  "$(wpath "$data/LIST.txt")" "$(wpath "$data/copies")" "$(wpath "$data/rec/REC00001.WAV")" \
  "$(wpath "$data/CLEAN.WAV")" "$(wpath "$data/INFO.txt")" "$(wpath "$data/archive")" \
  >"$work/data.log" 2>&1; then
  ok "the driver listed, exported, copied, cleaned and saved the information through the window"
else
  fail "the driver on the recorded data files"
fi
tr -d '\r' <"$work/data.log" | sed 's/^/  | /'
# The Linux paths of the recordings written as the Windows program names them.
as_windows_paths() {
  python3 -c 'import sys; p, a, b = sys.argv[1:4]; d = open(p, "rb").read().replace(a.encode(), b.encode()); open(p, "wb").write(d)' \
    "$1" "$data/rec/" "$(wpath "$data/rec")\\"
}
"$lin" list "$data/rec" --export "$work/LIST.txt" >/dev/null 2>&1
as_windows_paths "$work/LIST.txt"
cmp -s "$data/LIST.txt" "$work/LIST.txt" && ok "Export: the list equals tk6200 list --export's ($(wc -l <"$work/LIST.txt") lines)" ||
  { fail "Export: the list differs from tk6200 list --export's"; diff "$data/LIST.txt" "$work/LIST.txt" || true; }
# The recordings the list shows (not the plain WAV file beside them).
mapfile -t listed < <(tail -n +2 "$work/LIST.txt" | cut -f1 | tr -d '\r' | sed "s|^|$data/rec/|")
"$lin" rename --to "$work/copies" --prefix A- --suffix -x --date "${listed[@]}" >/dev/null 2>&1 || true
(cd "$data/copies" && sha256sum -- *) >"$work/win.copies" 2>/dev/null || true
(cd "$work/copies" && sha256sum -- *) >"$work/lin.copies" 2>/dev/null || true
[ -s "$work/win.copies" ] && cmp -s "$work/win.copies" "$work/lin.copies" &&
  ok "Copy && Rename: the same names and bytes as tk6200 rename's: $(awk '{print $2}' "$work/win.copies" | tr '\n' ' ')" ||
  { fail "Copy && Rename: copies differ from tk6200 rename's"; diff "$work/win.copies" "$work/lin.copies" || true; }
"$lin" clean "$data/rec/REC00001.WAV" "$work/CLEAN.WAV" --meta "NABat|Site Name: Pond 4" \
  --meta "Note: driven" --tz +02:00 --time-expansion 10 >/dev/null 2>&1 || true
cmp -s "$data/CLEAN.WAV" "$work/CLEAN.WAV" && ok "Survey and Clean file: the cleaned copy equals tk6200 clean --meta --tz --time-expansion 10's ($(sha256sum <"$work/CLEAN.WAV" | cut -c1-16))" ||
  fail "Survey and Clean file: the cleaned copy differs from tk6200 clean's"
grep -q "^refused: Not a UTC offset" "$work/data.log" && ok "Survey: a wrong zone is refused with its reason and the dialog stays open" ||
  fail "Survey: a wrong zone was not refused"
# Offload of the folder: the same recordings under the same names in the archive as the
# command line's offload of it, each file's bytes compared.
"$lin" offload "$data/rec" --to "$work/archive" --site POND4 >/dev/null 2>&1 || true
archived() { (cd "$1" 2>/dev/null && find . -type f -iname '*.wav' -exec sha256sum {} + | sort -k2); }
archived "$data/archive" >"$work/win.archive"
archived "$work/archive" >"$work/lin.archive"
[ -s "$work/win.archive" ] && cmp -s "$work/win.archive" "$work/lin.archive" &&
  ok "Offload: the archive holds the same recordings as tk6200 offload's: $(awk '{print $2}' "$work/win.archive" | tr '\n' ' ')" ||
  { fail "Offload: the archive differs from tk6200 offload's"; diff "$work/win.archive" "$work/lin.archive" || true; }
grep -q "^refused: Please select the archive folder!" "$work/data.log" &&
  grep -q "^summary: Offloaded " "$work/data.log" &&
  ok "Offload: refused without an archive, then a summary box after the copy" ||
  fail "Offload: no refusal without an archive or no summary"
"$lin" info "$data/rec/REC00001.WAV" --save "$work/INFO.txt" >/dev/null 2>&1 || true
as_windows_paths "$work/INFO.txt"
cmp -s "$data/INFO.txt" "$work/INFO.txt" && ok "Info: the saved text equals tk6200 info --save's" ||
  { fail "Info: the saved text differs from tk6200 info --save's"; diff "$data/INFO.txt" "$work/INFO.txt" || true; }

# The version warning: shown first where the system reports a version before 6.2 (this
# Wine prefix says Windows 7), and not where it says Windows 10.
version_text="version warning: This application is for use on Windows 10 or later."
system_version=$(wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentVersion 2>/dev/null |
  tr -d '\r' | sed -n 's/.*REG_SZ *//p')
if [ "$system_version" = 6.1 ] || [ "$system_version" = 6.0 ]; then
  grep -q "^$version_text" <(tr -d '\r' <"$work/drive.log") &&
    ok "Version Not Supported shown first where the system says version $system_version" ||
    fail "no Version Not Supported warning where the system says version $system_version"
fi
wine reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f >/dev/null 2>&1
if (timeout 180 wine "$driver" --start "$(winepath -w "$util")" "$(winepath -w "$work/card.img")") \
  >"$work/win10.log" 2>&1 && ! grep -q "^version warning" "$work/win10.log"; then
  ok "no version warning on Windows 10; the main window opens and Exit ends the program"
else
  fail "start on Windows 10"
  sed 's/^/  | /' "$work/win10.log"
fi
wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the Windows desktop program failed"
  exit 1
fi
echo "The Windows desktop program passed"
