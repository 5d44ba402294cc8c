#!/usr/bin/env bash
# Builds everything and runs every test. --sanitize builds and runs the suite with
# AddressSanitizer and UndefinedBehaviorSanitizer in a separate build folder; --windows
# cross-builds for Windows and runs the tests under Wine (scripts/windows-test.sh);
# --gui-live drives the desktop program as a person does (tests/gui-live/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--windows" ]; then exec scripts/windows-test.sh; fi
if [ "${1:-}" = "--gui-live" ]; then
  # The desktop program driven through real X input under Xvfb and a window manager.
  scripts/deps.sh
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if command -v ccache >/dev/null 2>&1; then flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S . -B build/test "${flags[@]}"
  cmake --build build/test -j"$(nproc)" --target tk6200-util tk6200 tk6200-demo-data
  exec tests/gui-live/run.sh build/test
fi
scripts/deps.sh
build=build/test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build/sanitize
  flags=(-DCMAKE_BUILD_TYPE=Debug -DTK6200_SANITIZE=ON)
  # A report names the code that led to it; leaks are looked for in every test, GUI included.
  export UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1
fi
# A compiler cache, where the machine has one, makes rebuilds of a fresh clone quick.
if command -v ccache >/dev/null 2>&1; then flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" "${flags[@]}"
cmake --build "$build" -j"$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
