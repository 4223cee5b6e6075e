#!/usr/bin/env bash
# --label N and --find TEXT on a real terminal: the screen they start with, and what a further
# Space and a print give, are those of the program started plainly and stepped there with
# Space; a label that is not there ends with a message before the screen starts.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann Smith\r\n1 Main St\r\n\r\n@M 12\r\n@AHB\r\n.second label\r\nBob Jones\r\n-\r\n2 High St\r\n\r\n' >"$WORK/T.LBL"
printf '@S0\r\n@L3\r\nCarl\r\nFlat 3\r\n9 Low Rd\r\nNever shown\r\n\r\nDora\r\n@L2\r\nEast\r\nWest\r\n\r\n' >>"$WORK/T.LBL"
printf '@AUICSENBWDH\r\n@L 15\r\n@S 4\r\nEve\r\n-\r\nLast line\r\n\r\nFay\r\n\r\n@M 3\r\n' >>"$WORK/T.LBL"

BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'

# Both panes show label N (header "Lbl# N").
wait_label() {
  t_wait_text "$1" "Lbl# $2 " 5000 && t_wait_text "$1" "$BAR" 2000
}

quit() {
  t_send "$1" Escape
  t_wait_text "$1" "Quit?" 3000 && t_send "$1" y && t_wait_exit "$1" 3000
}

# same_as_stepping NAME N OPTION...: the program started with the options shows what the
# plain one shows after N-1 Spaces, with the attributes; so after one more Space; and P, P
# prints the same bytes.
same_as_stepping() {
  local s="$1" n="$2" i
  shift 2
  t_start "$s" 80 25 "$WORK" "STIKR_LPT1=$WORK/$s.start.prn" -- "$@" T.LBL
  t_start "$s-step" 80 25 "$WORK" "STIKR_LPT1=$WORK/$s.step.prn" -- T.LBL
  wait_label "$s-step" 1 || { t_show "$s-step"; return 1; }
  for ((i = 2; i <= n; i++)); do
    t_send "$s-step" Space
    wait_label "$s-step" "$i" || { t_show "$s-step"; return 1; }
  done
  wait_label "$s" "$n" || { t_show "$s"; return 1; }
  t_equal "$(t_capture_attrs "$s-step")" "$(t_capture_attrs "$s")" || return 1
  t_send "$s" Space
  t_send "$s-step" Space
  if [ "$n" -lt 6 ]; then
    wait_label "$s" $((n + 1)) && wait_label "$s-step" $((n + 1)) || { t_show "$s"; return 1; }
  else
    # The commands after the last label are read by the first Space, which shows nothing
    # new; the second one meets the end of the file.
    t_send "$s" Space
    t_send "$s-step" Space
    t_wait_text "$s" "END OF LABEL FILE" 3000 && t_wait_text "$s-step" "END OF LABEL FILE" 3000 || return 1
    t_send "$s" Space
    t_send "$s-step" Space
    wait_label "$s" 1 && wait_label "$s-step" 1 || { t_show "$s"; return 1; }
  fi
  t_equal "$(t_capture_attrs "$s-step")" "$(t_capture_attrs "$s")" || return 1
  t_send "$s" p p
  t_send "$s-step" p p
  t_wait_text "$s" "$BAR" 3000 && t_wait_text "$s-step" "$BAR" 3000 || return 1
  quit "$s" && quit "$s-step" || return 1
  [ -s "$WORK/$s.step.prn" ] && cmp "$WORK/$s.step.prn" "$WORK/$s.start.prn" || return 1
  t_equal 0 "$(t_exit_code "$s")"
}

# refused NAME CODE MESSAGE OPTION...: ends with CODE and MESSAGE, the terminal untouched.
refused() {
  local s="$1" code="$2" message="$3"
  shift 3
  t_start "$s" 80 25 "$WORK" -- "$@" T.LBL
  t_wait_exit "$s" 5000 || { t_show "$s"; return 1; }
  t_equal "$code" "$(t_exit_code "$s")" || return 1
  t_equal "$message" "$(t_capture "$s" | grep -v '^$' | head -n 1)" || { t_show "$s"; return 1; }
  t_modes_restored "$s"
}

t_check "--label 1 is the first screen" same_as_stepping l1 1 --label 1
t_check "--label 3 is three steps in (height and skip changed)" same_as_stepping l3 3 --label 3
t_check "--label 5 is five steps in (every attribute changed)" same_as_stepping l5 5 --label 5
t_check "--label 6 is the last label" same_as_stepping l6 6 --label 6
t_check "--find bob finds label 2 whatever the case" same_as_stepping f2 2 --find bob
t_check "--find 'LOW rd' finds label 3" same_as_stepping f3 3 --find 'LOW rd'
t_check "--find=fay finds the last label" same_as_stepping f6 6 --find=fay
t_check "--label 7 of six labels ends with 6 before the screen" \
  refused r1 6 "stikr: T.LBL has 6 labels; there is no label 7" --label 7
t_check "--find of a text no label has ends with 7" \
  refused r2 7 'stikr: no label of T.LBL contains "nobody"' --find nobody
t_check "--find does not look at the comments" \
  refused r3 7 'stikr: no label of T.LBL contains "second label"' --find 'second label'
t_done
