#!/usr/bin/env bash
# Times `tk6200 clean` of a 1 GiB recording (with its GUANO chunk) against `cp` of the same
# file, with the peak memory of both; `tk6200 clean --to` of 1,000 recordings against `cp` of
# the same files into a folder; and `tk6200 list` of a folder of 10,000 files against reading
# the first 288 bytes of each.
# Runs alternate between the two sides; medians and spread of RUNS runs (default 7).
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
# cp leaves the copy in the page cache; our clean waits until its copy is on the disk
# (a user's file is complete or untouched): cp followed by sync of the copy is the fair peer.
cp_sync_cmd="cp $work/large.WAV $work/out_cp.WAV && sync $work/out_cp.WAV"
list_cmd="$tk6200 list $work/folder"
prepare="rm -f $work/out_clean.WAV $work/out_cp.WAV; sync"

# Runs the commands alternately (A, B, C, A, B, C, ...), RUNS times each (default 7), with
# the preparation before every run, and prints for each command one line: the median,
# lowest and highest seconds. The machine may be busy with other work: alternating spreads
# that over all commands alike, and the median ignores the odd slow run.
median_times() {
  local prep="$1"
  shift
  local runs="${RUNS:-7}" i n start end
  local -a files=()
  for ((n = 0; n < $#; n++)); do files+=("$work/times.$n"); : >"$work/times.$n"; done
  for ((i = 0; i < runs; i++)); do
    n=0
    for cmd in "$@"; do
      bash -c "$prep" >/dev/null 2>&1
      start=$(date +%s%N)
      bash -c "$cmd" >/dev/null 2>&1
      end=$(date +%s%N)
      echo $((end - start)) >>"${files[$n]}"
      n=$((n + 1))
    done
  done
  for f in "${files[@]}"; do
    sort -n "$f" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                          printf "%.4f %.4f %.4f\n", m / 1e9, v[1] / 1e9, v[NR] / 1e9 }'
  done
}

echo
echo "== clean of a ${large_mib} MiB recording vs cp"
mapfile -t t1 < <(median_times "$prepare" "$clean_cmd" "$cp_cmd" "$cp_sync_cmd")
batch_count="${BATCH_COUNT:-1000}"
# Six of every ten fixture files are TK6200 recordings (F?????.WAV with index % 10 < 6).
"$python" "$here/make_fixtures.py" folder "$work/batch" $((batch_count * 10 / 6 + 10))
batch_files="$("$python" -c 'import sys; n=int(sys.argv[2]); print(" ".join(["%s/F%05d.WAV" % (sys.argv[1], i) for i in range(n * 2) if i % 10 < 6][:n]))' "$work/batch" "$batch_count")"
batch_clean="$tk6200 clean --to $work/batch_out $batch_files"
batch_cp="cp $batch_files $work/batch_cp"
batch_cp_sync="cp $batch_files $work/batch_cp && sync -f $work/batch_cp"
batch_prepare="rm -rf $work/batch_out $work/batch_cp; mkdir -p $work/batch_out $work/batch_cp; sync"

echo
echo "== clean --to of the WAV files of ${batch_count} files vs cp into a folder"
mapfile -t t3 < <(median_times "$batch_prepare" "$batch_clean" "$batch_cp" "$batch_cp_sync")

peak_kib() { bash -c "$prepare" >/dev/null 2>&1; /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -1; }
if [ -x /usr/bin/time ]; then
  mem_clean="$(peak_kib "$clean_cmd")"
  mem_cp="$(peak_kib "$cp_cmd")"
fi

echo
echo "== list of ${file_count} files vs $baseline_name"
mapfile -t t2 < <(median_times "true" "$list_cmd" "$baseline")

ratio() { "$python" -c "import sys; print('%.2f' % (float(sys.argv[1].split()[0]) / float(sys.argv[2].split()[0])))" "$1" "$2"; }
# One line per ratio: ours / peer, then median [lowest..highest] seconds of each side.
line() { printf '%-34s ratio %s  (ours %s s [%s..%s], peer %s s [%s..%s])\n' "$1" "$(ratio "$2" "$3")" $2 $3; }
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)   runs: ${RUNS:-7}, alternating, medians"
line "clean ${large_mib} MiB vs cp" "${t1[0]}" "${t1[1]}"
line "clean ${large_mib} MiB vs cp + sync" "${t1[0]}" "${t1[2]}"
line "list ${file_count} vs $baseline_name" "${t2[0]}" "${t2[1]}"
line "clean --to ${batch_count} vs cp" "${t3[0]}" "${t3[1]}"
line "clean --to ${batch_count} vs cp + sync" "${t3[0]}" "${t3[2]}"
[ -z "${mem_clean:-}" ] || echo "peak memory: clean ${mem_clean} KiB, cp ${mem_cp} KiB"
