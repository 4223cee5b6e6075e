#!/usr/bin/env bash
# Moving about a label file on a real terminal: Up, PgUp, End, G, / and F3. Each screen they
# leave is compared whole, attributes included, with the screen of a second pane stepped to
# the same label with Space; what they refuse says why on the command row and keeps the label.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
for i in $(seq 1 150); do
  case $i in
    65) printf '@AHB\r\n.board member\r\n' ;;
    66) printf '@M 7\r\n' ;;
    67) printf '@L 3\r\n@S 2\r\n' ;;
  esac
  name="Member $i"
  [ "$i" = 57 ] && name="Hans Müller"
  printf '%s\r\n%s Club Road\r\nthird line\r\nfourth line\r\n\r\n' "$name" "$i"
done >"$WORK/CLUB.LBL"

BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'

wait_label() { t_wait_text "$1" "Lbl# $2 " 5000 && t_wait_text "$1" "$BAR" 2000; }
spaces() { local i; for ((i = 0; i < $1; i++)); do printf 'Space '; done; }

# moved NAME LABEL KEYS...: the keys (tmux key names) lead to LABEL, and the screen is the one
# that stepping there with Space leaves.
moved() {
  local s="$1" n="$2"
  shift 2
  t_start "$s" 80 25 "$WORK" -- CLUB.LBL
  t_start "$s-step" 80 25 "$WORK" -- CLUB.LBL
  wait_label "$s" 1 && wait_label "$s-step" 1 || return 1
  t_send "$s" "$@"
  # shellcheck disable=SC2046
  [ "$n" -gt 1 ] && t_send "$s-step" $(spaces $((n - 1)))
  wait_label "$s" "$n" && wait_label "$s-step" "$n" || { t_show "$s"; return 1; }
  t_equal "$(t_capture_attrs "$s-step")" "$(t_capture_attrs "$s")"
}

# refused NAME LABEL NOTICE KEYS...: after the keys the label is still LABEL and row 25 says
# NOTICE; the next Space takes the notice away and steps on.
refused() {
  local s="$1" n="$2" notice="$3"
  shift 3
  t_start "$s" 80 25 "$WORK" -- CLUB.LBL
  wait_label "$s" 1 || return 1
  t_send "$s" "$@"
  t_wait_text "$s" "$notice" 5000 || { t_show "$s"; return 1; }
  t_equal "Lbl# $n " "$(t_row "$s" 5 | cut -c1-$((6 + ${#n})))" || return 1
  t_send "$s" Space
  wait_label "$s" $((n + 1))
}

# shellcheck disable=SC2046
t_check "Up across a height change" moved up 67 $(spaces 67) Up
# shellcheck disable=SC2046
t_check "Up back before the attributes and the comment" moved up2 64 $(spaces 65) Up Up
# shellcheck disable=SC2046
t_check "PgUp" moved pgup 129 $(spaces 129) PgUp
t_check "End" moved end 150 End
t_check "Up after End" moved endup 149 End Up
t_check "G to a label" moved goto 100 g 1 0 0 Enter
t_check "/ finds, any case" moved find 9 / M E M B E R Space 9 Enter
t_check "/ then F3 finds the next" moved next 90 / m e m b e r Space 9 Enter F3
# shellcheck disable=SC2046
t_check "/ wraps to the top" moved wrap 57 $(spaces 99) / h a n s Space m Enter
t_check "/ with an empty entry repeats the search" moved again 91 / m e m b e r Space 9 Enter / Enter / Enter

t_check "not found" refused notfound 1 "Not found: Odegard" / O d e g a r d Enter
t_check "G past the end" refused past 1 "Last label: 150" g 9 9 9 Enter
t_check "G with garbage" refused garbage 1 "x - ILLEGAL ENTRY" g x Enter
t_check "Esc gives the search up" refused esc 1 "$BAR" / M e m Escape

t_done
