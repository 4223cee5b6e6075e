#!/usr/bin/env bash
# A bad command in the label file ends the program with its report, which is still readable
# on the terminal after the program has ended; the exit code tells the kind of error.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann\r\n\r\n@L20\r\nBob\r\n' >"$WORK/BAD.LBL"
S=f1

report_after_the_end() {
  t_wait_text "$S" "Esc-exit" 5000 || { t_show "$S"; return 1; }
  t_send "$S" Space
  t_wait_exit "$S" 3000 || { t_show "$S"; return 1; }
  t_equal 3 "$(t_exit_code "$S")" || return 1
  local screen
  screen="$(t_capture "$S")"
  echo "$screen" | sed -n 7p | grep -q '^C:\\.*\\BAD\.LBL - ERROR in cmd "@L20"' &&
    t_equal "Range is 1 through 15" "$(echo "$screen" | sed -n 8p | sed 's/ *$//')" &&
    echo "$screen" | sed -n 1p | grep -qF '╔═ Stikr ═' &&
    t_equal "" "$(echo "$screen" | sed -n 4p | sed 's/ *$//')"
}

t_start "$S" 80 25 "$WORK" -- BAD.LBL
t_check "the command error report stays readable after the end, exit code 3" report_after_the_end
t_check "the terminal modes are restored" t_modes_restored "$S"
t_done
