#!/usr/bin/env bash
# Every end of the program gives the terminal back as it was: the whole `stty -a`, the pane's
# modes (cursor shown, keypad modes off, main screen), meta mode off in what the program
# wrote, no keys typed while it ended left over for the shell, and its last screen still
# readable. One row per end, on terminals with and without an alternate screen; the rows
# run side by side, each in its own tmux session.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'John Smith\n12 Main St\nSpringfield\n\nJane Doe\n3 Second St\n' >"$WORK/TEST.LBL"
printf 'Ann\n\n@L20\nBob\n' >"$WORK/RANGE.LBL"
printf '@X1\nAnn\n' >"$WORK/LETTER.LBL"
printf 'Ann\n\n@L\nBob\n' >"$WORK/EMPTY.LBL"
BAR="Ruler Esc-exit"
# Typed just before an end; the program drops these keys wherever it still reads them.
LATE_KEYS="xq"

# A spooler that reads nothing until NAME.go and does not finish until NAME.release, so that
# a print run waits on it and the program's end waits for it: keys typed while it waits are
# still unread in the terminal when the program ends. It stops waiting by itself after ten
# seconds each time.
held_spooler() {
  local go="$T_DIR/$1.go-spooler" release="$T_DIR/$1.release"
  printf '|for i in $(seq 200); do [ -e %q ] && break; sleep 0.05; done; cat >/dev/null; ' "$go"
  printf 'for i in $(seq 200); do [ -e %q ] && break; sleep 0.05; done' "$release"
}
let_spooler_read() { : >"$T_DIR/$1.go-spooler"; }
let_spooler_finish() { let_spooler_read "$1"; : >"$T_DIR/$1.release"; }

# The program holds its signal pipe, and the spooler's while the printer is open.
printer_closed() {
  [ "$(ls -l "/proc/$1/fd" 2>/dev/null | grep -o 'pipe:\[[0-9]*\]' | sort -u | wc -l)" -le 1 ]
}
keys_waiting() { [ "$(t_pending_input "$1")" -ge "${#LATE_KEYS}" ]; }
bytes_read() { sed -n 's/^rchar: //p' "/proc/$1/io" 2>/dev/null || echo 0; }
# tmux hands typed keys to the terminal a moment later: a signal sent before they are there
# would leave them for the shell. They are there once waiting or read by the program.
keys_arrived() {
  local name="$1" pid="$2" before="$3"
  [ $(( $(t_pending_input "$name") + $(bytes_read "$pid") - before )) -ge "${#LATE_KEYS}" ]
}
type_late_keys_then_signal() {
  local name="$1" pid="$2" signal="$3" before
  before="$(bytes_read "$pid")"
  t_type "$name" "$LATE_KEYS"
  wait_for "the keys in the terminal" 3000 keys_arrived "$name" "$pid" "$before" || return 1
  kill "-$signal" "$pid"
}

# The program is ending and has closed the printer: it waits for the spooler. The keys
# typed now stay unread in the terminal until the program is gone.
late_keys_while_the_end_waits() {
  local name="$1" pid="$2"
  wait_for "the printer closed" 5000 printer_closed "$pid" || return 1
  t_type "$name" "$LATE_KEYS"
  wait_for "the keys waiting in the terminal" 3000 keys_waiting "$name" || return 1
  let_spooler_finish "$name"
}

# wait_for WHAT TIMEOUT_MS COMMAND...: until the command holds.
wait_for() {
  local what="$1" deadline
  deadline=$(t_deadline "$2")
  shift 2
  until "$@"; do
    [ "$(t_now_ms)" -ge "$deadline" ] && { echo "  no sign of $what"; return 1; }
    sleep 0.02
  done
}

# ---- The ends, each bringing its session NAME (started, the program waiting) to its end.

bar_shown() { t_wait_text "$1" "$BAR" 5000; }
# A key and the late keys right after it, in one go.
send_then_late() { t_tmux send-keys -t "$1" "$2" \; send-keys -t "$1" -l "$LATE_KEYS"; }

quit() {
  t_go "$1"
  bar_shown "$1" || return 1
  t_send "$1" Escape
  t_wait_text "$1" " Quit? " 2000 || return 1
  send_then_late "$1" y
}

# The program ends at start-up by itself: the keys are typed before it starts (the
# terminal echoes them while it waits for the program).
by_itself() {
  t_type "$1" "$LATE_KEYS"
  t_wait_text "$1" "$LATE_KEYS" 3000 || { echo "  the keys typed ahead were not echoed"; return 1; }
  t_go "$1"
}

# The bad command is in the second block: Space reads it.
next_label() {
  t_go "$1"
  bar_shown "$1" || return 1
  send_then_late "$1" Space
}

# Keys right after Esc would make it Alt+X: here they come before it, and the picker takes them.
picker_left() {
  t_go "$1"
  t_wait_text "$1" " *.LBL " 5000 || return 1
  t_type "$1" "$LATE_KEYS"
  t_send "$1" Escape
}

print_run_started() {
  t_go "$1"
  bar_shown "$1" || return 1
  t_send "$1" p
  t_wait_text "$1" "Multiple" 2000 || return 1
  t_send "$1" m
  t_wait_text "$1" "Multiple quantity (0..999):" 2000 || return 1
  t_type "$1" 999
  t_send "$1" Enter
  t_wait_text "$1" "Printing 999 label(s)" 3000
}

# Ctrl+C typed while the print run waits for the spooler ends the program at once, and an
# abnormal end waits for no spooler (its half job is cancelled).
ctrl_c_while_printing() {
  print_run_started "$1" || return 1
  send_then_late "$1" C-c
}

signal_while_printing() {
  local signal="$2" pid
  print_run_started "$1" || return 1
  pid="$(t_program_pid "$1")" || return 1
  type_late_keys_then_signal "$1" "$pid" "$signal"
}

# A quit waits for a spooler that still finishes a whole job: keys typed meanwhile stay
# unread in the terminal until the program is gone.
quit_while_the_spooler_finishes() {
  local pid
  print_run_started "$1" || return 1
  let_spooler_read "$1"
  # The run waits a while for the spooler's verdict, then leaves it to finish.
  t_wait_text "$1" "$BAR" 10000 || return 1
  pid="$(t_program_pid "$1")" || return 1
  t_send "$1" Escape
  t_wait_text "$1" " Quit? " 2000 || return 1
  t_send "$1" y
  late_keys_while_the_end_waits "$1" "$pid"
}

print_to_full_disk() {
  t_go "$1"
  bar_shown "$1" || return 1
  t_send "$1" p
  t_wait_text "$1" " Print single" 2000 || return 1
  send_then_late "$1" p
}

signal_at_view() {
  local signal="$2" pid
  t_go "$1"
  bar_shown "$1" || return 1
  pid="$(t_program_pid "$1")" || return 1
  type_late_keys_then_signal "$1" "$pid" "$signal"
}

# ---- The table: name | TERM | pane size | environment | arguments | end | exit code | text
# that stays readable (none after a crash, which has no time to draw it). Environment and arguments are blank-separated, "-" for none;
# "%SPOOLER%" is a spooler held by the row.
ROWS=(
  "quit|screen|80x25|-|TEST.LBL|quit|0|File: C:\\"
  "quit-linux|linux|80x25|-|TEST.LBL|quit|0|File: C:\\"
  "quit-xterm|xterm-256color|80x25|-|TEST.LBL|quit|0|File: C:\\"
  "quit-no-colour|vt100|80x25|NO_COLOR=1|TEST.LBL|quit|0|File: C:\\"
  "not-found|screen|80x25|-|MISSING.LBL|by_itself|2|MISSING.LBL not found in current drive/directory/path"
  "not-found-linux|linux|80x25|-|MISSING.LBL|by_itself|2|MISSING.LBL not found in current drive/directory/path"
  "range|screen|80x25|-|RANGE.LBL|next_label|3|Range is 1 through 15"
  "range-linux|linux|80x25|-|RANGE.LBL|next_label|3|Range is 1 through 15"
  "letter|screen|80x25|-|LETTER.LBL|by_itself|4|Legal @cmds are A, L, M, S"
  "missing-parameter|xterm-256color|80x25|-|EMPTY.LBL|next_label|5|Missing parameters"
  "no-choice|screen|80x25|-|*.LBL|picker_left|27|No file selected"
  "ctrl-c-printing|screen|80x25|STIKR_LPT1=%SPOOLER%|TEST.LBL|ctrl_c_while_printing|255|Printing 999 label(s)"
  "ctrl-c-printing-linux|linux|80x25|STIKR_LPT1=%SPOOLER%|TEST.LBL|ctrl_c_while_printing|255|Printing 999 label(s)"
  "full-disk|screen|80x25|STIKR_LPT1=/dev/full|TEST.LBL|print_to_full_disk|160|Runtime error 160: Device write fault"
  "full-disk-linux|linux|80x25|STIKR_LPT1=/dev/full|TEST.LBL|print_to_full_disk|160|Runtime error 160: Device write fault"
  "sigterm|screen|80x25|-|TEST.LBL|signal_at_view TERM|143|File: C:\\"
  "sigterm-linux|linux|80x25|-|TEST.LBL|signal_at_view TERM|143|File: C:\\"
  "sighup|screen|80x25|-|TEST.LBL|signal_at_view HUP|129|File: C:\\"
  "sigquit|screen|80x25|-|TEST.LBL|signal_at_view QUIT|131|File: C:\\"
  "sigusr1-linux|linux|80x25|-|TEST.LBL|signal_at_view USR1|138|File: C:\\"
  "sigalrm-xterm|xterm-256color|80x25|-|TEST.LBL|signal_at_view ALRM|142|File: C:\\"
  "sigabrt-crash|screen|80x25|-|TEST.LBL|signal_at_view ABRT|134|"
  "sigill-crash-linux|linux|80x25|-|TEST.LBL|signal_at_view ILL|132|"
  "sigterm-printing|screen|80x25|STIKR_LPT1=%SPOOLER%|TEST.LBL|signal_while_printing TERM|143|Printing 999 label(s)"
  "sighup-printing-linux|linux|80x25|STIKR_LPT1=%SPOOLER%|TEST.LBL|signal_while_printing HUP|129|Printing 999 label(s)"
  "quit-spooler-finishing|screen|80x25|STIKR_LPT1=%SPOOLER%|TEST.LBL|quit_while_the_spooler_finishes|0|File: C:\\"
  "too-small|screen|70x20|-|TEST.LBL|by_itself|1|the terminal is 70 x 20"
  "unknown-term|no-such-terminal|80x25|-|TEST.LBL|by_itself|1|cannot drive the terminal type \"no-such-terminal\""
  "no-cursor-addressing|dumb|80x25|-|TEST.LBL|by_itself|1|the terminal type \"dumb\" cannot place the cursor"
)


start_row() {
  local row="$1" name term size envs args
  name="$(t_field "$row" 0)" term="$(t_field "$row" 1)" size="$(t_field "$row" 2)"
  envs="$(t_field "$row" 3)" args="$(t_field "$row" 4)"
  local env_list=() arg_list=() spooler
  spooler="$(held_spooler "$name")"
  [ "$envs" != - ] && read -r -a env_list <<<"$envs"
  env_list=("${env_list[@]//%SPOOLER%/"$spooler"}")
  [ "$args" != - ] && read -r -a arg_list <<<"$args"
  T_TERM="$term" t_start_watched "$name" "${size%x*}" "${size#*x}" "$WORK" "${env_list[@]}" -- "${arg_list[@]}"
}

# The end of a row, in the background; its log and result go to NAME.drive.
drive_row() {
  local row="$1" name end
  name="$(t_field "$row" 0)"
  read -r -a end <<<"$(t_field "$row" 5)"
  if "${end[0]}" "$name" "${end[@]:1}"; then echo ok; else echo "  the end was not reached"; t_show "$name"; fi \
    >"$T_DIR/$name.drive" 2>&1
  # A row that failed on its way still lets its program end.
  let_spooler_finish "$name"
}

# Every aspect of the terminal after the end; names what is wrong.
row_restored() {
  local row="$1" name term code text
  name="$(t_field "$row" 0)" term="$(t_field "$row" 1)" code="$(t_field "$row" 6)" text="$(t_field "$row" 7)"
  local ok=0
  grep -qx ok "$T_DIR/$name.drive" || { cat "$T_DIR/$name.drive"; ok=1; }
  t_wait_exit "$name" 8000 || { echo "  the program did not end"; t_show "$name"; return 1; }
  t_equal "$code" "$(t_exit_code "$name")" || { echo "  (exit code)"; ok=1; }
  t_stty_all_restored "$name" || { echo "  (stty -a)"; ok=1; }
  t_flags_restored "$name" || { echo "  (pane modes)"; ok=1; }
  t_mode_switched_off "$name" $'\e[?1036h' $'\e[?1036l' || { echo "  meta sends escape left on"; ok=1; }
  local smm rmm
  smm="$(tput -T"$term" smm 2>/dev/null)" rmm="$(tput -T"$term" rmm 2>/dev/null)"
  t_mode_switched_off "$name" "$smm" "$rmm" || { echo "  meta mode left on"; ok=1; }
  t_nothing_leaked "$name" || ok=1
  [ -z "$text" ] || t_capture "$name" | grep -qF -- "$text" || { echo "  not on the screen: $text"; t_show "$name"; ok=1; }
  return "$ok"
}

for row in "${ROWS[@]}"; do start_row "$row"; done
for row in "${ROWS[@]}"; do drive_row "$row" & done
wait
for row in "${ROWS[@]}"; do
  t_check "$(t_field "$row" 0): exit code $(t_field "$row" 6), terminal as before, last screen readable" \
    row_restored "$row"
done

t_done
