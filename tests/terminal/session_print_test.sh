#!/usr/bin/env bash
# Printer targets on a real terminal: the not-ready notice for a target that cannot be
# opened, a spooler command behind LPT2 chosen with O, and Esc ending a long run to a slow
# spooler early, after a whole copy.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/steps.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann\r\n' >"$WORK/ONE.LBL"
# A big label: 15 lines of 150 characters, no gap.
LINE="$(printf '%0150d' 0)"
{
  printf '@L15\r\n@S0\r\n'
  for i in $(seq 1 15); do printf '%s\r\n' "$LINE"; done
} >"$WORK/BIG.LBL"
BIG_COPY=$((15 * (2 + 3 + 2 + 150 + 2)))
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'

# Waits until the file has stopped growing for half a second.
wait_settled() {
  local file="$1" last=-1 size i
  for i in $(seq 1 100); do
    size=$( [ -f "$file" ] && stat -c %s "$file" || echo 0)
    [ "$size" -gt 0 ] && [ "$size" = "$last" ] && return 0
    last="$size"
    sleep 0.5
  done
  return 1
}

not_ready_notice() {
  t_wait_text "$S" "Esc-exit" 5000 || { t_show "$S"; return 1; }
  press_until "$S" "Print single" p && press_until "$S" "Printer LPT1 not ready -- Any key" p &&
    t_equal "Any key" "$(t_row_attrs "$S" 25 | t_highlights)" &&
    press_until "$S" "$BAR" x
}
S=p1
t_start "$S" 80 25 "$WORK" "STIKR_LPT1=$WORK/no/such/dir/lpt1.prn" -- ONE.LBL
t_check "a target that cannot be opened shows the not-ready notice" not_ready_notice
t_check "quit after the notice" quit "$S"

SPOOL="$WORK/spool.prn"
spooler_on_lpt2() {
  t_wait_text "$S" "Esc-exit" 5000 || { t_show "$S"; return 1; }
  press_until "$S" "Printer # 1 through 3: [1]" p o && t_type "$S" "2" && press_until "$S" "$BAR" Enter &&
    press_until "$S" "Print single" p && press_until "$S" "$BAR" p || return 1
  printf '\033@\033l\000\033PAnn\r\n\n\r\n\r\n\r\n\r\n\r' >"$T_DIR/one.prn"  # height 5 + skip 1 - 1 line: 5 LF CR
  wait_settled "$SPOOL" && cmp "$T_DIR/one.prn" "$SPOOL"
}
S=p2
t_start "$S" 80 25 "$WORK" "STIKR_LPT2=|cat >>$SPOOL" -- ONE.LBL
t_check "O 2 chooses LPT2 and P prints through the spooler command" spooler_on_lpt2
t_check "quit after printing" quit "$S"

SLOW="$WORK/slow.prn"
esc_ends_a_long_run() {
  t_wait_text "$S" "Esc-exit" 5000 || { t_show "$S"; return 1; }
  press_until "$S" "Multiple quantity (0..999):" p m && t_type "$S" "999" && t_send "$S" Enter
  # The status stays on the screen while the spooler holds the run up.
  t_wait_text "$S" "Printing 999 label(s) - Esc to exit" 3000 || { t_show "$S"; return 1; }
  t_equal "         Printing 999 label(s) - Esc to exit" "$(t_row "$S" 25 | sed 's/ *$//')" || return 1
  press_until "$S" "$BAR" Escape && wait_settled "$SLOW" || return 1
  local size
  size=$(stat -c %s "$SLOW")
  echo "  $((size / BIG_COPY)) of 999 copies printed before Esc"
  [ $((size % BIG_COPY)) -eq 0 ] && [ "$size" -lt $((999 * BIG_COPY)) ]
}
S=p3
# The spooler holds the run up, then reads slowly: the run lasts, and Esc ends it in time.
t_start "$S" 80 25 "$WORK" "STIKR_LPT1=|sleep 0.3; $T_SLOW_READER >>$SLOW" -- BIG.LBL
t_check "Esc ends a run of 999 copies early, after a whole copy" esc_ends_a_long_run
t_check "quit after the run" quit "$S"
t_done
