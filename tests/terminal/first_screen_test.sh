#!/usr/bin/env bash
# The program on a real terminal (a tmux pane of 80 x 25): the command bar exactly as drawn
# with its highlights, control bytes of a label shown as glyphs, Esc ending the program
# after the quit question and arriving fast, the last screen left readable, and a pane
# smaller than 80 x 25 refused.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
# Two labels; the second line of the first holds an Esc byte, which must show as its glyph.
printf 'John Smith\n12 Main St\033X\nSpringfield\n\nJane Doe\n3 Second St\n' >"$WORK/TEST.LBL"

BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'

command_bar() {
  t_wait_text bar "Ruler Esc-exit" 5000 || { t_show bar; return 1; }
  t_equal "$BAR" "$(t_row bar 25 | sed 's/ *$//')"
}
command_bar_highlights() {
  t_equal 'F1| ↓| P| M| H| N| R|Esc' "$(t_row_attrs bar 25 | t_highlights)"
}
label_shown_with_glyphs() {
  t_wait_text bar "12 Main St←X" 1000 || { t_show bar; return 1; }
  # Nothing of the Esc byte reached the terminal as a control character: the line after it
  # is in place and the screen did not move.
  t_capture bar | grep -qx 'Springfield *' && t_equal "$BAR" "$(t_row bar 25 | sed 's/ *$//')"
}
# ms_until TEXT KEY: the time from KEY to TEXT on the pane, through tmux.
ms_until() {
  local start end
  start=$(t_now_ms)
  t_send bar "$2"
  t_wait_text bar "$1" 2000 || { t_show bar >&2; return 1; }
  end=$(t_now_ms)
  echo $((end - start))
}
# A lone Esc is no slower than a plain key: Space to the second label is timed the same way
# just before it, so the time tmux and a loaded machine add counts on both sides. The best
# of three tries counts: an Esc held back for a partner that never comes misses every time.
esc_arrives_fast() {
  local try space esc
  for try in 1 2 3; do
    if [ "$try" -gt 1 ]; then
      t_send bar n
      t_wait_text bar "Ruler Esc-exit" 2000 || return 1
    fi
    space=$(ms_until "Jane Doe" Space) || return 1
    t_send bar h
    t_wait_text bar "John Smith" 2000 || return 1
    esc=$(ms_until " Quit? " Escape) || return 1
    echo "  quit question after $esc ms, the next label after $space ms"
    [ $((esc - space)) -lt 200 ] && return 0
  done
  return 1
}
yes_ends_with_code_0() {
  t_send bar y
  t_wait_exit bar 3000 || { t_show bar; return 1; }
  t_equal 0 "$(t_exit_code bar)"
}
last_screen_stays() {
  # The title box and the file row remain on the terminal after the program ended.
  t_capture bar | grep -qF 'File: ' && t_capture bar | grep -qF '═ Stikr ═'
}

t_start bar 80 25 "$WORK" -- TEST.LBL
t_check "command bar on row 25 exactly as drawn" command_bar
t_check "command bar highlights: F1, the arrow, P, M, H, N, R and Esc" command_bar_highlights
t_check "an Esc byte in a label line is shown as a glyph" label_shown_with_glyphs
t_check "a lone Esc arrives as fast as a plain key" esc_arrives_fast
t_check "y at the quit question ends the program with exit code 0" yes_ends_with_code_0
t_check "the last screen stays readable after the end" last_screen_stays

refused() {
  local name="$1"
  t_wait_exit "$name" 3000 || { t_show "$name"; return 1; }
  [ "$(t_exit_code "$name")" != 0 ] &&
    t_capture "$name" | grep -qF 'needs at least 80 columns and 25 rows'
}
t_start narrow 79 25 "$WORK" -- TEST.LBL
t_start short 80 24 "$WORK" -- TEST.LBL
t_check "a pane 79 columns wide is refused with a message and a non-zero exit code" refused narrow
t_check "a pane 24 rows high is refused with a message and a non-zero exit code" refused short

t_done
