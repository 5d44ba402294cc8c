#!/usr/bin/env bash
# Spectrogram benchmark (see bench/README.md): tk6200 spectrogram against sox's spectrogram
# of the same recording at the same picture size; peak memory and time of 1 GiB and 4 GiB
# recordings; File management's pane time to a picture.
# Usage: bench/spectrogram/bench.sh [BUILD_DIR]   (default build/test)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/test}" && pwd)
tk6200=$build/src/cli/tk6200
runs=${RUNS:-7}
work=${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tk6200-spectrogram-bench.XXXXXX")}
mkdir -p "$work"
[ -n "${KEEP_BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
width=${WIDTH:-800}
height=${HEIGHT:-513}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Wall-clock and processor (user + system) seconds of one run, to the millisecond.
timed() {
  local TIMEFORMAT='%3R %3U %3S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{print $1, $2 + $3}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/make_recording.py" "$work/ten.wav" 10
python3 "$here/make_recording.py" "$work/short.wav" 0.01
ours=() theirs=() fixed=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(timed "$tk6200" spectrogram "$work/ten.wav" -o "$work/ours.png" --force \
           --width "$width" --height "$height")")
  theirs+=("$(timed sox "$work/ten.wav" -n spectrogram -x "$width" -y "$height" \
             -o "$work/sox.png")")
  fixed+=("$(timed "$tk6200" spectrogram "$work/short.wav" -o "$work/short.png" --force \
            --width "$width" --height "$height")")
done
column() { printf '%s\n' "${@:2}" | awk -v c="$1" '{print $c}' | median; }
a=$(column 1 "${ours[@]}") b=$(column 1 "${theirs[@]}")
ac=$(column 2 "${ours[@]}") bc=$(column 2 "${theirs[@]}")
echo "10 s 384 kHz 16-bit, ${width}x${height}, medians of $runs runs:" \
  "tk6200 ${a} s, sox ${b} s, ratio $(ratio "$a" "$b") (goal at most 0.5);" \
  "processor time ${ac} s / ${bc} s = $(ratio "$ac" "$bc")"
echo "0.01 s recording (the fixed cost): $(column 1 "${fixed[@]}") s wall," \
  "$(column 2 "${fixed[@]}") s processor"

# SIZES set but empty runs none of the large recordings.
for gib in ${SIZES-1 4}; do
  seconds=$(awk -v g="$gib" 'BEGIN {printf "%.0f", (g * 1073741824 - 65536 - 288) / 768000}')
  python3 "$here/make_recording.py" "$work/big.wav" "$seconds" --sparse
  # The file's pages are dropped from the cache where that is allowed, so that reading counts.
  sync; (echo 1 > /proc/sys/vm/drop_caches) 2>/dev/null || true
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$tk6200" spectrogram "$work/big.wav" \
    -o "$work/big.png" --force --width "$width" --height "$height" >/dev/null 2>&1
  read -r elapsed user system kib <"$work/time.txt"
  echo "$gib GiB ($(du -h "$work/big.wav" | cut -f1) on disk, $seconds s): $elapsed s," \
    "processor $(awk -v u="$user" -v s="$system" 'BEGIN {print u + s}') s" \
    "(user $user s: the program's own work; system $system s: the kernel's reading of a" \
    "cold file, which grows with the page cache), peak memory $((kib / 1024)) MiB"
  rm -f "$work/big.wav"
done

if [ -x "$build/tests/gui/gui_pane_timing" ]; then
  mkdir -p "$work/pane"
  python3 "$here/make_recording.py" "$work/pane/REC00001.WAV" 5
  QT_QPA_PLATFORM=offscreen "$build/tests/gui/gui_pane_timing" "$work/pane" "$runs" 2>/dev/null
fi
