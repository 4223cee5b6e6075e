#!/usr/bin/env bash
# What one step (Space at the label view) sends to the terminal: the number of writes and
# bytes, read with strace from the real program in an 80 x 25 tmux pane (TERM=xterm-256color),
# against the floor: the fewest bytes that change the screen before the step into the one
# after it, computed from the two screens as tmux shows them (tests/bench/step_floor.py says
# what it counts).
#   tests/bench/step_bytes.sh [BUILD_DIR]    (default build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/stikr-step-bytes.XXXXXX")"
tmx() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
printf 'Ann Example\n12 Sample Road\nSpringfield  12345\n\nBob Other\n3 Second Street\nTown 5\n\n' >"$work/S.LBL"
tmx new-session -d -s step -x 80 -y 25 \
  "cd $(printf '%q' "$work") && TERM=xterm-256color strace -y -o trace -e trace=write -e signal=none $(printf '%q' "$build/stikr") S.LBL"
sleep 1
lines_before=$(wc -l <"$work/trace")
screen() { tmx capture-pane -p -e -t step >"$work/$1"; tmx display -p -t step '#{cursor_x},#{cursor_y}' >"$work/$1.cursor"; }
screen before
tmx send-keys -t step Space
sleep 0.5
screen after
source "$root/tests/bench/terminal_writes.sh"
read -r writes bytes < <(terminal_writes "$work/trace" "$((lines_before + 1))")
floor=$(python3 "$root/tests/bench/step_floor.py" "$work/before" "$work/after" \
  "$(cat "$work/before.cursor")" "$(cat "$work/after.cursor")")
echo "one step: $writes write(s), $bytes bytes; the floor $floor bytes;" \
  "ratio $(awk -v b="$bytes" -v f="$floor" 'BEGIN { printf "%.3f", b / f }') (goal 1.1, in one write)"
