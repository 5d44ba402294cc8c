#!/usr/bin/env bash
# Our card commands (with --no-pauses) side by side with the tools a Linux user would take:
#   format of a used card          tk6200 format            vs mkfs.fat -F 32
#   "Transfer file"                tk6200 transfer-profile  vs mkfs.fat -F 32 && mcopy PROFILE.INI
#   tidy of 1k/10k/60k entries     tk6200 tidy              vs mdel + mdeltree of all but PROFILE.INI
#   transfer-list on 2/32/128 GiB  tk6200 transfer-list     vs mcopy -o
#   firmware                       tk6200 firmware          vs dd seek=4096 conv=notrunc
# Runs alternate (ours, peer, ours, ...), each on a fresh copy of the same card image made
# outside the timing; medians and spread (min..max) of RUNS runs (default 7). Then the bytes
# each side writes to the image (strace of the write calls) and its peak memory (GNU time).
# Prints one line per ratio.
# Usage: bench/card/side-by-side.sh [path/to/tk6200]   CASES="format transfer tidy list firmware"
#        TIDY_COUNTS="1000 10000 60000"  LIST_SIZES="2G 32G 128G"  BENCH_DIR=...  RUNS=7
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tk6200="${1:-$(ls -t "$root"/build/*/src/cli/tk6200 "$root"/build*/src/cli/tk6200 2>/dev/null | head -1 || true)}"
[ -x "$tk6200" ] || { echo "tk6200 binary not found; give its path" >&2; exit 2; }
export PATH="$PATH:/usr/sbin:/sbin"
for tool in mkfs.fat mcopy mdel mdeltree strace python3; do
  command -v "$tool" >/dev/null || { echo "$tool missing (apt-get install dosfstools mtools strace python3)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing (apt-get install time)" >&2; exit 2; }

runs="${RUNS:-7}"
cases="${CASES:-format transfer tidy list firmware}"
work="${BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tk6200-side.XXXXXX")}"
mkdir -p "$work"
[ -n "${KEEP_BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1
img="$work/card.img"

printf 'Bats\0\0\0\0\0\0\1\1\1\1\x20\0\0\0\x0d\4\0\0\0\0\x08\1\0\0\2\0\0\3' >"$work/PROFILE.INI"
printf 'A.WAV\0\0\0\0\0\0\0\0\0\0\0B.WAV\0\0\0\0\0\0\0\0\0\0\0' >"$work/PLAY.LST"
head -c 262144 /dev/urandom >"$work/FW.TK6200"  # the most a firmware image holds

# Nanoseconds of one run of a command on a fresh copy of the template.
timed() {
  local template="$1"; shift
  cp --sparse=always "$template" "$img"
  sync
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $((end - start))
}

# Bytes written to the image and peak memory (KiB) of one run.
cost() {
  local template="$1"; shift
  cp --sparse=always "$template" "$img"
  strace -f -y -e trace=write,pwrite64,pwritev,pwritev2 -o "$work/trace" "$@" >/dev/null 2>&1 || true
  local bytes
  bytes=$(grep -F "<$img>" "$work/trace" | awk -F'= ' '{ b += $NF } END { printf "%d", b }')
  cp --sparse=always "$template" "$img"
  local mem
  mem=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1)
  echo "$bytes $mem"
}

stats() {  # median min max of the numbers on stdin, in seconds
  sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                   printf "%.4f %.4f %.4f\n", m / 1e9, v[1] / 1e9, v[NR] / 1e9 }'
}

# compare NAME TEMPLATE "OURS..." "PEER..." (commands as strings, run by bash -c)
# Our commands flush the card before they report success (a card is pulled right after);
# the peers leave their writes in the page cache. A third side, the peer followed by
# `sync` of the image, is timed too, and a second line gives the ratio against it.
compare() {
  local name="$1" template="$2" ours="$3" peer="$4"
  local synced="$peer && sync $img"
  : >"$work/ours.t"; : >"$work/peer.t"; : >"$work/synced.t"
  for _ in $(seq "$runs"); do
    timed "$template" bash -c "$ours" >>"$work/ours.t"
    timed "$template" bash -c "$peer" >>"$work/peer.t"
    timed "$template" bash -c "$synced" >>"$work/synced.t"
  done
  read -r om omin omax < <(stats <"$work/ours.t")
  read -r pm pmin pmax < <(stats <"$work/peer.t")
  read -r sm smin smax < <(stats <"$work/synced.t")
  read -r ob omem < <(cost "$template" bash -c "$ours")
  read -r pb pmem < <(cost "$template" bash -c "$peer")
  awk -v n="$name" -v om="$om" -v omin="$omin" -v omax="$omax" -v pm="$pm" -v pmin="$pmin" \
      -v pmax="$pmax" -v ob="$ob" -v pb="$pb" -v omem="$omem" -v pmem="$pmem" \
      -v sm="$sm" -v smin="$smin" -v smax="$smax" 'BEGIN {
    printf "%-28s time %.3fx  (ours %.4f s [%.4f..%.4f], peer %.4f s [%.4f..%.4f])  written %d / %d bytes  peak %d / %d KiB\n",
      n, om / pm, om, omin, omax, pm, pmin, pmax, ob, pb, omem, pmem
    printf "%-28s time %.3fx  (peer + sync %.4f s [%.4f..%.4f])\n", "  against peer + sync", om / sm, sm, smin, smax }'
}

fresh_card() {  # fresh_card SIZE PATH: an empty FAT32 card image as mkfs.fat makes it
  rm -f "$2"; truncate -s "$1" "$2"; mkfs.fat -F 32 -n KORVANEL "$2" >/dev/null
}

populate() {  # populate IMAGE COUNT: PROFILE.INI first, then COUNT small files and a folder
  local image="$1" count="$2" src="$work/files"
  rm -rf "$src"; mkdir -p "$src"
  python3 - "$src" "$count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(os.path.join(folder, "F%07d.DAT" % i), "wb") as f:
        f.write(b"x" * (100 + i % 3000))
PY
  mcopy -i "$image" "$work/PROFILE.INI" ::PROFILE.INI
  mmd -i "$image" ::DIR
  mcopy -i "$image" "$work/PLAY.LST" ::DIR/PLAY.LST
  # One mcopy per few thousand files keeps the argument lists short.
  find "$src" -type f -print0 | sort -z | xargs -0 -n 4000 sh -c 'mcopy -i "$0" "$@" ::' "$image"
}

echo "tk6200: $tk6200   runs: $runs   (ratio = ours / peer; below 1 is faster)"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for c in $cases; do
  case "$c" in
    format)
      fresh_card 4G "$work/used.img"; populate "$work/used.img" 200
      compare "format (4 GiB, used)" "$work/used.img" \
        "$tk6200 format $img --yes --erase-recordings --no-pauses" "mkfs.fat -F 32 -n KORVANEL $img"
      ;;
    transfer)
      fresh_card 4G "$work/used.img"; populate "$work/used.img" 200
      compare "Transfer file (4 GiB)" "$work/used.img" \
        "$tk6200 transfer-profile $img $work/PROFILE.INI --yes --erase-recordings --no-pauses" \
        "mkfs.fat -F 32 -n KORVANEL $img && mcopy -i $img $work/PROFILE.INI ::PROFILE.INI"
      ;;
    tidy)
      for n in ${TIDY_COUNTS:-1000 10000 60000}; do
        fresh_card 8G "$work/tidy.img"; populate "$work/tidy.img" "$n"
        compare "tidy ($n entries)" "$work/tidy.img" \
          "$tk6200 tidy $img --yes --erase-recordings --no-pauses" \
          "mdel -i $img '::F*.DAT' && mdeltree -i $img ::DIR"
      done
      ;;
    list)
      for s in ${LIST_SIZES:-2G 32G 128G}; do
        fresh_card "$s" "$work/list.img"; mcopy -i "$work/list.img" "$work/PROFILE.INI" ::PROFILE.INI
        compare "transfer-list ($s)" "$work/list.img" \
          "$tk6200 transfer-list $img $work/PLAY.LST --yes --no-pauses" \
          "mcopy -o -i $img $work/PLAY.LST ::PLAY.LST"
      done
      ;;
    firmware)
      fresh_card 64M "$work/fw.img"
      compare "firmware (256 KiB)" "$work/fw.img" \
        "$tk6200 firmware $img $work/FW.TK6200 --no-pauses" \
        "dd if=$work/FW.TK6200 of=$img bs=512 seek=4096 conv=notrunc status=none"
      ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
