#!/usr/bin/env bash
# The long run: each target alone, at nice 19, from its corpus and seeds, up to RUNS
# executions (default 10^7) or CAP seconds (default 600), whichever comes first; one
# table row per target on standard output (target, runs, exec/s, cov, ft, outcome).
# A run may take 120 s before it counts as hung: at nice 19 on a busy machine a run of a
# few milliseconds has been starved past 20 s.
#
# AddressSanitizer holds freed memory back for 16 MB instead of 256 MB: enough to catch a
# use after free within a run and the next ones, while a quarantine larger than the
# allocator's caches sends every allocation to fresh pages (a third of a card run's time
# went to page faults).
#
#   fuzz/long-run.sh [TARGET[:CAP]...]    (after scripts/fuzz.sh has built the targets)
set -uo pipefail
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
cd "$(dirname "$0")/.."
build=build/fuzz
bin=$build/fuzz/bin
runs=${RUNS:-10000000}
for request in "$@"; do
  target=${request%%:*}
  cap=${CAP:-600}
  [ "$request" != "$target" ] && cap=${request#*:}
  mkdir -p "$build/corpus/$target" "$build/crashes/$target" "$build/seeds/$target" "$build/logs"
  log=$build/logs/long-$target.log
  nice -n 19 "$bin/$target" -runs="$runs" -max_total_time="$cap" -timeout=120 \
    -dict=fuzz/tk6200.dict -print_final_stats=1 -artifact_prefix="$build/crashes/$target/" \
    "$build/corpus/$target" "$build/seeds/$target" >"$log" 2>&1
  status=$?
  executed=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  rate=$(grep -m1 'stat::average_exec_per_sec' "$log" | awk '{print $2}')
  last=$(grep -E '^#[0-9]+' "$log" | tail -n1)
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  outcome="no fault"
  ((status != 0)) && outcome=$(grep -m1 -E '^(fuzz check failed:|SUMMARY:)' "$log" || echo "exit $status")
  echo "| $target | ${executed:-?} | ${rate:-?} | ${cov:-?} | ${ft:-?} | ${cap}s | $outcome |"
done
