#!/usr/bin/env bash
# Times our FAT32 format of a 32 GiB card image against mkfs.fat of the same size.
#   ours:      tk6200 mkimage IMAGE --size 32G --force   (IMAGE a fresh sparse file)
#   reference: mkfs.fat -F 32 IMAGE                      (IMAGE a fresh sparse file)
# Usage: bench/format/bench.sh [path/to/tk6200]   (default: the newest build*/src/cli/tk6200)
# SIZE changes the image size (default 32G); RUNS the number of timed runs (default 5);
# BENCH_DIR the scratch folder (default a new folder under $TMPDIR or /tmp). The images are
# sparse: a few MiB of disk at most.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

tk6200="${1:-}"
if [ -z "$tk6200" ]; then
  tk6200="$(ls -t "$root"/build/*/src/cli/tk6200 "$root"/build*/src/cli/tk6200 2>/dev/null | head -1 || true)"
fi
if [ -z "$tk6200" ] || [ ! -x "$tk6200" ]; then
  echo "tk6200 binary not found; give its path as the first argument" >&2
  exit 2
fi
mkfs="$(command -v mkfs.fat || true)"
for candidate in /usr/sbin/mkfs.fat /sbin/mkfs.fat; do
  [ -n "$mkfs" ] || { [ -x "$candidate" ] && mkfs="$candidate"; } || true
done
if [ -z "$mkfs" ]; then
  echo "mkfs.fat not found (apt-get install dosfstools)" >&2
  exit 2
fi

size="${SIZE:-32G}"
runs="${RUNS:-5}"
work="${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tk6200-format-bench.XXXXXX")}"
mkdir -p "$work"
cleanup() { rm -rf "$work"; }
[ -n "${KEEP_BENCH_DIR:-}" ] || trap cleanup EXIT

ours_image="$work/ours.img"
ref_image="$work/mkfs.img"
ours_cmd="$tk6200 mkimage $ours_image --size $size --force"
ref_cmd="$mkfs -F 32 $ref_image"
fresh() { rm -f "$1" && truncate -s "$size" "$1"; }

echo "tk6200:   $tk6200"
echo "mkfs.fat: $mkfs"
echo "image:    $size sparse, $runs runs each"

# Seconds of the best of the runs; the image is made fresh before each, outside the timing.
best_of() {
  local image="$1" cmd="$2" best="" start end took
  for _ in $(seq "$runs"); do
    fresh "$image"
    sync
    start=$(date +%s%N)
    $cmd >/dev/null
    end=$(date +%s%N)
    took=$((end - start))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

if command -v hyperfine >/dev/null 2>&1; then
  json="$work/hyperfine.json"
  hyperfine --runs "$runs" --export-json "$json" \
    --prepare "rm -f $ours_image && truncate -s $size $ours_image && sync" -n ours "$ours_cmd" \
    --prepare "rm -f $ref_image && truncate -s $size $ref_image && sync" -n mkfs.fat "$ref_cmd"
  read -r ours ref < <(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print("%.4f %.4f" % (r[0]["median"], r[1]["median"]))' "$json")
else
  ours=$(best_of "$ours_image" "$ours_cmd")
  ref=$(best_of "$ref_image" "$ref_cmd")
fi

echo "ours:     ${ours} s   (allocated $(du -k "$ours_image" | cut -f1) KiB)"
echo "mkfs.fat: ${ref} s   (allocated $(du -k "$ref_image" | cut -f1) KiB)"
awk -v a="$ours" -v b="$ref" 'BEGIN { printf "ratio (ours / mkfs.fat): %.3f\n", a / b }'
