#!/usr/bin/env bash
# The file picker over a directory of 10,000 files against `ls -f` listing the same directory.
# Both sides are whole processes on a terminal (a pseudo terminal of 80 x 25,
# tests/bench/pty_time.py), timed the same way, in paired runs:
#   picker: from starting `stikr '*.*'` in the directory until the picker's screen has come
#           (its key prompt, "-exit", is the last text of that screen);
#   ls -f:  from starting `ls -f` in the directory until it has written all and ended.
# Prints the medians and the median of the paired ratios (goal: at most 1.5), and what the
# program asked of the system on the way (strace): how often it read the directory, and
# its stat and access calls, of which the directory's own entry types should spare all.
# Then what one page move (PgDn) in the picker sends to the terminal, read with strace from
# the program in an 80 x 25 tmux pane: goal one write.
#
#   tests/bench/picker.sh [BUILD_DIR]     (default build/; RUNS=21, FILES=10000)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
stikr="$(cd "$build" && pwd)/stikr"
[ -x "$stikr" ] || { echo "no $stikr: build first (make)" >&2; exit 2; }
for tool in strace tmux; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
runs="${RUNS:-21}"
files="${FILES:-10000}"
timer="$here/pty_time.py"

work="$(mktemp -d "${TMPDIR:-/tmp}/stikr-picker.XXXXXX")"
trap 'rm -rf "$work"' EXIT
dir="$work/labels"
mkdir "$dir" "$work/trace"  # traces beside, so that nothing changes the directory's parent
# Mostly 8.3 names, with a share of long ones that need aliases.
(
  cd "$dir"
  seq -f 'L%05g.LBL' 1 $((files * 9 / 10)) | xargs touch
  seq -f 'a long label name %g.lbl' 1 $((files - files * 9 / 10)) | tr '\n' '\0' | xargs -0 touch
)
count="$(ls -f "$dir" | wc -l)"

picker() { python3 "$timer" --cwd "$dir" "$@" -- "$stikr" '*.*'; }
# The list is there, sorted, in its three columns: the first 500 names, of which the first
# page shows 1-19, 168-186 and 335-353.
picker wait:L00353.LBL >/dev/null || { echo "the picker did not show its list" >&2; exit 1; }

source "$here/pairs.sh"
python3 "$timer" --cwd "$dir" eof -- ls -f >/dev/null; picker wait:-exit >/dev/null  # warm up
for _ in $(seq "$runs"); do
  echo "$(python3 "$timer" --cwd "$dir" eof -- ls -f) $(picker wait:-exit)"
done >"$work/times"
read -r ls_ms picker_ms ratio < <(paired_medians "$work/times")

# What the program asked of the system about the directory; Esc ends it, and strace has all.
python3 "$timer" --cwd "$dir" wait:-exit send:$'\e' eof -- strace -f -o "$work/trace/calls" \
  -e trace=openat,open,getdents64,newfstatat,stat,lstat,statx,access,faccessat,faccessat2 \
  "$stikr" '*.*' >/dev/null
reads=$(grep -c -F "\"$dir\", O_RDONLY|O_NONBLOCK|O_CLOEXEC|O_DIRECTORY" "$work/trace/calls" || true)
looks=$(grep -F "\"$dir/" "$work/trace/calls" | grep -c -v -e 'openat(' -e 'getdents' || true)
# One page move: the writes after PgDn, in a tmux pane as a user has it.
tmx() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
tmx new-session -d -s picker -x 80 -y 25 "cd $(printf '%q' "$dir") && TERM=xterm-256color \
  strace -y -o $(printf '%q' "$work/trace/writes") -e trace=write -e signal=none $(printf '%q' "$stikr") '*.*'"
for _ in $(seq 100); do
  tmx capture-pane -p -t picker | grep -q -- '-exit' && break
  sleep 0.05
done
sleep 0.3
before=$(wc -l <"$work/trace/writes")
tmx send-keys -t picker PageDown
for _ in $(seq 100); do
  tmx capture-pane -p -t picker | grep -q 'L00020.LBL' && break
  sleep 0.05
done
sleep 0.3
source "$here/terminal_writes.sh"
read -r page_writes page_bytes < <(terminal_writes "$work/trace/writes" "$((before + 1))")
tmx kill-server >/dev/null 2>&1 || true

echo "directory: $files files ($count entries listed by ls -f, . and .. with them)"
echo "ls -f: ${ls_ms} ms; picker: ${picker_ms} ms (medians of $runs paired runs)"
printf 'paired ratio %.2f (goal 1.5)\n' "$ratio"
echo "the directory: read $reads time(s) (goal 1); $looks stat or access call(s) on its entries (goal 0)"
echo "page move: $page_writes write(s), $page_bytes bytes (goal 1 write)"
passed=0 failed=0
if awk -v r="$ratio" 'BEGIN {exit !(r <= 1.5)}'; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
for goal in "$reads -eq 1" "$looks -eq 0" "$page_writes -eq 1"; do
  # shellcheck disable=SC2086
  if [ $goal ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
