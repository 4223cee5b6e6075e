#!/usr/bin/env bash
# What one step (Space at the label view) sends to the terminal: the number of writes and
# bytes, read with strace from the real program in an 80 x 25 tmux pane (TERM=xterm-256color).
#   tests/bench/step_bytes.sh [BUILD_DIR]    (default build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/stikr-step-bytes.XXXXXX")"
tmx() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
printf 'Ann Example\n12 Sample Road\nSpringfield  12345\n\nBob Other\n3 Second Street\nTown 5\n\n' >"$work/S.LBL"
tmx new-session -d -s step -x 80 -y 25 \
  "cd $(printf '%q' "$work") && TERM=xterm-256color strace -o trace -e trace=write -e signal=none $(printf '%q' "$build/stikr") S.LBL"
sleep 1
lines_before=$(wc -l <"$work/trace")
tmx send-keys -t step Space
sleep 0.5
tail -n +"$((lines_before + 1))" "$work/trace" | grep '^write(' >"$work/step" || true
writes=$(wc -l <"$work/step")
bytes=$(sed -n 's/.*) *= *\([0-9]*\)$/\1/p' "$work/step" | awk '{ s += $1 } END { print s + 0 }')
echo "one step: $writes write(s), $bytes bytes"
