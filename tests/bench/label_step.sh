#!/usr/bin/env bash
# Times stepping through a 100 MB label file one label per step, the view redrawn into video
# memory at every label as the forward key does, against awk counting the same file's labels.
# Both sides are whole processes reading the file from the page cache, timed the same way in
# pairs (awk, then the stepper); the figures are the medians of the pairs.
# Then the same on the user's whole path: the program itself on a terminal (a pseudo terminal
# of 80 x 25, tests/bench/pty_time.py), a Space typed per label as fast as it takes them, from
# its start until the last Space has brought " END OF LABEL FILE "; against awk started on the
# same terminal, until it has ended. Both timed from their start the same way, in pairs.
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

# Wall-clock and CPU (user + system) seconds of one whole process, its output thrown away.
times_of() {
  local TIMEFORMAT='%R %U %S' t
  t=$( { time "$@" > /dev/null 2> /dev/null; } 2>&1 )
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' <<< "$t"
}
: > "$work/pairs"
for _ in $(seq "$runs"); do
  a=$(times_of count_labels "$file")
  s=$(times_of "$bench" "$file")
  echo "$a $s" >> "$work/pairs"
done
# Each line: awk wall, awk CPU, stepper wall, stepper CPU.
awk -v n="$runs" '
  function median(v, k,   i, j, t) {
    for (i = 2; i <= k; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
  }
  { aw[NR] = $1; ac[NR] = $2; sw[NR] = $3; sc[NR] = $4; rw[NR] = $3 / $1; rc[NR] = $4 / $2 }
  END {
    printf "median of %d paired runs, wall clock: awk %.3f s, stepping %.3f s, ratio %.2f (median of the pair ratios %.2f)\n",
      n, median(aw, NR), median(sw, NR), median(sw, NR) / median(aw, NR), median(rw, NR)
    printf "median of %d paired runs, CPU (user + system): awk %.3f s, stepping %.3f s, ratio %.2f (median of the pair ratios %.2f)\n",
      n, median(ac, NR), median(sc, NR), median(sc, NR) / median(ac, NR), median(rc, NR)
  }' "$work/pairs"

# The whole program on a terminal: every label stepped to, the last Space shows the end.
timer=$root/tests/bench/pty_time.py
source "$root/tests/bench/pairs.sh"
for _ in $(seq "$runs"); do
  a=$(python3 "$timer" --cwd "$work" eof -- mawk "$count_program" STEP.LBL)
  s=$(python3 "$timer" --cwd "$work" wait:-exit "repeat:$labels: " "wait:END OF LABEL FILE" -- \
    "$stikr" STEP.LBL)
  echo "$a $s"
done > "$work/terminal_pairs"
read -r awk_ms stikr_ms ratio < <(paired_medians "$work/terminal_pairs")
printf 'median of %d paired runs on a terminal: awk %s ms, the program stepping %s ms, ratio of pairs %.2f (goal 3)\n' \
  "$runs" "$awk_ms" "$stikr_ms" "$ratio"
