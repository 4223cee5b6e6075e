#!/usr/bin/env bash
# Waiting costs nothing: at each screen that waits for a key (the label view, the print
# menu, the quit question, the help, the margin entry and the picker) the program makes no
# system call and never wakes up while nobody types, counted with strace.
#   IDLE_SECONDS   how long each screen is watched (default 2; tests/bench/idle.sh uses 5)
source "$(dirname "$0")/lib.sh"
t_require
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }

WATCH="${IDLE_SECONDS:-2}"
WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann\n12 Main St\n\nBob\n' >"$WORK/TEST.LBL"

# The system calls the program makes while watched, one per line; the call it was waiting in
# when strace came and went is not one of them.
syscalls_while_waiting() {
  local pid="$1" log="$T_DIR/$2.strace"
  timeout -s INT "$WATCH" strace -f -qq -p "$pid" -o "$log" 2>/dev/null
  grep -v -e '^[0-9]* *restart_syscall(' -e 'detached \.\.\.>' -e '^[0-9]* *+++' "$log" || true
}

# watch NAME "WHAT" TEXT KEYS...: brings a session to the screen showing TEXT with KEYS,
# then counts.
watch() {
  local name="$1" what="$2" text="$3" pid calls
  shift 3
  T_TERM=xterm-256color t_start "$name" 80 25 "$WORK" -- TEST.LBL
  t_wait_text "$name" "Ruler Esc-exit" 5000 || { t_check "$what: on screen" false; return; }
  local key
  for key in "$@"; do t_send "$name" "$key"; sleep 0.2; done
  t_check "$what: on screen" t_wait_text "$name" "$text" 3000
  sleep 0.3  # what the keys set off is over
  pid="$(t_program_pid "$name")" || { t_check "$what: the program runs" false; return; }
  calls="$(syscalls_while_waiting "$pid" "$name")"
  t_check "$what: no system call in $WATCH s of waiting" t_equal "" "$calls"
}

t_bg watch view "the label view" "Lbl# 1"
t_bg watch print "the print menu" "Print single" p
t_bg watch quit "the quit question" " Quit? " Escape
t_bg watch help "the help" "Esc" F1
t_bg watch margin "the margin entry" "New left Margin" m
t_bg watch picker "the picker" "TEST.LBL " n Enter
t_bg_join

t_done
