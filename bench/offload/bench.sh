#!/usr/bin/env bash
# Offload and Copy & Rename against the tools a Linux user would take.
#   offload of a card image (default 4 GiB, 2,000 recordings) vs mcopy -s + sha256sum
#   rename of 1,000 recordings into a folder                  vs cp + sync
# Usage: bench/offload/bench.sh [path/to/tk6200]   RUNS, CARD_MIB, COUNT, RECORDING_BYTES,
# RENAME_COUNT, BENCH_DIR (kept when KEEP_BENCH_DIR is set; REUSE_CARD=1 takes its card.img).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tk6200=${1:-$(ls -t "$here"/../../build/*/src/cli/tk6200 | head -1)}
runs=${RUNS:-3}
card_mib=${CARD_MIB:-4096}
count=${COUNT:-2000}
size=${RECORDING_BYTES:-2000000}
rename_count=${RENAME_COUNT:-1000}
work=${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tk6200-offload-bench.XXXXXX")}
mkdir -p "$work"
[ -n "${KEEP_BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
echo "program: $tk6200"
df -h "$work" | tail -1

seconds() { local start=$(date +%s.%N); "$@" >/dev/null 2>&1; echo "$(date +%s.%N) - $start" | bc; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

if [ -n "${REUSE_CARD:-}" ] && [ -f "$work/card.img" ]; then
  echo "the card of an earlier run: $work/card.img"
else
  echo "making the card ($count recordings of $size bytes in a $card_mib MiB image)"
  python3 "$here/make_card.py" "$work/src" "$count" "$size"
  rm -f "$work/card.img"
  truncate -s "${card_mib}M" "$work/card.img"
  mkfs.fat -F 32 -n FIELD1 "$work/card.img" >/dev/null
  mcopy -s -i "$work/card.img" "$work/src/"* ::/
  rm -rf "$work/src"
  sync
fi

ours=() peer=() peersync=()
for ((r = 0; r < runs; r++)); do
  rm -rf "$work/archive" "$work/peer"; sync; echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || true
  ours+=("$(seconds "$tk6200" offload "$work/card.img" --to "$work/archive")")
  rm -rf "$work/archive" "$work/peer"; sync; echo 3 >/proc/sys/vm/drop_caches 2>/dev/null || true
  peer+=("$(seconds bash -c "mkdir $work/peer && mcopy -s -i $work/card.img ::/ $work/peer/ && find $work/peer -type f -exec sha256sum {} + >/dev/null")")
  rm -rf "$work/peer"; sync
  peersync+=("$(seconds bash -c "mkdir $work/peer && mcopy -s -i $work/card.img ::/ $work/peer/ && sync && find $work/peer -type f -exec sha256sum {} + >/dev/null")")
done
o=$(printf '%s\n' "${ours[@]}" | median); p=$(printf '%s\n' "${peer[@]}" | median)
ps=$(printf '%s\n' "${peersync[@]}" | median)
echo "offload: ours ${o}s, mcopy -s + sha256sum ${p}s, ratio $(echo "scale=3; $o / $p" | bc)"
echo "offload: against mcopy -s + sync + sha256sum ${ps}s, ratio $(echo "scale=3; $o / $ps" | bc)"
rm -rf "$work/archive"
/usr/bin/time -v "$tk6200" offload "$work/card.img" --to "$work/archive" 2>&1 >/dev/null |
  awk '/Maximum resident/ {print "offload: peak memory " $6 " KiB"}'
echo "second offload (nothing to copy): $(seconds "$tk6200" offload "$work/card.img" --to "$work/archive")s"

# Copy & Rename: 1,000 recordings of the archive into a folder.
mapfile -t files < <(find "$work/archive" -name '*.WAV' | sort | head -n "$rename_count")
ours=() peer=()
for ((r = 0; r < runs; r++)); do
  rm -rf "$work/renamed" "$work/copied"; mkdir "$work/renamed" "$work/copied"; sync
  ours+=("$(seconds "$tk6200" rename --to "$work/renamed" --date "${files[@]}")")
  sync
  peer+=("$(seconds bash -c 'cp "$@" && sync' cp "${files[@]}" "$work/copied/")")
done
o=$(printf '%s\n' "${ours[@]}" | median); p=$(printf '%s\n' "${peer[@]}" | median)
echo "rename of ${#files[@]}: ours ${o}s, cp + sync ${p}s, ratio $(echo "scale=3; $o / $p" | bc)"
