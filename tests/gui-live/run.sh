#!/usr/bin/env bash
# The desktop program driven as a person drives it: under Xvfb with the openbox window
# manager, through real X input (xdotool). Installs what it needs on a Debian machine.
# Usage: tests/gui-live/run.sh BUILD_DIR [STEP...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?build folder}
shift
need=()
for tool in Xvfb:xvfb xdotool:xdotool openbox:openbox xwd:x11-apps xdpyinfo:x11-utils \
  fsck.fat:dosfstools mtype:mtools convert:imagemagick dbus-run-session:dbus \
  /usr/libexec/at-spi-bus-launcher:at-spi2-core; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || need+=("${tool#*:}")
done
# Message boxes and the status pane are read as a screen reader reads them.
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || need+=(python3-pyatspi)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
display=:$((90 + RANDOM % 400))
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1
openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

# What the program works on: a card image, recordings as the recorder leaves them, and a
# home of its own so that nothing of the machine's user is read or written.
mkdir -p "$work/home" "$work/tmp"
"$build/src/cli/tk6200" mkimage "$work/card.img" --size 64M >/dev/null
"$build/tools/tk6200-demo-data" "$work/recordings" >/dev/null
# A 4 GiB card (a sparse image) to see the progress of a large format, and random bytes.
"$build/src/cli/tk6200" mkimage "$work/big.img" --size 4G >/dev/null
head -c 1M /dev/urandom >"$work/junk.img"
export HOME=$work/home TMPDIR=$work/tmp XDG_CONFIG_HOME=$work/home/.config
# Under Xvfb in a container the shared-memory images of windows opened after the first
# never reach the screen (they stay black); plain image transfers do.
export QT_QPA_PLATFORM=xcb QT_XCB_NO_MITSHM=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Short pauses; the format's pause is long enough to see its progress (and to take its
# picture, when pictures are asked for).
format_sleep=1500
[ -n "${TK6200_SCREENSHOTS:-}" ] && format_sleep=5000
export TK6200_OPEN_SLEEP=1 TK6200_FORMAT_SLEEP=$format_sleep TK6200_CLEAN_SLEEP=1 TK6200_FLUSH_SLEEP=1
start=$SECONDS
status=0
program=${TK6200_GUI_PROGRAM:-$build/src/gui/tk6200-util}
dbus-run-session -- /usr/bin/python3 tests/gui-live/drive.py "$program" "$build/src/cli/tk6200" \
  "$work" "$@" || status=$?
echo "GUI live suite: $((SECONDS - start)) s"
exit $status
