#!/usr/bin/env bash
# Ctrl+C on a real terminal: a keystroke (03h) as on the PC. While Stikr waits for keys it is
# dropped; while a print run writes to the printer, DOS's Ctrl-C check ends the program at once
# with exit code 255 and the terminal is given back.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann Example\n12 Sample Road\nSpringfield\n' >"$WORK/STIKR.LBL"
# A spooler that takes nothing for a while: the pipe fills and the print run waits on it.
SLOW="|sleep 2; cat >/dev/null"

start() {
  t_start ctrlc 80 25 "$WORK" "STIKR_LPT1=$SLOW" --
  t_wait_text ctrlc "Ruler Esc-exit" 5000 || { t_show ctrlc; return 1; }
}
dropped_while_waiting() {
  t_send ctrlc C-c
  sleep 0.3
  t_equal running "$(t_exit_code ctrlc)"
}
ends_a_print_run_with_255() {
  t_send ctrlc p
  t_wait_text ctrlc "Multiple" 2000 || { t_show ctrlc; return 1; }
  t_send ctrlc m
  t_wait_text ctrlc "Multiple quantity (0..999):" 2000 || { t_show ctrlc; return 1; }
  t_type ctrlc 999
  t_send ctrlc Enter
  t_wait_text ctrlc "Printing 999 label(s)" 2000 || { t_show ctrlc; return 1; }
  t_send ctrlc C-c
  t_wait_exit ctrlc 6000 || { t_show ctrlc; return 1; }
  t_equal 255 "$(t_exit_code ctrlc)" && t_modes_restored ctrlc
}

t_check "the program starts" start
t_check "Ctrl+C at a key wait is dropped" dropped_while_waiting
t_check "Ctrl+C while printing ends with exit code 255" ends_a_print_run_with_255
t_done
