#!/usr/bin/env bash
# P, P on a CUPS queue whose scheduler takes connections and never answers (stopped with
# SIGSTOP), before the job and in the middle of it: Esc gives the run up and the program
# answers keys again, Ctrl-C ends it with 255 and SIGTERM with 143, each timed against its
# bound (2 s for a key, as for the other stalled targets; 1 s for the signal).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/steps.sh"
source "$(dirname "$0")/cups_lib.sh"
t_require
trap '[ -n "$CUPS_PID" ] && kill -CONT "$CUPS_PID" 2>/dev/null; cups_stop; t_cleanup' EXIT

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann\r\n\r\n' >"$WORK/ONE.LBL"
LINE="$(printf '%0150d' 0)"
{
  printf '@L15\r\n@S0\r\n'
  for i in $(seq 1 15); do printf '%s\r\n' "$LINE"; done
} >"$WORK/BIG.LBL"
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'
STOPPED="Printing stopped before the last label was complete -- Any key"
KEY_MS=2000
SIGNAL_MS=1500

cups_start || exit 1
cups_queue Idle || exit 1

within() {
  [ "$1" -le "$2" ] && return 0
  echo "  $3 took $1 ms, bound $2 ms"
  return 1
}

# Stops the scheduler once a job's document has begun to arrive (a request's body is
# spooled as it comes, under an eight-digit hexadecimal name; the smaller requests before
# it are not the document).
stop_at_the_document() {
  local i f
  for i in $(seq 1 20000); do
    for f in "$CUPS_DIR"/spool/????????; do
      [ -s "$f" ] && [ "$(stat -c %s "$f" 2>/dev/null || echo 0)" -gt 8192 ] && { kill -STOP "$CUPS_PID"; : >"$T_DIR/stopped"; return; }
    done
    sleep 0.001
  done
}

# stall NAME WHEN: the program on a label file, LPT1 the queue, the scheduler stopped
# before P, P ("before") or once the job's document has begun to arrive ("mid-job").
stall() {
  local name="$1" when="$2" i
  kill -CONT "$CUPS_PID"
  if [ "$when" = before ]; then
    t_start "$name" 80 25 "$WORK" "CUPS_SERVER=$CUPS_SERVER" STIKR_LPT1=cups:Idle -- ONE.LBL
    bar_shown "$name" || return 1
    kill -STOP "$CUPS_PID"
    press_until "$name" "Print single" p && t_send "$name" p
  else
    rm -f "$T_DIR/stopped"
    t_start "$name" 80 25 "$WORK" "CUPS_SERVER=$CUPS_SERVER" STIKR_LPT1=cups:Idle -- BIG.LBL
    bar_shown "$name" || return 1
    stop_at_the_document &
    print_copies "$name" 999
    wait
    [ -e "$T_DIR/stopped" ] || { echo "  the job never began"; return 1; }
    t_wait_text "$name" "Printing 999 label(s) - Esc to exit" 100 || { echo "  the run was over first"; t_show "$name"; return 1; }
  fi
  sleep 0.5
  t_equal running "$(t_exit_code "$name")"
}

# Esc: the command bar back within the bound (or first the notice of a copy cut, as for the
# other targets), and the program still takes keys (Esc asks whether to quit).
esc_gives_up() {
  local name="esc-$1" start
  stall "$name" "$1" || return 1
  start=$(t_now_ms)
  t_send "$name" Escape
  t_wait_text "$name" "$BAR"$'\n'"$STOPPED" "$KEY_MS" || { t_show "$name"; return 1; }
  within $(( $(t_now_ms) - start )) "$KEY_MS" Esc || return 1
  kill -CONT "$CUPS_PID"
  if t_capture "$name" | grep -qF "$STOPPED"; then press_until "$name" "$BAR" z || return 1; fi
  quit "$name"
}

# Ctrl-C or a signal: the program ends with CODE within the bound, the terminal restored.
ends() {
  local name="$2-$1" how="$2" code="$3" bound="$4" start
  stall "$name" "$1" || return 1
  start=$(t_now_ms)
  if [ "$how" = C-c ]; then t_send "$name" C-c; else kill "-$how" "$(t_program_pid "$name")"; fi
  t_wait_exit "$name" "$bound" || { echo "  $how did not end the program"; t_show "$name"; return 1; }
  within $(( $(t_now_ms) - start )) "$bound" "$how" || return 1
  t_equal "$code" "$(t_exit_code "$name")" && t_modes_restored "$name"
}

for when in before mid-job; do
  t_check "scheduler stopped $when the job: Esc gives the run up within 2 s" esc_gives_up "$when"
  t_check "scheduler stopped $when the job: Ctrl-C ends the program (255) within 2 s" ends "$when" C-c 255 "$KEY_MS"
  t_check "scheduler stopped $when the job: SIGTERM ends the program (143) within 1.5 s" ends "$when" TERM 143 "$SIGNAL_MS"
done
t_done
