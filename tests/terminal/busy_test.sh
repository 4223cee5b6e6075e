#!/usr/bin/env bash
# The program answers while it works: a label line that never ends still shows the screen
# and takes signals, the loss of its terminal and keys; Esc typed while it reads stays Esc;
# BEL bytes in label lines ring without holding it up; the Linux console's keypad steps.
# Bounds are generous: these are not benchmarks.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
# One line of zeros that never ends (sparse: nothing is stored).
truncate -s 1T "$WORK/ENDLESS.LBL"
# A first line of 3 GB, then a label after it: reading takes a while.
truncate -s 3G "$WORK/LONG.LBL"
printf '\r\n\r\nAnn\r\n' >>"$WORK/LONG.LBL"
# Read once first: the first reading of a new sparse file fills 3 GB of page cache, which on
# a machine whose memory is still cold takes many seconds of the kernel's time and would
# be charged to the program's reading below.
cat "$WORK/LONG.LBL" >/dev/null
# Fifteen lines of 160 BELs, then a second label.
{
  for _ in $(seq 15); do printf '%*s\r\n' 160 '' | tr ' ' '\a'; done
  printf '\r\nBob\r\n'
} >"$WORK/BELLS.LBL"
printf 'Ann\n\nBob\n\nCid\n' >"$WORK/THREE.LBL"

TITLE="Text-mode label printer"
# A sanitizer build takes its time to end (the leak check runs at exit), more so on a busy
# machine; the fault this catches took 20 s and more, and the endless line never ends.
END_MS=2000
[ -n "${ASAN_OPTIONS:-}" ] && END_MS=5000
BAR="Ruler Esc-exit"

# Ended: no process left, or only its exit status waiting for a parent that has gone too.
gone() {
  [ ! -e "/proc/$1" ] || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]
}
# wait_ms MS COMMAND...: until the command holds, at most MS.
wait_ms() {
  local deadline=$(( $(t_now_ms) + $1 ))
  shift
  until "$@"; do [ "$(t_now_ms)" -ge "$deadline" ] && return 1; sleep 0.01; done
}

# The endless line: the title box is up at once, and a signal ends the program at once,
# with the terminal as it was.
endless_then_signal() {
  local name="$1" signal="$2" code="$3" pid start took
  T_TERM=screen t_start_watched "$name" 80 25 "$WORK" -- ENDLESS.LBL
  t_go "$name"
  t_check "$name: the title box is drawn while the endless line is read" t_wait_text "$name" "$TITLE" 3000
  pid="$(t_program_pid "$name")"
  sleep 0.3
  start=$(t_now_ms)
  kill "-$signal" "$pid"
  wait_ms $((END_MS * 2)) gone "$pid"
  took=$(( $(t_now_ms) - start ))
  t_check "$name: SIG$signal ends the program within $END_MS ms (took $took ms)" [ "$took" -le "$END_MS" ]
  t_wait_exit "$name" 3000
  t_check "$name: exit code $code" t_equal "$code" "$(t_exit_code "$name")"
  t_check "$name: the terminal's modes are as before" t_stty_all_restored "$name"
}

# The terminal goes away: the program ends instead of spinning on.
endless_then_terminal_lost() {
  local name=lost pid
  T_TERM=screen t_start "$name" 80 25 "$WORK" -- ENDLESS.LBL
  t_wait_text "$name" "$TITLE" 3000
  pid="$(t_program_pid "$name")"
  t_tmux kill-session -t "$name"
  t_check "lost: the program ends within $END_MS ms of losing its terminal" wait_ms "$END_MS" gone "$pid"

}

esc_waiting() { [ "$(t_pending_input "$1")" -ge 1 ]; }

# Esc, then y a moment later, both typed while the long first line is read: the quit
# question comes and y answers it (taken together they would be Alt+Y).
esc_while_reading() {
  local name=esc
  T_TERM=screen t_start "$name" 80 25 "$WORK" -- LONG.LBL
  t_wait_text "$name" "$TITLE" 3000
  t_send "$name" Escape
  # tmux hands keys on to the terminal when it gets to them, and the other panes keep it
  # busy: y goes only once the Esc is there (or a while after), so they arrive apart.
  wait_ms 300 esc_waiting "$name" || true
  sleep 0.15
  t_type "$name" y
  t_check "esc: Esc and y typed while reading quit the program" t_wait_exit "$name" 60000
  t_check "esc: exit code 0" t_equal 0 "$(t_exit_code "$name")"
}

bells() {
  local name=bells start took
  T_TERM=screen t_start "$name" 80 25 "$WORK" -- BELLS.LBL
  start=$(t_now_ms)
  t_check "bells: a label of BELs is on screen" t_wait_text "$name" "$BAR" 3000
  t_send "$name" Space
  t_check "bells: Space steps on at once" t_wait_text "$name" "Bob" 2000
  took=$(( $(t_now_ms) - start ))
  # 2,400 bells: at 4 ms each they would already take 10 s.
  t_check "bells: both screens in under 10 s (took $took ms)" [ "$took" -le 10000 ]
}

# On TERM=linux keypad 2 (Down) steps to the next label, keypad 3 (PgDn) is dropped as
# before it, and keypad 7 (Home) goes back to the first label.
linux_keypad() {
  local name=keypad
  T_TERM=linux t_start "$name" 80 25 "$WORK" -- THREE.LBL
  t_wait_text "$name" "$BAR" 3000
  t_check "keypad: the keypad is in application mode" \
    t_equal 1 "$(t_tmux display-message -p -t "$name" '#{keypad_flag}')"
  t_send "$name" KP2
  t_check "keypad: keypad 2 steps to label 2" t_wait_text "$name" "Lbl# 2" 2000
  t_send "$name" KP2
  t_wait_text "$name" "Lbl# 3" 2000
  t_send "$name" KP7
  t_check "keypad: keypad 7 goes home to label 1" t_wait_text "$name" "Lbl# 1 " 2000
}

t_bg endless_then_signal term TERM 143
t_bg endless_then_signal hup HUP 129
t_bg endless_then_terminal_lost
t_bg esc_while_reading
t_bg bells
t_bg linux_keypad
t_bg_join

t_done
