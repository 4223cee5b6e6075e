#!/usr/bin/env bash
# Times stepping through a 100 MB label file one label per step on the user's whole path: the
# program itself on a terminal (a pseudo terminal of 80 x 25, tests/bench/pty_time.py), a
# Space typed per label as fast as it takes them, from its start until the last Space has
# brought " END OF LABEL FILE "; against awk counting the same file's labels, started on the
# same terminal, until it has ended. Both are whole processes reading the file from the page
# cache, timed from their start the same way, in pairs; the figures are the medians.
# Before that, the stepper (label_step_bench: the forward key's own step, the view redrawn
# into video memory at every label, without the keys and the terminal) checks that it sees
# every label awk counts, and its median time tells how much of the whole is the stepping
# itself. It leaves part of the user's path out, so it is no figure against awk.
#   tests/bench/label_step.sh         (BUILD=build, SIZE_MB=100, WIDTH=20, RUNS=7)
# WIDTH is the length of each label line. The file is in DOS form (CR LF), and its labels are
# counted the fastest correct way: mawk with the record separator the file has ("\r\n\r\n",
# a plain string, not a regular expression, which mawk reads about five times slower).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
size_mb=${SIZE_MB:-100}
width=${WIDTH:-20}
runs=${RUNS:-7}
bench=$build/tests/bench/label_step_bench
stikr=$build/stikr

if [ ! -f "$build/CMakeCache.txt" ]; then
  bash "$root/tools/deps.sh"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSTIKR_BENCH=ON >/dev/null
elif ! grep -q '^STIKR_BENCH:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DSTIKR_BENCH=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target label_step_bench stikr >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/STEP.LBL
"$root/tests/bench/make_label_file.sh" "$file" "$size_mb" "$width"

count_program='BEGIN { RS = "\r\n\r\n" } END { print NR }'
count_labels() { mawk "$count_program" "$1"; }
cat "$file" > /dev/null  # both sides read from the page cache
labels=$(count_labels "$file")
stepped=$("$bench" "$file")
echo "label file: $(du -m "$file" | cut -f1) MB, $labels labels of 5 lines of $width characters"
echo "stepper: $stepped"
if [ "${stepped%% *}" != "$labels" ]; then
  echo "label_step: the stepper saw ${stepped%% *} labels, awk counts $labels" >&2
  exit 1
fi

# The stepper's own time, wall clock, seconds.
source "$root/tests/bench/pairs.sh"
stepping=$(for _ in $(seq "$runs"); do
  TIMEFORMAT='%R'
  { time "$bench" "$file" > /dev/null; } 2>&1
done | median)
echo "the stepping itself, without the keys and the terminal: median of $runs runs $stepping s"

# The whole program on a terminal: every label stepped to, the last Space shows the end.
timer=$root/tests/bench/pty_time.py
for _ in $(seq "$runs"); do
  a=$(python3 "$timer" --cwd "$work" eof -- mawk "$count_program" STEP.LBL)
  s=$(python3 "$timer" --cwd "$work" wait:-exit "repeat:$labels: " "wait:END OF LABEL FILE" -- \
    "$stikr" STEP.LBL)
  echo "$a $s"
done > "$work/terminal_pairs"
read -r awk_ms stikr_ms ratio < <(paired_medians "$work/terminal_pairs")
printf 'median of %d paired runs on a terminal: awk %s ms, the program stepping %s ms, ratio of pairs %.2f (goal 3)\n' \
  "$runs" "$awk_ms" "$stikr_ms" "$ratio"
