#!/usr/bin/env bash
# Printer faults on a real terminal, one tmux session per row, all rows side by side:
# - targets that are not there or busy: the not-ready notice, nothing sent, and the program
#   goes on (it prints on LPT2 instead);
# - targets that fail the job (a full device, a full disk, a file size limit, spooler
#   commands that end at once, read a little, or fail): the run-time report, its exit code
#   (never a death by SIGPIPE), the terminal's modes restored and the report still readable;
# - a spooler that writes its output only when its job is complete: the output is all there
#   the moment the command bar comes back;
# - a slow spooler: the status stays while the run waits on it, Esc ends the run between
#   copies, and exactly the copies sent (whole ones) have reached the output when the
#   command bar comes back;
# - a device or spooler that takes nothing: Esc (the copy cut, a notice) and Ctrl-C (255)
#   are honoured at once, also behind a key typed before them, and also while the end of
#   the job waits; a spooler that stops (a password prompt) is a failed target (160);
# - an abnormal end (Ctrl-C, SIGTERM, SIGHUP) while a spooler reads: it is ended, and half
#   a job is never printed;
# - two programs printing into one file: one run after the other;
# - targets never written: the label file itself (by its name or another link), blanks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/steps.sh"
t_require

REAL_BINARY="$T_BINARY"
WORK="$T_DIR/work"
# The row run as another user reads and writes here too.
chmod 755 "$T_DIR"
mkdir -p "$WORK" "$WORK/adir" "$WORK/small"
chmod 777 "$WORK"
printf 'Ann\r\n' >"$WORK/ONE.LBL"
LINE="$(printf '%0150d' 0)"
{
  printf '@L15\r\n@S0\r\n'
  for i in $(seq 1 15); do printf '%s\r\n' "$LINE"; done
} >"$WORK/BIG.LBL"
{
  printf '@L15\r\n@S0\r\n'
  for i in $(seq 1 15); do printf '%s\r\n' "${LINE//0/1}"; done
} >"$WORK/BIG1.LBL"
chmod 644 "$WORK"/*.LBL
ln "$WORK/ONE.LBL" "$WORK/linked.lbl"
mkfifo "$WORK/nobody-reads.fifo"
write_one_copy
# One copy of each big label as the printer gets it: reset, margin 0, Draft, the text.
for i in $(seq 1 15); do printf '\033@\033l\000\033P%s\r\n' "$LINE"; done >"$T_DIR/big.copy"
BIG_COPY=$(stat -c %s "$T_DIR/big.copy")
for i in $(seq 1 15); do printf '\033@\033l\000\033P%s\r\n' "${LINE//0/1}"; done >"$T_DIR/big1.copy"
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'

# ---- Stand-ins run in front of the program.
wrapper() {
  local name="$1" body="$2"
  printf '#!/bin/bash\n%s\n' "$body" >"$T_DIR/$name"
  chmod 755 "$T_DIR/$name"
  echo "$T_DIR/$name"
}
# Root opens a terminal held in exclusive mode all the same: the busy row runs as nobody.
AS_USER="$REAL_BINARY"
if [ "$(id -u)" = 0 ]; then
  AS_USER="$(wrapper as-nobody "exec setpriv --reuid=65534 --regid=65534 --clear-groups $(printf %q "$REAL_BINARY") \"\$@\"")"
fi
FILE_LIMIT="$(wrapper file-limit "ulimit -f 1; exec $(printf %q "$REAL_BINARY") \"\$@\"")"
# A disk of 8 KiB, mounted for the program alone, where that is allowed.
SMALL_DISK="$(wrapper small-disk "exec unshare -m sh -c 'mount -t tmpfs -o size=8k stikr-small \"\$0\" && exec \"\$@\"' $(printf %q "$WORK/small") $(printf %q "$REAL_BINARY") \"\$@\"")"
HAVE_SMALL_DISK=0
unshare -m sh -c 'mount -t tmpfs -o size=8k stikr-probe "$0"' "$WORK/small" 2>/dev/null && HAVE_SMALL_DISK=1

# A terminal held in exclusive mode: a device that opens for nobody else (as a USB printer
# that another program holds). The session's program keeps it open.
t_tmux new-session -d -s holder -x 80 -y 25 "sleep 3600"
BUSY_TTY="$(t_tmux display-message -p -t holder '#{pane_tty}')"
chmod 666 "$BUSY_TTY"
perl -e 'open(my $t, ">", $ARGV[0]) or die "$ARGV[0]: $!\n"; ioctl($t, 0x540C, 0) or die "TIOCEXCL: $!\n"' "$BUSY_TTY"

# Devices that take nothing at all: FIFOs whose only reader never reads.
for fifo in stalled stalled-esc stalled-end stalled-ctrl-c; do
  mkfifo "$WORK/$fifo.fifo"
  t_tmux new-session -d -s "hold-$fifo" -x 80 -y 25 "exec sleep 3600 <>$(printf %q "$WORK/$fifo.fifo")"
done

SLOW_READER="$T_SLOW_READER"

# ---- Steps, each for session $1.
same_bytes() {  # EXPECTED_FILE ACTUAL_FILE
  cmp -s "$1" "$2" && return 0
  echo "  $2: $(stat -c %s "$2" 2>/dev/null || echo no) bytes, expected $(stat -c %s "$1")"
  return 1
}

# Not ready: the notice, any key, then LPT2 (a file) prints the label.
not_ready() {
  local name="$1" dir="$2"
  bar_shown "$name" && press_until "$name" "Print single" p &&
    press_until "$name" "$NOTICE" p || return 1
  t_equal "Any key" "$(t_row_attrs "$name" 25 | t_highlights)" || return 1
  press_until "$name" "$BAR" x &&
    press_until "$name" "Printer # 1 through 3: [1]" p o && t_type "$name" 2 &&
    press_until "$name" "$BAR" Enter && press_until "$name" "Print single" p && t_send "$name" p || return 1
  # The command bar was there before the print; the status text comes and goes.
  local i
  for i in $(seq 1 100); do [ -s "$dir/$name.lpt2" ] && break; sleep 0.03; done
  bar_shown "$name" && same_bytes "$T_DIR/one.copy" "$dir/$name.lpt2" && quit "$name"
}

# The run-time report: exit code, the report readable, the terminal's modes back.
run_time_report() {
  local name="$1" copies="$2" code="$3" text="$4"
  bar_shown "$name" && print_copies "$name" "$copies" && t_wait_exit "$name" 8000 ||
    { echo "  the program did not end"; t_show "$name"; return 1; }
  t_equal "$code" "$(t_exit_code "$name")" && t_wait_text "$name" "$text" 1000 && t_modes_restored "$name" ||
    { t_show "$name"; return 1; }
}

# The spooler writes its output only when its input is complete.
job_complete_at_the_bar() {
  local name="$1" out="$2"
  # Row 25 holds the quantity, then the status text, and the command bar only after the run.
  bar_shown "$name" && print_copies "$name" 3 && bar_shown "$name" || return 1
  cat "$T_DIR/one.copy" "$T_DIR/one.copy" "$T_DIR/one.copy" >"$T_DIR/$name.expected"
  same_bytes "$T_DIR/$name.expected" "$out" && quit "$name"
}

esc_stops_a_slow_spooler() {
  local name="$1" out="$2"
  bar_shown "$name" && print_copies "$name" 999 || return 1
  t_wait_text "$name" "Printing 999 label(s) - Esc to exit" 3000 || { t_show "$name"; return 1; }
  sleep 1  # the spooler holds the run up: the status stays
  t_equal "         Printing 999 label(s) - Esc to exit" "$(t_row "$name" 25 | sed 's/ *$//')" || return 1
  t_send "$name" Escape
  t_wait_text "$name" "$BAR" 6000 || { echo "  Esc did not end the run"; t_show "$name"; return 1; }
  local size copies
  size=$(stat -c %s "$out")
  copies=$((size / BIG_COPY))
  echo "  $copies of 999 copies printed before Esc"
  [ "$size" -gt 0 ] && [ $((size % BIG_COPY)) -eq 0 ] && [ "$copies" -lt 999 ] ||
    { echo "  $size bytes: not a whole number of copies below 999"; return 1; }
  for i in $(seq 1 "$copies"); do cat "$T_DIR/big.copy"; done >"$T_DIR/$name.expected"
  same_bytes "$T_DIR/$name.expected" "$out" || return 1
  sleep 0.5
  t_equal "$size" "$(stat -c %s "$out")" || { echo "  bytes arrived after the run had ended"; return 1; }
  quit "$name"
}

# A run held up by a target that takes nothing: Ctrl-C still ends the program at once.
ctrl_c_ends_a_stalled_run() {
  local name="$1"
  bar_shown "$name" && print_copies "$name" 999 || return 1
  t_wait_text "$name" "Printing 999 label(s) - Esc to exit" 3000 || { t_show "$name"; return 1; }
  sleep 0.5
  t_equal running "$(t_exit_code "$name")" || return 1
  t_send "$name" C-c
  t_wait_exit "$name" 3000 || { echo "  Ctrl-C did not end the program"; t_show "$name"; return 1; }
  t_equal 255 "$(t_exit_code "$name")" && t_modes_restored "$name" &&
    t_capture "$name" | grep -qF "Printing 999 label(s)"
}

# ---- A target that takes nothing: Esc and Ctrl-C are honoured within a second all the
# same (checked here with room to spare), also behind another key typed before them.
STOPPED="Printing stopped before the last label was complete -- Any key"
HONOUR_MS=2000

# A print command that wrote its process number into PIDFILE is gone (or only waits to be
# reaped) within two seconds.
command_gone() {
  local pid i state
  pid="$(cat "$1" 2>/dev/null)"
  [ -n "$pid" ] || { echo "  no process number in $1"; return 1; }
  for i in $(seq 1 100); do
    state="$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$pid/status" 2>/dev/null)"
    [ -z "$state" ] || [ "$state" = Z ] && return 0
    sleep 0.02
  done
  echo "  the print command $pid is still there ($state)"
  return 1
}

# Starts a run of COPIES and lets the target stall it; then types x and KEY, and prints how
# long it took until TEXT showed (or the program ended, for an empty TEXT).
stall_then() {
  local name="$1" copies="$2" key="$3" text="$4" start took
  bar_shown "$name" && print_copies "$name" "$copies" || return 1
  t_wait_text "$name" "label(s) - Esc to exit" 3000 || { t_show "$name"; return 1; }
  sleep 0.5
  t_equal running "$(t_exit_code "$name")" || return 1
  t_type "$name" x
  start=$(t_now_ms)
  t_send "$name" "$key"
  if [ -n "$text" ]; then
    t_wait_text "$name" "$text" "$HONOUR_MS" || { echo "  $key not honoured within $((HONOUR_MS * T_PATIENCE)) ms"; t_show "$name"; return 1; }
  else
    t_wait_exit "$name" "$HONOUR_MS" || { echo "  $key did not end the program within $((HONOUR_MS * T_PATIENCE)) ms"; t_show "$name"; return 1; }
  fi
  took=$(( $(t_now_ms) - start ))
  echo "  $key honoured after $took ms"
}

# Esc while a copy cannot be sent: the copy is cut and the notice says so; the notice waits
# for a key of its own (the x typed before Esc is not it); a print command is ended.
esc_cuts_a_stalled_copy() {
  local name="$1" pidfile="${2:-}"
  stall_then "$name" 999 Escape "$STOPPED" || return 1
  t_equal "Any key" "$(t_row_attrs "$name" 25 | t_highlights)" || return 1
  sleep 0.3
  t_wait_text "$name" "$STOPPED" 100 || { echo "  the notice did not wait"; t_show "$name"; return 1; }
  if [ -n "$pidfile" ]; then command_gone "$pidfile" || return 1; fi
  press_until "$name" "$BAR" z && quit "$name"
}

# Esc while the end of a job waits for a target that took the copy and reads nothing: the
# copy is whole, the run ends without a notice.
esc_ends_a_stalled_job_end() {
  stall_then "$1" 1 Escape "$BAR" && quit "$1"
}

ctrl_c_behind_a_key() {
  local name="$1" copies="$2" pidfile="${3:-}"
  stall_then "$name" "$copies" C-c "" || return 1
  t_equal 255 "$(t_exit_code "$name")" && t_modes_restored "$name" || return 1
  if [ -n "$pidfile" ]; then command_gone "$pidfile"; fi
}

# An abnormal end while a spooler that makes its job from a complete input is still reading:
# the spooler is ended, and half a job is never printed.
half_job_cancelled() {
  local name="$1" how="$2" code="$3" base="$4" pid
  bar_shown "$name" && print_copies "$name" 999 || return 1
  t_wait_text "$name" "Printing 999 label(s) - Esc to exit" 3000 || { t_show "$name"; return 1; }
  sleep 0.3
  if [ "$how" = C-c ]; then
    t_send "$name" C-c
  else
    pid="$(t_program_pid "$name")" || return 1
    kill "-$how" "$pid"
  fi
  t_wait_exit "$name" "$HONOUR_MS" || { echo "  the program did not end within $((HONOUR_MS * T_PATIENCE)) ms"; t_show "$name"; return 1; }
  t_equal "$code" "$(t_exit_code "$name")" && t_modes_restored "$name" && command_gone "$base.pid" || return 1
  sleep 1
  [ ! -e "$base.job" ] || { echo "  half a job was printed: $(stat -c %s "$base.job") bytes"; return 1; }
}

# Two programs print 999 copies each into one file at the same time: one run after the
# other, never a line of one inside the other's.
print_into_the_shared_file() {
  bar_shown "$1" && print_copies "$1" 999 && t_wait_text "$1" "$BAR" 30000 && quit "$1"
}
one_run_after_the_other() {
  local shared="$WORK/shared.prn" a b
  a="$T_DIR/shared-a.expected" b="$T_DIR/shared-b.expected"
  for i in $(seq 1 999); do cat "$T_DIR/big.copy"; done >"$a"
  for i in $(seq 1 999); do cat "$T_DIR/big1.copy"; done >"$b"
  cat "$a" "$b" >"$T_DIR/shared-ab.expected"
  cat "$b" "$a" >"$T_DIR/shared-ba.expected"
  cmp -s "$T_DIR/shared-ab.expected" "$shared" || cmp -s "$T_DIR/shared-ba.expected" "$shared" && return 0
  echo "  $(stat -c %s "$shared") bytes, the runs mixed: $(grep -c . "$shared") lines, $(LC_ALL=C uniq <"$shared" | wc -l) runs of equal lines"
  return 1
}

HALF_JOB() { echo "echo \$\$ >$WORK/$1.pid; $SLOW_READER >$WORK/$1.part && mv $WORK/$1.part $WORK/$1.job"; }

# ---- The rows: name | program | label file | LPT1 | what happens.
NOBODY_DIR="$T_DIR/nobody"
mkdir -p "$NOBODY_DIR" && chmod 777 "$NOBODY_DIR" && cp "$WORK/ONE.LBL" "$NOBODY_DIR/" && chmod 644 "$NOBODY_DIR/ONE.LBL"
ROWS=(
  "no-usb-printer|$REAL_BINARY|ONE.LBL|/dev/usb/lp7|not_ready"
  "no-directory|$REAL_BINARY|ONE.LBL|$WORK/no/such/dir/lpt1.prn|not_ready"
  "a-directory|$REAL_BINARY|ONE.LBL|$WORK/adir|not_ready"
  "fifo-no-reader|$REAL_BINARY|ONE.LBL|$WORK/nobody-reads.fifo|not_ready"
  "the-label-file|$REAL_BINARY|ONE.LBL|ONE.LBL|not_ready"
  "the-label-file-linked|$REAL_BINARY|ONE.LBL|$WORK/linked.lbl|not_ready"
  "only-blanks|$REAL_BINARY|ONE.LBL|   |not_ready"
  "busy-device|$AS_USER|ONE.LBL|$BUSY_TTY|not_ready"
  "full-device|$REAL_BINARY|ONE.LBL|/dev/full|run_time_report 1 160 Runtime error 160: Device write fault"
  "file-size-limit|$FILE_LIMIT|BIG.LBL|$WORK/limited.prn|run_time_report 1 101 Runtime error 101: Disk write error"
  "spooler-ends|$REAL_BINARY|ONE.LBL||true|run_time_report 1 160 Runtime error 160: Device write fault"
  "spooler-exit-3|$REAL_BINARY|ONE.LBL||exit 3|run_time_report 1 160 Runtime error 160: Device write fault"
  "spooler-reads-10|$REAL_BINARY|BIG.LBL||head -c 10 >/dev/null|run_time_report 2 160 Runtime error 160: Device write fault"
  "spooler-fails|$REAL_BINARY|ONE.LBL||cat >/dev/null; exit 3|run_time_report 2 160 Runtime error 160: Device write fault"
  "spooler-job|$REAL_BINARY|ONE.LBL||cat >$WORK/job.part && mv $WORK/job.part $WORK/job.prn|job_complete_at_the_bar $WORK/job.prn"
  "stalled-device|$REAL_BINARY|BIG.LBL|$WORK/stalled.fifo|ctrl_c_ends_a_stalled_run"
  "slow-spooler|$REAL_BINARY|BIG.LBL||$SLOW_READER >>$WORK/slow.prn|esc_stops_a_slow_spooler $WORK/slow.prn"
  "esc-stalled-device|$REAL_BINARY|BIG.LBL|$WORK/stalled-esc.fifo|esc_cuts_a_stalled_copy"
  "esc-stalled-spooler|$REAL_BINARY|BIG.LBL||echo \$\$ >$WORK/esc.pid; exec sleep 1000|esc_cuts_a_stalled_copy $WORK/esc.pid"
  "esc-stalled-job-end|$REAL_BINARY|BIG.LBL|$WORK/stalled-end.fifo|esc_ends_a_stalled_job_end"
  "ctrl-c-behind-a-key|$REAL_BINARY|BIG.LBL|$WORK/stalled-ctrl-c.fifo|ctrl_c_behind_a_key 999"
  "ctrl-c-stalled-job-end|$REAL_BINARY|ONE.LBL||echo \$\$ >$WORK/ctrl-c.pid; exec sleep 1000|ctrl_c_behind_a_key 1 $WORK/ctrl-c.pid"
  "spooler-asks-a-password|$REAL_BINARY|ONE.LBL||read -r password </dev/tty && cat >/dev/null|run_time_report 1 160 Runtime error 160: Device write fault"
  "spooler-stopped|$REAL_BINARY|ONE.LBL||kill -STOP \$\$; cat >/dev/null|run_time_report 1 160 Runtime error 160: Device write fault"
  "half-job-ctrl-c|$REAL_BINARY|BIG.LBL||$(HALF_JOB half1)|half_job_cancelled C-c 255 $WORK/half1"
  "half-job-sigterm|$REAL_BINARY|BIG.LBL||$(HALF_JOB half2)|half_job_cancelled TERM 143 $WORK/half2"
  "shared-file-a|$REAL_BINARY|BIG.LBL|$WORK/shared.prn|print_into_the_shared_file"
  "shared-file-b|$REAL_BINARY|BIG1.LBL|$WORK/shared.prn|print_into_the_shared_file"
  "half-job-sighup|$REAL_BINARY|BIG.LBL||$(HALF_JOB half3)|half_job_cancelled HUP 129 $WORK/half3"
)
if [ "$HAVE_SMALL_DISK" = 1 ]; then
  ROWS+=("full-disk|$SMALL_DISK|BIG.LBL|$WORK/small/lpt1.prn|run_time_report 10 101 Runtime error 101: Disk write error")
else
  echo "skipped: full-disk (no private mounts here; the device and file size rows still run)"
fi

# The LPT1 field may itself hold "|": everything between the third field and the last.
lpt1_of() { local r="${1#*|*|*|}"; echo "${r%|*}"; }
action_of() { echo "${1##*|}"; }
# The busy row's program may run as another user: it has a directory open to everybody.
dir_of() { if [ "$1" = busy-device ]; then echo "$NOBODY_DIR"; else echo "$WORK"; fi; }

for row in "${ROWS[@]}"; do
  name="$(t_field "$row" 0)" binary="$(t_field "$row" 1)" label="$(t_field "$row" 2)"
  lpt1="$(lpt1_of "$row")"
  dir="$(dir_of "$name")"
  T_BINARY="$binary" t_start "$name" 80 25 "$dir" "STIKR_LPT1=$lpt1" "STIKR_LPT2=$dir/$name.lpt2" -- "$label"
done

for row in "${ROWS[@]}"; do
  name="$(t_field "$row" 0)"
  read -r -a action <<<"$(action_of "$row")"
  dir="$(dir_of "$name")"
  (
    if [ "${action[0]}" = run_time_report ]; then
      run_time_report "$name" "${action[1]}" "${action[2]}" "${action[*]:3}"
    elif [ "${action[0]}" = not_ready ]; then
      not_ready "$name" "$dir"
    else
      "${action[@]:0:1}" "$name" "${action[@]:1}"
    fi >"$T_DIR/$name.log" 2>&1 && echo ok >>"$T_DIR/$name.log"
  ) &
done
wait

# A row's log, and whether it ended with "ok".
row_passed() {
  grep -vx ok "$T_DIR/$1.log"
  [ "$(tail -n 1 "$T_DIR/$1.log")" = ok ]
}
for row in "${ROWS[@]}"; do
  name="$(t_field "$row" 0)"
  t_check "$name: $(action_of "$row" | cut -d' ' -f1-3)" row_passed "$name"
done

# Nothing was made where the target was not there, and the label file was never written.
t_check "no target was created" test ! -e "$WORK/no/such" -a -p "$WORK/nobody-reads.fifo" -a ! -e "$WORK/usb" -a ! -e "$WORK/   "
t_check "two runs into one file follow one another" one_run_after_the_other
t_check "the label file as the target was not written" t_equal "$(printf 'Ann\r\n' | od -c)" "$(od -c <"$WORK/ONE.LBL")"
# Print commands a failed row may have left behind.
for pidfile in "$WORK"/*.pid; do
  [ -s "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null
done
t_done
