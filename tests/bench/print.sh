#!/usr/bin/env bash
# 999 copies of a 15-line label printed to a file target by the real program in a real
# terminal (an 80 x 25 tmux pane, the keys P, M, 999 and Enter typed ahead), against a process
# that writes the same bytes with one write per line, started the same way in the same kind
# of pane. Each side is timed from its start until the file holds all its bytes, which is
# what the user waits for; the Ctrl-C check before every line is the program's own.
# Prints the medians of RUNS paired runs and the median of their ratios.
#   tests/bench/print.sh [BUILD_DIR]      (default build; RUNS=9)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
stikr="$build/stikr"
[ -x "$stikr" ] || { echo "no $stikr: build first (make)" >&2; exit 2; }
runs="${RUNS:-9}"

work="$(mktemp -d "${TMPDIR:-/tmp}/stikr-print-bench.XXXXXX")"
sock="$work/tmux.sock"
tmx() { tmux -S "$sock" -f /dev/null "$@"; }
trap 'tmx kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
{ echo '@L15'; for i in $(seq 15); do echo "Line $i of the label, Sample Street $i"; done; } >"$work/P.LBL"

# Waits until FILE holds SIZE bytes, then prints the time (ns) and ends PID.
cat >"$work/watch.pl" <<'PERL'
use Time::HiRes qw(clock_gettime CLOCK_REALTIME);
$SIG{HUP} = "IGNORE";  # the pane may close first, when the writer is done
my ($file, $size, $pid) = @ARGV;
until ((-s $file // 0) >= $size) {}
printf "%d\n", clock_gettime(CLOCK_REALTIME) * 1e9;
kill 'TERM', $pid;
PERL
# One write per line of FILE into OUT.
cat >"$work/lines.pl" <<'PERL'
open my $in, '<:raw', $ARGV[0] or die; open my $out, '>>:raw', $ARGV[1] or die;
my @lines = <$in>;
syswrite($out, $_) for @lines;
PERL

# run NAME SIZE COMMAND...: the pane waits for its go, notes the time and becomes COMMAND;
# prints the milliseconds until the output holds SIZE bytes.
run() {
  local name="$1" size="$2"
  shift 2
  rm -f "$work/out" "$work/go" "$work/start" "$work/end"
  local quoted="" a
  for a in "$@"; do quoted+=" $(printf '%q' "$a")"; done
  cat >"$work/$name.sh" <<EOF
cd $(printf '%q' "$work")
stty -icrnl  # Enter typed ahead stays a CR
until [ -e go ]; do sleep 0.01; done
perl watch.pl out $size \$\$ >end &
date +%s%N >start
exec$quoted
EOF
  tmx new-session -d -s "$name" -x 80 -y 25 "bash $(printf '%q' "$work/$name.sh")"
  [ "$name" = program ] && { sleep 0.3; tmx send-keys -t "$name" p m 9 9 9 Enter; }
  sleep 0.2
  : >"$work/go"
  local deadline=$(( $(date +%s) + 30 ))
  until [ -s "$work/end" ]; do
    [ "$(date +%s)" -ge "$deadline" ] && { echo "$name: no end in 30 s" >&2; exit 1; }
    sleep 0.02
  done
  sleep 0.1
  tmx kill-session -t "$name" 2>/dev/null || true
  echo $(( ($(cat "$work/end") - $(cat "$work/start")) / 1000 ))
}

# The bytes of one print run, to know when a run is complete: 999 copies of the label.
tmx new-session -d -s first -x 80 -y 25 "cd $(printf '%q' "$work") && STIKR_LPT1=expected $(printf '%q' "$stikr") P.LBL"
sleep 0.5
tmx send-keys -t first p m 9 9 9 Enter
last=-1
until [ -s "$work/expected" ] && [ "$(stat -c %s "$work/expected")" = "$last" ]; do
  last=$(stat -c %s "$work/expected" 2>/dev/null || echo -1)
  sleep 0.5
done
tmx kill-session -t first
size=$(stat -c %s "$work/expected")
echo "one run: $size bytes, $(wc -l <"$work/expected") lines"

source "$root/tests/bench/pairs.sh"
: >"$work/pairs"
for _ in $(seq "$runs"); do
  p=$(run program "$size" env STIKR_LPT1="$work/out" "$stikr" P.LBL)
  cmp -s "$work/out" "$work/expected" || { echo "the program printed other bytes" >&2; exit 1; }
  w=$(run writer "$size" perl lines.pl expected out)
  echo "$w $p" >>"$work/pairs"
done
read -r writer_us program_us ratio < <(paired_medians "$work/pairs")
echo "median of $runs paired runs: program $((program_us / 1000)).$(( (program_us % 1000) / 100 )) ms," \
  "one write per line $((writer_us / 1000)).$(( (writer_us % 1000) / 100 )) ms, ratio $ratio (goal 1.3)"
