#!/usr/bin/env bash
# The Windows installer under Wine: installs it silently into the 64-bit Program Files,
# starts the installed tk6200.exe, checks the Add/Remove programs entry (and, when the
# installer carries the desktop program, its Start menu shortcut and file types), then
# uninstalls silently and checks that the files, the shortcut and the keys are gone.
#
#   scripts/windows-installer-test.sh BUILD_DIR    (after `--target package`; WINEPREFIX set)
set -euo pipefail
build=$1
export WINEDEBUG=-all
: "${WINEPREFIX:?}"

installer=$(ls -t "$build"/tk6200-*-windows-x86_64.exe | head -1)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
desktop=$(sed -n 's/^set(CPACK_TK6200_DESKTOP_PROGRAM "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
folder="$WINEPREFIX/drive_c/Program Files/tk6200"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tk6200'
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/TK6200 Utility.lnk"
classes='HKLM\Software\Classes'
file_types=(.kvprof:tk6200.ProfileCollection .kvspro:tk6200.Profile .lst:tk6200.PlayList)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Prints a registry value ("" for the default one) or fails when the key or value is missing.
reg_value() {
  local out
  if [ -z "$2" ]; then out=$(wine reg query "$1" /ve 2>/dev/null) || return 1
  else out=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 1; fi
  tr -d '\r' <<<"$out" | sed -n 's/^ *[^ ].*REG_[A-Z_]* *//p'
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
# NSIS uninstallers copy themselves to the temp folder and return at once: wait for the copy
# (and every other Wine process).
uninstall() {
  wine "$folder/Uninstall.exe" /S
  wineserver -w
}

# A run stopped half way leaves its installation: start from none.
if [ -f "$folder/Uninstall.exe" ]; then uninstall; fi
[ ! -e "$folder" ] || fail "an earlier installation is in the way: $folder"

wine "$installer" /S || fail "the silent install returned $?"
for f in bin/tk6200.exe README.md Uninstall.exe ${desktop:+bin/$desktop}; do
  [ -f "$folder/$f" ] || fail "not installed: $f"
done
[ ! -e "$WINEPREFIX/drive_c/Program Files (x86)/tk6200" ] || fail "installed into the 32-bit folder"
[ "$(wine "$folder/bin/tk6200.exe" --version | tr -d '\r')" = "tk6200 $version" ] \
  || fail "the installed tk6200.exe --version"
help=$(wine "$folder/bin/tk6200.exe" --help) || fail "the installed tk6200.exe --help"
grep -q '^Usage: tk6200 ' <<<"$help" || fail "the installed tk6200.exe --help: $help"

[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "no uninstall entry"
[ "$(reg_value "$uninstall_key" UninstallString)" = '"C:\Program Files\tk6200\Uninstall.exe"' ] \
  || fail "uninstall command: $(reg_value "$uninstall_key" UninstallString)"
for type in "${file_types[@]}"; do
  extension=${type%%:*} progid=${type#*:}
  if [ -n "$desktop" ]; then
    [ "$(reg_value "$classes\\$extension" "")" = "$progid" ] || fail "$extension is not $progid"
    reg_value "$classes\\$progid\\shell\\open\\command" "" | grep -qF "\\bin\\$desktop\" \"%1\"" \
      || fail "$progid does not open in $desktop"
  else
    ! has_key "$classes\\$progid" || fail "$progid without the desktop program"
  fi
done
if [ -n "$desktop" ]; then
  [ -f "$shortcut" ] || fail "no Start menu shortcut"
else
  [ ! -e "$shortcut" ] || fail "a Start menu shortcut without the desktop program"
fi
echo "ok: the installer puts tk6200.exe${desktop:+ and $desktop} into Program Files and registers it"

uninstall
[ ! -e "$folder" ] || fail "left after uninstalling: $(find "$folder" | head -5)"
[ ! -e "$shortcut" ] || fail "the Start menu shortcut is left"
# Wine has written the machine's registry out on ending (uninstall waits for that).
if grep -i -e 'tk6200' -e '^\[Software\\\\Classes\\\\\.\(kvprof\|kvspro\|lst\)\]' "$WINEPREFIX/system.reg"; then
  fail "registry entries are left"
fi
echo "ok: the uninstaller removes the files, the shortcut and the registry entries"
