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
seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/make_recording.py" "$work/ten.wav" 10
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(seconds "$tk6200" spectrogram "$work/ten.wav" -o "$work/ours.png" --force \
           --width "$width" --height "$height")")
  theirs+=("$(seconds sox "$work/ten.wav" -n spectrogram -x "$width" -y "$height" \
             -o "$work/sox.png")")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
echo "10 s 384 kHz 16-bit, ${width}x${height}: tk6200 ${a} s, sox ${b} s, ratio" \
  "$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2f", a / b}')"

for gib in ${SIZES:-1 4}; do
  seconds=$(awk -v g="$gib" 'BEGIN {printf "%.0f", (g * 1073741824 - 65536 - 288) / 768000}')
  python3 "$here/make_recording.py" "$work/big.wav" "$seconds" --sparse
  # The file's pages are dropped from the cache where that is allowed, so that reading counts.
  sync; (echo 1 > /proc/sys/vm/drop_caches) 2>/dev/null || true
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$tk6200" spectrogram "$work/big.wav" \
    -o "$work/big.png" --force --width "$width" --height "$height" >/dev/null 2>&1
  read -r elapsed kib <"$work/time.txt"
  echo "$gib GiB ($(du -h "$work/big.wav" | cut -f1) on disk, $seconds s): $elapsed s," \
    "peak memory $((kib / 1024)) MiB"
  rm -f "$work/big.wav"
done

if [ -x "$build/tests/gui/gui_pane_timing" ]; then
  mkdir -p "$work/pane"
  python3 "$here/make_recording.py" "$work/pane/REC00001.WAV" 5
  QT_QPA_PLATFORM=offscreen "$build/tests/gui/gui_pane_timing" "$work/pane" "$runs" 2>/dev/null
fi
