#!/usr/bin/env bash
# The bell goes out in the same write as the screen that follows the error beep's tones, and
# the screens under the tones are not written on their own: Esc back from the picker to the
# view, and a notice held on the bottom row after the beep, are each one write to the
# terminal with the bell in it, counted with strace.
source "$(dirname "$0")/lib.sh"
t_require
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann\n12 Main St\n\nBob\n' >"$WORK/TEST.LBL"

# writes_after NAME "WHAT" TEXT KEYS...: the program's writes to its terminal from the KEYS on
# until the pane shows TEXT and a moment more, one per line, every byte in hex (NAME.writes).
writes_after() {
  local name="$1" what="$2" text="$3" pid tracer key
  shift 3
  pid="$(t_program_pid "$name")" || { t_check "$what: the program runs" false; return 1; }
  strace -qq -p "$pid" -e trace=write -e signal=none -y -xx -s 100000 -o "$T_DIR/$name.trace" &
  tracer=$!
  local deadline
  deadline=$(t_deadline 3000)
  until grep -q '^TracerPid:[[:space:]]*[1-9]' "/proc/$pid/status" 2>/dev/null; do
    [ "$(t_now_ms)" -ge "$deadline" ] && break
    sleep 0.01
  done
  for key in "$@"; do t_send "$name" "$key"; done
  t_check "$what: on screen" t_wait_text "$name" "$text" 3000
  sleep 0.3  # the beep is 65 ms; anything after it would come by now
  kill -INT "$tracer" 2>/dev/null
  wait "$tracer" 2>/dev/null
  # The file's name is in hex too: /dev/ is \x2f\x64\x65\x76\x2f.
  grep '^write([0-9]*<\\x2f\\x64\\x65\\x76\\x2f' "$T_DIR/$name.trace" >"$T_DIR/$name.writes" || true
}

# checks_one_write NAME "WHAT": one write, and the bell in it.
checks_one_write() {
  local name="$1" what="$2"
  t_check "$what: one terminal write" t_equal 1 "$(wc -l <"$T_DIR/$name.writes")"
  t_check "$what: the bell in it" grep -q '\\x07' "$T_DIR/$name.writes"
}

# reach NAME [KEY TEXT]...: a session at the label view, brought on by each KEY until the
# pane shows its TEXT, to the screen before the one the case is about.
reach() {
  local name="$1"
  shift
  T_TERM=xterm-256color t_start "$name" 80 25 "$WORK" -- TEST.LBL
  t_wait_text "$name" "Ruler Esc-exit" 5000 || { t_check "$name: the view" false; return 1; }
  while [ $# -ge 2 ]; do
    t_send "$name" "$1"
    t_wait_text "$name" "$2" 3000 || { t_check "$name: \"$2\" on screen" false; return 1; }
    shift 2
  done
  sleep 0.3
}

picker_esc() {
  reach picker n "New filespec:" Enter "TEST.LBL " || return
  writes_after picker "Esc back from the picker" "Lbl# 1" Escape || return
  checks_one_write picker "Esc back from the picker"
  t_check "Esc back from the picker: the label is shown" t_wait_text picker "12 Main St" 1000
}

held_notice() {
  reach notice m "New left Margin" x "(0..255): x" || return
  writes_after notice "a refused entry" "any key to continue" Enter || return
  checks_one_write notice "a refused entry"
  sleep 0.5
  t_check "a refused entry: the notice held on the screen" t_wait_text notice "any key to continue" 500
}

t_bg picker_esc
t_bg held_notice
t_bg_join

t_done
