#!/usr/bin/env bash
# Times `tk6200 clean` of a 1 GiB recording (with its GUANO chunk) against `cp` of the same
# file, with the peak memory of both; `tk6200 clean --to` of 1,000 recordings against `cp` of
# the same files into a folder; and `tk6200 list` of a folder of 10,000 files against reading
# the first 288 bytes of each.
# Usage: bench/datafiles/bench.sh [path/to/tk6200]   (default: the newest build/*/src/cli/tk6200)
# BENCH_DIR sets the scratch folder (default: a new folder under $TMPDIR or /tmp); it needs
# about 2.2 GiB. LARGE_MIB and FILE_COUNT shrink the inputs for a quick run.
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
python=/usr/bin/python3
[ -x "$python" ] || python=python3

large_mib="${LARGE_MIB:-1024}"
file_count="${FILE_COUNT:-10000}"
work="${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tk6200-bench.XXXXXX")}"
mkdir -p "$work"
cleanup() { rm -rf "$work"; }
[ -n "${KEEP_BENCH_DIR:-}" ] || trap cleanup EXIT

echo "tk6200: $tk6200"
echo "scratch: $work"
echo "making a ${large_mib} MiB recording and a folder of ${file_count} files..."
"$python" "$here/make_fixtures.py" large "$work/large.WAV" $((large_mib * 1024 * 1024))
"$python" "$here/make_fixtures.py" folder "$work/folder" "$file_count"

# The baseline reader: a tiny C program when a compiler is there, else Python.
if command -v cc >/dev/null 2>&1 && cc -O2 -o "$work/head288" "$here/head288.c" 2>/dev/null; then
  baseline="$work/head288 $work/folder"
  baseline_name="C open/read(288)/close"
else
  baseline="$python -c 'import os,sys
d=sys.argv[1]
for e in os.scandir(d):
    if e.is_file(follow_symlinks=False):
        f=os.open(os.path.join(d,e.name),os.O_RDONLY); os.read(f,288); os.close(f)' $work/folder"
  baseline_name="Python open/read(288)/close"
fi

clean_cmd="$tk6200 clean $work/large.WAV $work/out_clean.WAV"
cp_cmd="cp $work/large.WAV $work/out_cp.WAV"
list_cmd="$tk6200 list $work/folder"
prepare="rm -f $work/out_clean.WAV $work/out_cp.WAV; sync"

# Prints the mean seconds of each command, one per line.
mean_times() {
  local prep="$1"
  shift
  if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --style basic --warmup 1 --runs "${RUNS:-5}" --prepare "$prep" \
      --export-json "$work/times.json" --output=null "$@" >&2
    "$python" -c 'import json,sys; [print(r["mean"]) for r in json.load(open(sys.argv[1]))["results"]]' \
      "$work/times.json"
  else
    local cmd best t
    for cmd in "$@"; do
      best=""
      for _ in 1 2 3; do
        bash -c "$prep" >/dev/null 2>&1
        t="$( { TIMEFORMAT=%R; time bash -c "$cmd" >/dev/null 2>&1; } 2>&1 )"
        if [ -z "$best" ] || "$python" -c "import sys; sys.exit(0 if $t < $best else 1)"; then best="$t"; fi
      done
      echo "$best"
    done
  fi
}

echo
echo "== clean of a ${large_mib} MiB recording vs cp"
mapfile -t t1 < <(mean_times "$prepare" "$clean_cmd" "$cp_cmd")
batch_count="${BATCH_COUNT:-1000}"
# Six of every ten fixture files are TK6200 recordings (F?????.WAV with index % 10 < 6).
"$python" "$here/make_fixtures.py" folder "$work/batch" $((batch_count * 10 / 6 + 10))
batch_files="$("$python" -c 'import sys; n=int(sys.argv[2]); print(" ".join(["%s/F%05d.WAV" % (sys.argv[1], i) for i in range(n * 2) if i % 10 < 6][:n]))' "$work/batch" "$batch_count")"
batch_clean="$tk6200 clean --to $work/batch_out $batch_files"
batch_cp="cp $batch_files $work/batch_cp"
batch_prepare="rm -rf $work/batch_out $work/batch_cp; mkdir -p $work/batch_out $work/batch_cp; sync"

echo
echo "== clean --to of the WAV files of ${batch_count} files vs cp into a folder"
mapfile -t t3 < <(mean_times "$batch_prepare" "$batch_clean" "$batch_cp")

peak_kib() { bash -c "$prepare" >/dev/null 2>&1; /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -1; }
if [ -x /usr/bin/time ]; then
  mem_clean="$(peak_kib "$clean_cmd")"
  mem_cp="$(peak_kib "$cp_cmd")"
fi

echo
echo "== list of ${file_count} files vs $baseline_name"
mapfile -t t2 < <(mean_times "true" "$list_cmd" "$baseline")

ratio() { "$python" -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }
echo
printf 'clean: %.3f s, cp: %.3f s, ratio %s\n' "${t1[0]}" "${t1[1]}" "$(ratio "${t1[0]}" "${t1[1]}")"
printf 'list:  %.3f s, baseline: %.3f s, ratio %s\n' "${t2[0]}" "${t2[1]}" "$(ratio "${t2[0]}" "${t2[1]}")"
printf 'batch clean: %.3f s, cp: %.3f s, ratio %s\n' "${t3[0]}" "${t3[1]}" "$(ratio "${t3[0]}" "${t3[1]}")"
[ -z "${mem_clean:-}" ] || echo "peak memory: clean ${mem_clean} KiB, cp ${mem_cp} KiB"
