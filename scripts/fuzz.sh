#!/usr/bin/env bash
# Builds the libFuzzer targets, replays the regression inputs of each and fuzzes each
# for SECONDS (default 60), then lets fsck.fat judge the card targets' results
# (fuzz/replay-fsck.sh). Exits non-zero on any crash, leak, timeout or failed
# property, except one that a reproducer in regressions/<target>/pending/ already shows
# (a known fault waiting for its fix: reported, not fatal).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Targets are the programs the build puts into build/fuzz/fuzz/bin/. The corpus grows in
# build/fuzz/corpus/<target>/ from run to run; crash inputs go to build/fuzz/crashes/.
# FUZZ_NICE sets the niceness of the fuzzing runs (default 0).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
root=$PWD
build=build/fuzz
bin=$build/fuzz/bin
regressions=fuzz/regressions

packages=(clang-14 libclang-rt-14-dev cmake pkg-config libblkid-dev libcli11-dev python3
  dosfstools mtools)
scripts/install-packages.sh "${packages[@]}"

flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTK6200_FUZZ=ON -DTK6200_GUI=OFF -DTK6200_TESTS=OFF)
if command -v ccache >/dev/null 2>&1; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # The compiler reads the ignore list, ccache does not: without this a changed list
  # would bring back objects hooked as before.
  export CCACHE_EXTRAFILES=$root/fuzz/coverage-ignore.txt
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets
fuzz/make-seeds.sh "$build/seeds"

if (($#)); then targets=("$@"); else
  targets=()
  for program in "$bin"/*; do [ -x "$program" ] && targets+=("$(basename "$program")"); done
fi

# The line that names a fault: the failed property, or the sanitizer's summary.
signature() {
  local output
  output=$("$root/$bin/$1" "$2" 2>&1) && { echo "no fault"; return; }
  grep -m1 -E '^(fuzz check failed:|SUMMARY:)' <<<"$output" || echo "exit status without a summary"
}

pending_signatures() {
  local dir=$regressions/$1/pending
  [ -d "$dir" ] || return 0
  find "$dir" -maxdepth 1 -type f ! -name '*.md' -print0 | sort -z |
    while IFS= read -r -d '' input; do signature "$1" "$input"; done
}

# One target: replays its regression inputs, then fuzzes it. Its lines for the summary go
# to $results/<target>.report and .failure, its output to $results/<target>.out.
fuzz_target() {
  local target=$1
  local program=$bin/$target
  local report_file=$results/$target.report failure_file=$results/$target.failure
  [ -x "$program" ] || { echo "$target: no such target" >>"$failure_file"; return; }
  local log=$build/logs/$target.log
  mkdir -p "$build/logs" "$build/corpus/$target" "$build/crashes/$target" "$build/seeds/$target"

  # Regression inputs: each must pass.
  local inputs
  mapfile -d '' inputs < <(find "$regressions/$target" -maxdepth 1 -type f ! -name '*.md' -print0 2>/dev/null | sort -z)
  if ((${#inputs[@]})); then
    if ! "$program" "${inputs[@]}" >"$log" 2>&1; then
      echo "$target: a regression input fails again (see $log)" >>"$failure_file"
      tail -n 40 "$log"
      return
    fi
  fi
  # Known faults: say whether they still show.
  if [ -d "$regressions/$target/pending" ]; then
    while IFS= read -r -d '' input; do
      if "$program" "$input" >/dev/null 2>&1; then
        echo "$target: pending input $(basename "$input") passes now: move it up to the regressions"
      else
        echo "$target: pending input $(basename "$input") still fails: $(signature "$target" "$input")"
      fi
    done < <(find "$regressions/$target/pending" -maxdepth 1 -type f ! -name '*.md' -print0 | sort -z)
  fi

  echo "== $target: fuzzing for ${seconds}s"
  local status=0
  nice -n "${FUZZ_NICE:-0}" "$program" -max_total_time="$seconds" -timeout=20 \
    -dict=fuzz/tk6200.dict -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$target/" \
    "$build/corpus/$target" "$build/seeds/$target" >"$log" 2>&1 || status=$?
  local stats
  stats=$({ grep -E '^#[0-9]+' "$log" || echo "no runs"; } | tail -n1 |
    sed -E 's/^#([0-9]+)[[:space:]]+[A-Z]+ +/runs \1 /; s/(rss: [0-9]+Mb).*/\1/')
  echo "$target: $stats" >>"$report_file"
  ((status == 0)) && return

  local crash found known
  crash=$(ls -t "$build/crashes/$target"/* 2>/dev/null | head -n1 || true)
  found=$(grep -m1 -E '^(fuzz check failed:|SUMMARY:)' "$log" || echo "exit status $status")
  known=$(pending_signatures "$target")
  if [ -n "$crash" ] && grep -qxF -- "$found" <<<"$known"; then
    echo "$target: known fault (pending): $found"
    echo "$target: stopped at a known pending fault: $found" >>"$report_file"
    return
  fi
  echo "$target: $found (input: ${crash:-none}, log: $log)" >>"$failure_file"
  grep -B2 -A30 -m1 -E '^(==[0-9]+==ERROR|fuzz check failed:|SUMMARY:)' "$log" | head -n 60 || tail -n 40 "$log"
}

# The targets run side by side, one per processor: each still has its full time.
results=$build/results
rm -rf "$results"
mkdir -p "$results"
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || true; done
  fuzz_target "$target" >"$results/$target.out" 2>&1 &
done
wait
failures=()
report=()
for target in "${targets[@]}"; do
  cat "$results/$target.out"
  if [ -f "$results/$target.report" ]; then
    mapfile -t -O "${#report[@]}" report <"$results/$target.report"
  fi
  if [ -f "$results/$target.failure" ]; then
    mapfile -t -O "${#failures[@]}" failures <"$results/$target.failure"
  fi
done

# Scratch folders of fuzzing processes that died (a crash skips their clean-up).
for folder in /dev/shm/tk6200-fuzz-*; do
  [ -d "$folder" ] || continue
  pid=${folder#/dev/shm/tk6200-fuzz-}
  pid=${pid%%-*}
  [ -d "/proc/$pid" ] || rm -rf "$folder"
done

if ! fuzz/replay-fsck.sh; then
  failures+=("fsck.fat judges a card target's result damaged (see above)")
fi

echo
echo "Fuzzing summary (${seconds}s each):"
for line in "${report[@]}"; do echo "  $line"; done
if ((${#failures[@]})); then
  echo "FAILED:"
  for line in "${failures[@]}"; do echo "  $line"; done
  exit 1
fi
echo "No crashes."
