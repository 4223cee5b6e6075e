#!/usr/bin/env bash
# Start-up and Home with 10,000 files beside the label file, against the same label file
# alone in its directory. Both sides are the whole program on a terminal (a pseudo terminal
# of 80 x 25, tests/bench/pty_time.py), timed the same way, in paired runs:
#   start-up: from starting `stikr LABELS.LBL` until the command bar of the first screen
#             has come;
#   Home:     at label 2, from typing H until label 1 has come.
# The label file is LABELS.LBL, and once more labels.lbl: a name in small letters is owned by
# the first of its spellings there (capitals first): beside 10,000 files its 512 spellings are
# looked at one by one, alone the directory is read.
# Prints the medians and the median of the paired ratios; goal: every ratio at most 1.3.
#
#   tests/bench/startup.sh [BUILD_DIR]     (default build/; RUNS=21, FILES=10000)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
stikr="$(cd "$build" && pwd)/stikr"
[ -x "$stikr" ] || { echo "no $stikr: build first (make)" >&2; exit 2; }
runs="${RUNS:-21}"
files="${FILES:-10000}"
timer="$here/pty_time.py"

work="$(mktemp -d "${TMPDIR:-/tmp}/stikr-startup.XXXXXX")"
trap 'rm -rf "$work"' EXIT
[ -n "${KEEP_TIMES:-}" ] && trap 'cp "$work"/*.times "$KEEP_TIMES"/; rm -rf "$work"' EXIT
mkdir "$work/small" "$work/large" "$work/small-lower" "$work/large-lower"
for dir in "$work/small" "$work/large"; do
  printf 'Ann Qx17\r\nFirst Road\r\n\r\nBob Zy28\r\nSecond Road\r\n\r\n' > "$dir/LABELS.LBL"
  cp "$dir/LABELS.LBL" "$dir-lower/labels.lbl"
done
# Mostly 8.3 names, with a share of long ones that need aliases.
for dir in "$work/large" "$work/large-lower"; do
  (
    cd "$dir"
    seq -f 'L%05g.LBL' 1 $((files * 9 / 10)) | xargs touch
    seq -f 'a long label name %g.lbl' 1 $((files - files * 9 / 10)) | tr '\n' '\0' | xargs -0 touch
  )
done
# A directory is a user's long before it is opened; a listing younger than its directory's
# last change is never reused, so give them a moment to age.
sleep 2

startup() { python3 "$timer" --cwd "$1" wait:-exit -- "$stikr" LABELS.LBL; }
startup_lower() { python3 "$timer" --cwd "$1-lower" wait:-exit -- "$stikr" labels.lbl; }
home() {
  python3 "$timer" --cwd "$1" wait:-exit send:' ' wait:Zy28 mark send:h wait:Qx17 -- \
    "$stikr" LABELS.LBL
}

source "$here/pairs.sh"
report() {  # name, file of "small large" pairs
  local small large ratio
  read -r small large ratio < <(paired_medians "$2")
  printf '%s: %s ms alone, %s ms beside %s files; paired ratio %.2f (goal 1.3)\n' \
    "$1" "$small" "$large" "$files" "$ratio"
  awk -v r="$ratio" 'BEGIN {exit !(r <= 1.3)}'
}

for kind in startup startup_lower home; do
  "$kind" "$work/small" >/dev/null; "$kind" "$work/large" >/dev/null  # warm the caches
  for _ in $(seq "$runs"); do
    echo "$("$kind" "$work/small") $("$kind" "$work/large")"
  done > "$work/$kind.times"
done
passed=0 failed=0
report "start-up" "$work/startup.times" && passed=$((passed + 1)) || failed=$((failed + 1))
report "start-up, labels.lbl" "$work/startup_lower.times" && passed=$((passed + 1)) ||
  failed=$((failed + 1))
report "Home" "$work/home.times" && passed=$((passed + 1)) || failed=$((failed + 1))
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
