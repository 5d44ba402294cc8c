#!/usr/bin/env bash
# The Windows stage of the tests, run on Linux: installs MinGW-w64 and Wine, cross-builds
# the command line, the desktop program and the core and command-line tests into
# build/windows, runs the tests under Wine, compares what tk6200.exe writes with what the
# Linux build writes (scripts/windows-compare.sh; the Linux build in build/test is made
# when missing), and works the desktop program's window from outside (tests/win32/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh g++-mingw-w64-x86-64-posix wine wine64 googletest libcli11-dev \
  dosfstools mtools unzip xvfb

# A Wine prefix of our own, made without asking anything (no Mono or Gecko installer).
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine-prefix}
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi

flags=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
       -DTK6200_GUI=OFF)
if command -v ccache >/dev/null 2>&1; then flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# The installer's compiler, found when configuring.
scripts/install-packages.sh nsis
cmake -S . -B build/windows "${flags[@]}"
cmake --build build/windows -j"$(nproc)"
(cd build/windows && ctest --output-on-failure -j"$(nproc)")

# The packages: the installer installs, registers and uninstalls; the ZIP's program starts
# from the unpacked folder.
cmake --build build/windows --target package >/dev/null
scripts/windows-installer-test.sh build/windows
package=$(mktemp -d)
trap 'rm -rf "$package"' EXIT
zip=$(ls -t "$PWD"/build/windows/tk6200-*-windows-x86_64.zip | head -1)
(cd "$package" && unzip -q "$zip")
wine "$package"/tk6200-*/bin/tk6200.exe --help >/dev/null
echo "ok: the ZIP's tk6200.exe starts under Wine"
ls "$package"/tk6200-*/bin/tk6200-util.exe >/dev/null
echo "ok: the ZIP holds the desktop program tk6200-util.exe"

# The Linux side of the comparison.
if [ ! -x build/test/src/cli/tk6200 ] || [ ! -x build/test/tools/tk6200-demo-data ]; then
  linux_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if command -v ccache >/dev/null 2>&1; then linux_flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S . -B build/test "${linux_flags[@]}"
  cmake --build build/test -j"$(nproc)" --target tk6200 tk6200-demo-data
fi
scripts/windows-compare.sh build/test build/windows
scripts/windows-raw-drive.sh build/windows build/test
tests/win32/run.sh build/windows build/test
