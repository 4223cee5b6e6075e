#!/usr/bin/env bash
# Times moving about the 100 MB bench file on the screen, the program on a terminal of 80 x 25
# (tests/bench/pty_time.py), each figure the median of paired runs timed the same way:
# - "/" to a text in the last label, the whole process from its start until the label is on
#   the screen (the first screen, "/", the text and Enter typed as soon as each is asked for),
#   against `grep -i -m1` of the same text in the same file, a whole process on the same
#   terminal from its start to its end;
# - a step back (Up from label 900,000) against a step forward (Space from label 899,999),
#   each from the key to the label on the screen (goal: the step back at most 5 ms, and no
#   dearer than the step forward).
#   tests/bench/navigate.sh         (BUILD=build, SIZE_MB=100, RUNS=7)
set -euo pipefail
source "$(dirname "$0")/bench_start.sh"
runs=${RUNS:-7}

file=$work/STEP.LBL
bench_file "$file"
last=$(grep -c '^Name ' "$file")
text="name $last"
echo "label file: $(du -m "$file" | cut -f1) MB, $last labels; searched for \"$text\""

timer=$root/tests/bench/pty_time.py
source "$root/tests/bench/pairs.sh"
on_screen() { python3 "$timer" --cwd "$work" wait:-exit "$@" -- "$stikr" STEP.LBL; }
# Goes to label N with G, then times KEY until TEXT is on the screen.
timed_key_at() {
  on_screen send:g "wait:Go to label:" send:"$1" "wait:$1" send:$'\r' "wait:$1" mark send:"$2" "wait:$3"
}

for _ in $(seq "$runs"); do
  g=$(python3 "$timer" --cwd "$work" eof -- grep -i -m1 "$text" STEP.LBL)
  s=$(on_screen send:/ "wait:Find:" send:"$text" "wait:$last" send:$'\r' "wait:$last")
  echo "$g $s"
done > "$work/find_pairs"
read -r grep_ms find_ms ratio < <(paired_medians "$work/find_pairs")
printf 'median of %d paired runs, "/" to the last label: grep -i -m1 %s ms, the program %s ms, ratio of pairs %.2f (goal 2)\n' \
  "$runs" "$grep_ms" "$find_ms" "$ratio"

# Up and PgDn are in the escape form xterm sends.
for _ in $(seq "$runs"); do
  forward=$(timed_key_at 899999 ' ' 900000)
  back=$(timed_key_at 900000 $'\e[A' 899999)
  echo "$forward $back"
done > "$work/step_pairs"
read -r forward_ms back_ms ratio < <(paired_medians "$work/step_pairs")
printf 'median of %d paired runs, one step at label 900,000: forward %s ms, back %s ms, ratio of pairs %.2f (goal: back at most 5 ms, ratio at most 1)\n' \
  "$runs" "$forward_ms" "$back_ms" "$ratio"
