#!/usr/bin/env bash
# A whole working session on a real terminal (a tmux pane of 80 x 25): start on a label
# file, step to the end, the end-of-file notice and the reload, the ruler, the margin entry
# with both refusals, printing one and several copies to a file target (the bytes compared),
# the help, and quitting.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/steps.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf '@M3\r\n@AB\r\n.first\r\nAnn Example\r\n1 Road\r\n-\r\nTown\r\n\r\nBob\r\n' >"$WORK/TEST.LBL"
PRN="$WORK/lpt1.prn"

BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'
S=s1

row() { t_row "$S" "$1" | sed 's/ *$//'; }

# One copy of the first label with margin byte $1 (octal escape).
copy_bytes() {
  local m="$1"
  printf "\033@\033l$m\033P\033EAnn Example\r\n\033@\033l$m\033P1 Road\r\n\n\r\033@\033l$m\033PTown\r\n\n\r\n\r"
}

# Waits until the file holds as many bytes as the expected file.
wait_size() {
  local file="$1" size="$2" i
  for i in $(seq 1 200); do
    [ -f "$file" ] && [ "$(stat -c %s "$file")" -ge "$size" ] && return 0
    sleep 0.02
  done
  return 1
}

first_label() {
  t_wait_text "$S" "Esc-exit" 5000 || { t_show "$S"; return 1; }
  t_equal "Lbl# 1    Margin 3    Lines/Skip 5/1    Attr BDDD" "$(row 5)" &&
    t_equal ".first" "$(row 6)" && t_equal "Ann Example" "$(row 8)" && t_equal "" "$(row 10)" &&
    t_equal "$BAR" "$(row 25)" && row 4 | grep -q '^File: C:\\.*\\TEST\.LBL$'
}
step_to_end() {
  press_until "$S" "Lbl# 2" Space && t_equal "Bob" "$(row 8)" &&
    press_until "$S" "END OF LABEL FILE" Space &&
    t_equal "Esc to exit  Any other key to start again at top" "$(row 25)" &&
    t_equal "" "$(row 8)"
}
reload_after_notice() {
  press_until "$S" "Lbl# 1" x && t_equal "Ann Example" "$(row 8)" && t_equal "$BAR" "$(row 25)"
}
ruler_on_and_off() {
  press_until "$S" "┌---·----1----·----2" r && t_equal "$BAR" "$(row 25)" &&
    press_until "$S" "┌────" R && ! t_capture "$S" | grep -q -- '---·---'
}
margin_entry() {
  press_until "$S" "New left Margin (0..255):" m &&
    t_type "$S" "300" && press_until "$S" "300 - OUT OF RANGE - any key to continue..." Enter &&
    press_until "$S" "New left Margin (0..255):" F5 &&
    t_type "$S" "abc" && press_until "$S" "abc - ILLEGAL ENTRY - any key to continue..." Enter &&
    press_until "$S" "New left Margin (0..255):" Space &&
    t_type "$S" "12" && press_until "$S" "Margin 12 " Enter &&
    t_equal "Lbl# 1    Margin 12    Lines/Skip 5/1    Attr BDDD" "$(row 5)" && t_equal "$BAR" "$(row 25)"
}
print_one_then_three() {
  local expected="$T_DIR/expected.prn"
  press_until "$S" "Print single" p && press_until "$S" "Esc-exit" p
  copy_bytes '\014' >"$expected"
  wait_size "$PRN" "$(stat -c %s "$expected")" && cmp "$expected" "$PRN" || return 1
  press_until "$S" "Multiple quantity (0..999):" p m && t_type "$S" "3" && t_send "$S" Enter
  for i in 1 2 3; do copy_bytes '\014'; done >>"$expected"
  wait_size "$PRN" "$(stat -c %s "$expected")" && t_wait_text "$S" "$BAR" 3000 && cmp "$expected" "$PRN"
}
help_pages() {
  press_until "$S" "Menu selections" F1 && t_equal "" "$(row 6)" &&
    press_until "$S" "Datafile Special Commands" F1 &&
    press_until "$S" "$BAR" Escape && t_equal ".first" "$(row 6)" && t_equal "Ann Example" "$(row 8)"
}
last_screen() {
  t_capture "$S" | grep -qF '═ Stikr ═' && row 4 | grep -q '^File: ' && t_equal "" "$(row 8)"
}

t_start "$S" 80 25 "$WORK" "STIKR_LPT1=$PRN" -- TEST.LBL
t_check "the first label with its header, comment and command bar" first_label
t_check "Space steps to the last label and then to the end-of-file notice" step_to_end
t_check "any other key at the notice starts again at label 1" reload_after_notice
t_check "R shows the ruler on the borders and R again takes it away" ruler_on_and_off
t_check "the margin entry refuses 300 and abc, then takes 12" margin_entry
t_check "P prints one copy and M 3 three more, byte for byte" print_one_then_three
t_check "F1 pages the help and Esc brings the whole view back" help_pages
t_check "Esc and y end the program with exit code 0" quit "$S"
t_check "the title box and the file row stay on the terminal" last_screen
t_check "the terminal modes are restored" t_modes_restored "$S"
t_done
