#!/usr/bin/env bash
# The file picker and the file selection on a real terminal (tmux panes of 80 x 25): the N
# key with Enter alone, a directory name and a wildcard; Esc in the list; Enter on a
# directory and on a file; start-up with a wildcard argument and without a default file.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK/LBL/SUB" "$T_DIR/empty/DOCS"
printf 'Ann Smith\n1 Main St\n' >"$WORK/STIKR.LBL"
printf 'Bob Brown\n2 Side St\n' >"$WORK/LBL/BOB.LBL"
printf 'Carl Jones\n' >"$WORK/LBL/SUB/CARL.LBL"
printf 'notes\n' >"$WORK/LBL/NOTES.TXT"
printf 'Dora Long\n' >"$WORK/LBL/dora long name.lbl"
printf 'Eve\n' >"$T_DIR/empty/DOCS/EVE.LBL"

PROMPT='↑↓ ←→ PgUp PgDn Home End-select  ◄─┘-accept  Esc-exit'

# The names in the list window, column by column: the cells of 14 characters between the
# frame's side lines (the frame starts in column 12).
listed() {
  t_capture "$1" | sed -n '5,23p' | perl -CS -Mutf8 -e '
    my @cols = ([], [], []);
    while (my $line = <STDIN>) {
      chomp $line;
      next unless length($line) > 12 && substr($line, 11, 1) eq "║";
      for my $c (0 .. 2) {
        my $cell = substr($line, 12 + 14 * $c, 14);
        $cell =~ s/^\s+|\s+$//g;
        push @{$cols[$c]}, $cell if length $cell && $cell !~ /║/;
      }
    }
    print join(" ", map { @$_ } @cols), "\n";'
}
row() { t_row "$1" "$2" | sed 's/ *$//'; }
# The terminal's cursor: "column,row" (0-based) and whether it shows.
cursor() { t_tmux display-message -p -t "$1" '#{cursor_x},#{cursor_y} #{cursor_flag}'; }
# Esc, the quit question, y: the program ends.
quit() {
  t_send "$1" Escape
  t_wait_text "$1" " Quit? " 3000 || { t_show "$1"; return 1; }
  t_send "$1" y
  t_wait_exit "$1" 3000 || { t_show "$1"; return 1; }
}

# ---- N in the key loop.
t_start n 80 25 "$WORK" -- STIKR.LBL
t_wait_text n "Ann Smith" 5000 || t_show n

n_enter_alone() {
  t_send n n
  t_wait_text n "New filespec:" 3000 || { t_show n; return 1; }
  sleep 0.1
  t_equal "14,8 1" "$(cursor n)" || return 1  # after "New filespec: " in row 9
  t_send n Enter
  t_wait_text n " *.* " 3000 || { t_show n; return 1; }
  sleep 0.1
  t_equal "..\\ LBL\\ STIKR.LBL" "$(listed n)" &&
    t_equal "           $PROMPT" "$(row n 25)" &&
    t_equal "0" "$(cursor n | cut -d' ' -f2)"  # hidden while the list runs
}
esc_in_the_list() {
  t_send n Escape
  t_wait_text n "Ann Smith" 3000 || { t_show n; return 1; }
  row n 4 | grep -qE '^File: C:\\.*\\WORK\\STIKR\.LBL$' || { row n 4; return 1; }
}
# N, then SPEC typed and Enter; waits for the list whose title is TITLE.
open_list() {
  t_send n n
  t_wait_text n "New filespec:" 3000 || { t_show n; return 1; }
  t_type n "$1"
  t_send n Enter
  t_wait_text n "$2" 3000 || { t_show n; return 1; }
}
n_directory_name() {
  open_list "lbl" " LBL\\*.* " || return 1
  local names
  names="$(listed n)"
  echo "  listed: $names"
  [[ "$names" == "..\\ BOB.LBL DORALO~1.LBL NOTES.TXT SUB\\" ]] ||
    [[ "$names" =~ ^\.\.\\\ BOB\.LBL\ DORA[A-Z]*~[0-9]\.LBL\ NOTES\.TXT\ SUB\\$ ]]
}
enter_on_a_directory() {
  t_send n Right Right Enter   # SUB\ heads the last column
  t_wait_text n " LBL\\SUB\\*.* " 3000 || { t_show n; return 1; }
  t_equal "..\\ CARL.LBL" "$(listed n)"
}
enter_on_a_file() {
  t_send n Down Enter
  t_wait_text n "Carl Jones" 3000 || { t_show n; return 1; }
  row n 4 | grep -qE '^File: C:\\.*\\LBL\\SUB\\CARL\.LBL$' || { row n 4; return 1; }
}
n_wildcard() {
  open_list "lbl\\*.lbl" " LBL\\*.LBL " || return 1
  local names
  names="$(listed n)"
  echo "  listed: $names"
  [[ "$names" =~ ^\.\.\\\ BOB\.LBL\ DORA[A-Z]*~[0-9]\.LBL\ SUB\\$ ]]
}
long_name_opens_under_its_alias() {
  t_send n Right Enter
  t_wait_text n "Dora Long" 3000 || { t_show n; return 1; }
  row n 4 | grep -qE '^File: C:\\.*\\LBL\\DORA[A-Z]*~[0-9]\.LBL$' || { row n 4; return 1; }
}
t_check "N, Enter alone: the list of the current directory, the key prompt, the cursor" n_enter_alone
t_check "Esc in the list: the view of the label in use returns" esc_in_the_list
t_check "N, a directory name: the list of that directory" n_directory_name
t_check "Enter on a directory lists it" enter_on_a_directory
t_check "Enter on a file opens it and shows its first label" enter_on_a_file
t_check "N, a wildcard: the matching files and the subdirectories" n_wildcard
t_check "a file with a long host name opens under its alias" long_name_opens_under_its_alias
quit n

# ---- Start-up.
wildcard_argument() {
  t_start wild 80 25 "$WORK/LBL" -- '*.lbl'
  t_wait_text wild " *.LBL " 5000 || { t_show wild; return 1; }
  t_send wild Down Enter   # "..\", then BOB.LBL
  t_wait_text wild "Bob Brown" 3000 || { t_show wild; return 1; }
  row wild 4 | grep -qE '^File: C:\\.*\\LBL\\BOB\.LBL$' || { row wild 4; return 1; }
  quit wild && t_equal 0 "$(t_exit_code wild)"
}
no_default_file() {
  t_start none 80 25 "$T_DIR/empty" PATH=/usr/bin:/bin --
  t_wait_text none " *.* " 5000 || { t_show none; return 1; }
  t_equal "..\\ DOCS\\" "$(listed none)" || return 1
  t_send none Escape
  t_wait_exit none 3000 || { t_show none; return 1; }
  t_equal 27 "$(t_exit_code none)" && t_equal "No file selected" "$(row none 7)"
}
no_default_file_then_a_choice() {
  t_start pick 80 25 "$T_DIR/empty" PATH=/usr/bin:/bin --
  t_wait_text pick " *.* " 5000 || { t_show pick; return 1; }
  t_send pick Right Enter
  t_wait_text pick " DOCS\\*.* " 3000 || { t_show pick; return 1; }
  t_send pick Right Enter
  t_wait_text pick "Eve" 3000 || { t_show pick; return 1; }
  row pick 4 | grep -qE '^File: C:\\.*\\EMPTY\\DOCS\\EVE\.LBL$' || { row pick 4; return 1; }
  quit pick && t_equal 0 "$(t_exit_code pick)"
}
t_check "start-up with a wildcard argument lists it; Enter opens the file" wildcard_argument
t_check "start-up without a default file: the picker over *.*, Esc ends with code 27" no_default_file
t_check "start-up without a default file: a choice through a directory opens the file" no_default_file_then_a_choice

t_done
