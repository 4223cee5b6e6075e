#!/usr/bin/env bash
# Start-up to the first full screen, against less on the same label file: both run as whole
# processes on a pseudo terminal of 80 x 25 with the same TERM (tests/bench/pty_time.py),
# each timed from its start until its first screen has arrived: for the program the end of
# the command bar ("-exit"), for less its first prompt (the file name in standout after the
# first page). less runs plain: no LESS options, no input preprocessor.
# Prints the medians of RUNS paired runs (program, then less) and the median of their ratios.
#   tests/bench/startup_less.sh [BUILD_DIR]    (default build; RUNS=21,
#                                               FILE=examples/Stikr.LBL)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
stikr="$build/stikr"
[ -x "$stikr" ] || { echo "no $stikr: build first (make)" >&2; exit 2; }
command -v less >/dev/null || { echo "less is not installed" >&2; exit 2; }
runs="${RUNS:-21}"
file="${FILE:-$root/examples/Stikr.LBL}"
[ "$(wc -l <"$file")" -gt 25 ] || { echo "$file: less needs more than one screen of it" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/stikr-startup-less.XXXXXX")"
trap 'rm -rf "$work"' EXIT
name="$(basename "$file")"
cp "$file" "$work/$name"
pty_time=(python3 "$root/tests/bench/pty_time.py" --cwd "$work")
# less's first prompt is the file name in standout; xterm (pty_time's TERM) ends it so.
less_end="$name"$'\e[27m'

source "$root/tests/bench/pairs.sh"
: >"$work/pairs"
for _ in $(seq "$runs"); do
  p=$("${pty_time[@]}" wait:-exit -- "$stikr" "$name")
  l=$(env -u LESS -u LESSOPEN -u LESSCLOSE "${pty_time[@]}" "wait:$less_end" -- less "$name")
  echo "$l $p" >>"$work/pairs"
done
read -r less_ms program_ms ratio < <(paired_medians "$work/pairs")
echo "median of $runs paired runs: program $program_ms ms, less $less_ms ms," \
  "ratio of pairs $ratio (goal 2)"
