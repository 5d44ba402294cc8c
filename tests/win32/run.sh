#!/usr/bin/env bash
# The Windows desktop program under Wine, worked from outside: tk6200-util-driver.exe
# starts tk6200-util.exe with a card image, chooses it, presses Format and "Transfer
# file" (answering the questions and the open dialog), makes a profile collection with
# "New file" and the profile editor and a play list with "New list", and exits. fsck.fat -n, mdir and
# mtype judge the image afterwards, beside an image that the Linux command line prepared
# from the same start with the same profile. Also reads back the version resources and
# manifests of both programs.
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
xvfb=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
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
