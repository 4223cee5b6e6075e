#!/usr/bin/env bash
# The terminal binding on a real terminal: key decoding through tmux, Ctrl-C and SIGINT as
# Ctrl-Break, SIGTERM and SIGHUP ending with the terminal restored, a terminal without
# colours, resizing, and the answers that need no terminal at all.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'John Smith\n12 Main St\nSpringfield\n\nJane Doe\n3 Second St\n' >"$WORK/TEST.LBL"
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'
MENU=' Print single'

bar_shown() { t_wait_text "$1" "Ruler Esc-exit" 3000 || { t_show "$1"; return 1; }; }

# Each way of typing P opens the print menu; Esc closes it again.
opens_print_menu() {
  local name="$1"
  shift
  t_send "$name" "$@"
  t_wait_text "$name" "$MENU" 2000 || { t_show "$name"; return 1; }
  t_send "$name" Escape
  t_wait_text "$name" "Ruler Esc-exit" 2000
}

t_start keys 80 25 "$WORK" -- TEST.LBL
bar_shown keys
t_check "p opens the print menu" opens_print_menu keys p
t_check "P opens the print menu" opens_print_menu keys P
t_check "Ctrl+P opens the print menu" opens_print_menu keys C-p
t_check "Alt+P opens the print menu" opens_print_menu keys M-p
keypad_3_is_pgdn() {
  t_send keys KP3
  t_wait_text keys "Lbl# 2" 2000 || { t_show keys; return 1; }
}
t_check "keypad 3 (application keypad) steps like PgDn" keypad_3_is_pgdn
home_key() {
  t_send keys Home
  t_wait_text keys "Lbl# 1" 2000 || { t_show keys; return 1; }
}
t_check "Home reloads the file at label 1" home_key

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
idle_wait_uses_no_cpu() {
  local pid before after
  pid="$(t_program_pid keys)"
  [ -n "$pid" ] && [ -r "/proc/$pid/stat" ] || return 1
  before="$(cpu_ticks "$pid")"
  sleep 1.5
  after="$(cpu_ticks "$pid")"
  echo "  $((after - before)) clock ticks in 1.5 s"
  [ $((after - before)) -le 2 ]
}
t_check "waiting for a key takes no processor time" idle_wait_uses_no_cpu

ctrl_break_keeps_running() {
  local pid
  pid="$(t_program_pid keys)"
  [ -n "$pid" ] || return 1
  kill -INT "$pid"
  t_send keys C-c
  sleep 0.3
  [ "$(t_exit_code keys)" = running ] || return 1
  t_send keys Escape
  t_wait_text keys " Quit? " 2000 || { t_show keys; return 1; }
  t_send keys n
  t_wait_text keys "Ruler Esc-exit" 2000
}
t_check "SIGINT and Ctrl-C do not end the program" ctrl_break_keeps_running

cursor_follows() {
  t_send keys Escape
  t_wait_text keys " Quit? " 2000 || { t_show keys; return 1; }
  sleep 0.1
  # " Quit?  (y/[n])" is 15 characters: the cursor waits after it, visible.
  t_equal "15,24,1" "$(t_tmux display-message -p -t keys '#{cursor_x},#{cursor_y},#{cursor_flag}')" || return 1
  t_send keys n
  t_wait_text keys "Ruler Esc-exit" 2000 || return 1
  t_send keys m
  t_wait_text keys "New left Margin" 2000 || { t_show keys; return 1; }
  t_type keys 12
  sleep 0.2
  local at row prefix
  at="$(t_tmux display-message -p -t keys '#{cursor_x},#{cursor_y}')"
  row="$(t_row keys 25)"
  prefix="${row%%12*}"
  t_send keys Enter
  t_wait_text keys "Ruler Esc-exit" 2000 || return 1
  # Right after the echoed entry.
  t_equal "$(( ${#prefix} + 2 )),24" "$at"
}
t_check "the terminal cursor stands where the program's cursor is" cursor_follows

resize_handled() {
  t_tmux resize-window -t keys -x 70 -y 20
  t_wait_text keys "needs a terminal of at least 80 x 25" 2000 || { t_show keys; return 1; }
  t_tmux resize-window -t keys -x 80 -y 25
  t_wait_text keys "Ruler Esc-exit" 2000 || { t_show keys; return 1; }
  t_equal "$BAR" "$(t_row keys 25 | sed 's/ *$//')"
}
t_check "a terminal made too small shows a notice, made large again the screen" resize_handled

ended_by() {
  local name="$1" signal="$2" code="$3"
  local pid
  pid="$(t_program_pid "$name")"
  [ -n "$pid" ] || return 1
  kill "-$signal" "$pid"
  t_wait_exit "$name" 3000 || { t_show "$name"; return 1; }
  t_equal "$code" "$(t_exit_code "$name")" &&
    t_modes_restored "$name" &&
    t_capture "$name" | grep -qF 'File: '
}
t_start term 80 25 "$WORK" -- TEST.LBL
t_start hup 80 25 "$WORK" -- TEST.LBL
bar_shown term
bar_shown hup
t_check "SIGTERM restores the terminal, leaves the screen and ends (143)" ended_by term TERM 143
t_check "SIGHUP restores the terminal, leaves the screen and ends (129)" ended_by hup HUP 129
t_check "the quit restores the terminal modes" t_modes_restored term

# A terminal without colours: the monochrome personality; highlights are reverse video.
T_TERM=vt100
t_start mono 80 25 "$WORK" -- TEST.LBL
mono_bar() {
  bar_shown mono &&
    t_equal "$BAR" "$(t_row mono 25 | sed 's/ *$//')" &&
    t_equal 'F1| ↓| P| M| H| N| R|Esc' "$(t_row_attrs mono 25 | t_highlights)" &&
    ! t_row_attrs mono 25 | grep -q $'\e\\[3[0-7]m'
}
t_check "without colours the command bar is in reverse video, no colours sent" mono_bar
mono_quit() {
  t_send mono Escape
  t_wait_text mono " Quit? " 2000 || { t_show mono; return 1; }
  t_send mono y
  t_wait_exit mono 3000 || return 1
  t_equal 0 "$(t_exit_code mono)" && t_modes_restored mono &&
    t_capture mono | grep -qF 'File: '
}
t_check "without an alternate screen the last screen stays too" mono_quit
T_TERM=screen

# Other ends of the program: a fatal report and a run-time error leave their message on the
# screen with the terminal restored.
t_start missing 80 25 "$WORK" -- MISSING.LBL
fatal_report_end() {
  t_wait_exit missing 3000 || { t_show missing; return 1; }
  t_equal 2 "$(t_exit_code missing)" && t_modes_restored missing &&
    t_capture missing | grep -qF 'MISSING.LBL not found in current drive/directory/path' &&
    t_capture missing | grep -qF '═ Stikr ═'
}
t_check "a fatal report stays on the screen after the end (exit code 2)" fatal_report_end

t_start full 80 25 "$WORK" STIKR_LPT1=/dev/full -- TEST.LBL
runtime_error_end() {
  bar_shown full || return 1
  t_send full p
  t_wait_text full "$MENU" 2000 || { t_show full; return 1; }
  t_send full p
  t_wait_exit full 3000 || { t_show full; return 1; }
  t_equal 160 "$(t_exit_code full)" && t_modes_restored full &&
    t_capture full | grep -qF 'Runtime error 160'
}
t_check "a run-time error stays on the screen after the end (exit code 160)" runtime_error_end

t_start print 80 25 "$WORK" "STIKR_LPT1=$T_DIR/lpt1.prn" -- TEST.LBL
printer_closed_when_idle() {
  bar_shown print || return 1
  t_send print p
  t_wait_text print "$MENU" 2000 || { t_show print; return 1; }
  t_send print p
  t_wait_text print "Ruler Esc-exit" 3000 || { t_show print; return 1; }
  local pid
  pid="$(t_program_pid print)"
  [ -s "$T_DIR/lpt1.prn" ] || { echo "  nothing printed"; return 1; }
  sleep 3.2
  if ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF lpt1.prn; then
    echo "  the target is still open"
    return 1
  fi
}
t_check "a printer target is closed after two idle seconds while waiting for a key" printer_closed_when_idle

# Ctrl+Z under a shell with job control: the shell gets the terminal, fg brings the screen
# back with the keypad working as before.
t_tmux new-session -d -s job -x 80 -y 25 \
  "env -i PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=screen HOME=$T_DIR PS1='PROMPT$ ' bash --norc --noprofile -i"
suspend_and_continue() {
  t_wait_text job 'PROMPT$' 3000 || { t_show job; return 1; }
  t_type job "cd $(printf '%q' "$WORK") && $(printf '%q' "$T_BINARY") TEST.LBL"
  t_send job Enter
  bar_shown job || return 1
  t_send job C-z
  t_wait_text job 'Stopped' 3000 || { t_show job; return 1; }
  t_type job fg
  t_send job Enter
  bar_shown job || return 1
  t_send job KP3
  t_wait_text job "Lbl# 2" 2000 || { t_show job; return 1; }
  t_send job Escape
  t_wait_text job " Quit? " 2000 || { t_show job; return 1; }
  t_send job y
  sleep 0.5
  # The kept screen (title box and file row) with the shell's next prompt right under it.
  local tail
  tail="$(t_capture job | grep -v '^ *$' | tail -n 2)"
  [[ "$tail" == $'File: '*$'\nPROMPT$' ]] || { t_show job; return 1; }
}
t_check "Ctrl+Z suspends under job control and fg brings the screen back" suspend_and_continue

answers() {
  local out
  out="$("$T_BINARY" "$1" </dev/null 2>&1)" || return 1
  echo "$out" | grep -qF "$2"
}
t_check "--help answers on stdout with exit code 0" answers --help 'Usage: stikr [FILE|PATTERN]'
t_check "--help names the printer variables" answers --help 'STIKR_LPT1'
t_check "--version answers with exit code 0" answers --version 'stikr 1.0'

no_terminal() {
  local err
  if command -v setsid >/dev/null 2>&1; then
    err="$(cd "$WORK" && setsid -w "$T_BINARY" TEST.LBL </dev/null 2>&1 >/dev/null)"
    local code=$?
    [ "$code" = 1 ] && echo "$err" | grep -qF 'needs a terminal'
  else
    echo "  (setsid missing; skipped)"
  fi
}
t_check "without a terminal the program refuses with exit code 1" no_terminal

t_done
