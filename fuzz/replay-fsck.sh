#!/usr/bin/env bash
# Judges the card targets' results with fsck.fat: every input (regressions, seeds and the
# grown corpus) runs once through its target, which saves the resulting image whenever
# the operation succeeded on a card that the in-process check called consistent
# (TK6200_FUZZ_RESULT_IMAGE); fsck.fat -n must then find nothing to mend that it did not
# find on the card as it was.
#
#   fuzz/replay-fsck.sh [TARGET...]     (default: the targets that write file systems)
#
# REPLAY_LIMIT caps the inputs per target (default 60: regressions, seeds, then the newest
# corpus entries).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
bin=$build/fuzz/bin
limit=${REPLAY_LIMIT:-60}
command -v fsck.fat >/dev/null || { echo "fsck.fat missing: nothing judged"; exit 0; }

if (($#)); then targets=("$@"); else
  targets=(card_clean_stage card_tidy card_copy card_format)
fi

# fsck.fat's remarks on an image, without its version line, its summary and the names of
# temporary files, numbers made N (a count that an added file changes is the same remark).
complaints() {
  fsck.fat -n "$1" 2>&1 | grep -v -E '^(fsck\.fat [0-9]|Leaving filesystem unchanged|.*: [0-9]+ files, [0-9]+/[0-9]+ clusters$)' |
    sed -e "s|$1||g; s/[0-9]\+/N/g" | grep -v '^[[:space:]]*$' | sort -u || true
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
image=$work/result.img
failures=0
for target in "${targets[@]}"; do
  judged=0
  skipped=0
  unmirrored=0
  while IFS= read -r input; do
    rm -f "$image" "$image.before"
    if ! TK6200_FUZZ_RESULT_IMAGE=$image "$bin/$target" "$input" >"$work/run.log" 2>&1; then
      echo "$target: $input fails in the target:"
      grep -m1 -E '^(fuzz check failed:|SUMMARY:)' "$work/run.log" || tail -n 5 "$work/run.log"
      failures=$((failures + 1))
      continue
    fi
    [ -f "$image" ] || { skipped=$((skipped + 1)); continue; }
    # fsck.fat reads the first FAT whatever the boot sector says; with mirroring off the
    # card's own FAT is the active copy, which it does not look at.
    if (($(od -An -tu1 -j40 -N1 "$image") & 128)); then
      unmirrored=$((unmirrored + 1))
      continue
    fi
    judged=$((judged + 1))
    # What fsck.fat says of the result and not already of the card as it was: cards from
    # the field carry remarks (a boot-sector label without its root entry, a backup boot
    # sector that differs) that the operations need not mend.
    complaints "$image.before" >"$work/before.txt"
    complaints "$image" >"$work/after.txt"
    new=$(grep -v -x -F -f "$work/before.txt" "$work/after.txt" || true)
    if [ -n "$new" ]; then
      echo "$target: fsck.fat finds the result of $input damaged:"
      echo "$new"
      failures=$((failures + 1))
    fi
  done < <(
    {
      find "fuzz/regressions/$target" -maxdepth 1 -type f ! -name '*.md' 2>/dev/null || true
      find "$build/seeds/$target" -maxdepth 1 -type f 2>/dev/null || true
      ls -t "$build/corpus/$target"/* 2>/dev/null || true
    } | head -n "$limit"
  )
  echo "$target: $judged results judged by fsck.fat ($skipped runs without a result to judge," \
    "$unmirrored with FAT mirroring off)"
done
((failures == 0)) || { echo "FAILED: $failures inputs"; exit 1; }
echo "fsck.fat found every result whole."
