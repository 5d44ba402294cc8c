#!/usr/bin/env bash
# Counts the bytes that one whole "Transfer file" run writes to the card: the format,
# the copy of PROFILE.INI and the clean stage, on a 64 MiB and a 32 GiB card image.
# Every write system call on the image is traced (strace -y), so the count is exact.
# Usage: bench/card/transfer-bytes.sh [path/to/tk6200]   (default: the newest build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tk6200="${1:-$(ls -t "$root"/build/*/src/cli/tk6200 "$root"/build*/src/cli/tk6200 2>/dev/null | head -1 || true)}"
[ -x "$tk6200" ] || { echo "tk6200 binary not found; give its path" >&2; exit 2; }
command -v strace >/dev/null || { echo "strace missing (apt-get install strace)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/tk6200-transfer-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export TK6200_FORMAT_SLEEP=1 TK6200_CLEAN_SLEEP=1 TK6200_FLUSH_SLEEP=1
printf 'Bats\0\0\0\0\0\0\1\1\1\1\x20\0\0\0\x0d\4\0\0\0\0\x08\1\0\0\2\0\0\3' >"$work/p.kvprof"

for size in 64M 32G; do
  image="$work/card-$size.img"
  "$tk6200" mkimage "$image" --size "$size" >/dev/null
  strace -f -y -e trace=write,pwrite64,pwritev,pwritev2 -o "$work/trace" \
    "$tk6200" transfer-profile "$image" "$work/p.kvprof" --yes >/dev/null 2>&1
  grep -F "<$image>" "$work/trace" | awk -v size="$size" -F'= ' '
    { bytes += $NF; calls++ }
    END { printf "Transfer file on a %s card: %d bytes written in %d calls\n", size, bytes, calls }'
done
