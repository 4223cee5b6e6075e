#!/usr/bin/env bash
# Names and paths on a real terminal: long host names and control characters in names, a
# UTF-8 name given, paths that are too long, and a current directory deleted before start.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'
LABEL=$'Ann\r\n1 Road\r\n'

row() { t_row "$1" "$2" | sed 's/ *$//'; }
# The file row of the view, once the view is there.
file_row() {
  t_wait_text "$1" "$BAR" 5000 || { t_show "$1"; return 1; }
  row "$1" 4
}
quit() { t_send "$1" Escape && t_wait_text "$1" ' Quit? ' 3000 && t_send "$1" y && t_wait_exit "$1" 3000; }
# shows NAME ENDING: the view's file row is a full DOS path that ends with ENDING.
shows() {
  local name="$1" ending="$2" shown
  shown="$(file_row "$name")" || return 1
  case "$shown" in
    'File: C:\'*"$ending") ;;
    *) echo "  file row: [$shown], expected it to end with [$ending]"; t_show "$name"; return 1 ;;
  esac
  t_equal 'Ann' "$(row "$name" 8)" && quit "$name"
}

# ---- Long host names: the path is built from the aliases the picker shows.
printf '%s' "$LABEL" >"$WORK/customer-addresses.lbl"
DEEP="quarterly-mailings-of-the-year/northern-region-customers"
mkdir -p "$WORK/$DEEP"
printf '%s' "$LABEL" >"$WORK/$DEEP/customer-addresses.lbl"
LONG="$(printf 'n%.0s' $(seq 1 247)).lbl"
printf '%s' "$LABEL" >"$WORK/$LONG"

t_start alias 80 25 "$WORK" -- customer-addresses.lbl
t_check "a long name is shown as its alias" shows alias '\CUSTOM~1.LBL'
t_start deep 80 25 "$WORK" -- "$DEEP/customer-addresses.lbl"
t_check "a long-name path over 79 characters opens under its alias path" \
  shows deep '\QUARTE~1\NORTHE~1\CUSTOM~1.LBL'
t_start long 80 25 "$WORK" -- "$LONG"
t_check "a name of 251 bytes given opens under its alias" shows long '\NNNNNN~1.LBL'

# ---- An alias keeps its file while names come and go beside it: a name added that sorts
# first takes the next alias, and Home opens the file that was open.
SIBLINGS="$WORK/siblings"
mkdir -p "$SIBLINGS"
printf 'Ann\r\n1 Road\r\n\r\nBob\r\n2 Road\r\n' >"$SIBLINGS/customer-addresses.lbl"
home_after_a_sibling() {
  local before
  before="$(file_row siblings)" || return 1
  t_send siblings Space
  t_wait_text siblings 'Lbl# 2' 3000 || { t_show siblings; return 1; }
  printf 'Zed\r\n' >"$SIBLINGS/Customer-aaa.lbl"
  t_send siblings h
  t_wait_text siblings 'Lbl# 1' 3000 || { t_show siblings; return 1; }
  t_equal "$before" "$(row siblings 4)" && t_equal 'Ann' "$(row siblings 8)" && quit siblings
}
t_start siblings 80 25 "$SIBLINGS" -- customer-addresses.lbl
t_check "Home opens the same file after a name that sorts first is added beside it" \
  home_after_a_sibling

# ---- Control characters in names never move the cursor on the file row.
printf '%s' "$LABEL" >"$WORK/"$'cr\rZZ.lbl'
printf '%s' "$LABEL" >"$WORK/"$'nl\nx.lbl'
t_start cr 80 25 "$WORK" -- $'cr\rZZ.lbl'
t_check "a name with a CR keeps the file row whole" shows cr '\CRZZ~1.LBL'
t_start nl 80 25 "$WORK" -- $'nl\nx.lbl'
t_check "a name with a line feed keeps the file row whole" shows nl '\NLX~1.LBL'

# ---- A name given that names nothing is reported in code page 437 glyphs, in the code page's
# capitals (ü is Ü).
not_found() {
  local name="$1" ending="$2"
  t_wait_exit "$name" 5000 || { t_show "$name"; return 1; }
  t_equal "EXIT=2" "$(cat "$T_DIR/$name.exit")" || return 1
  local report
  report="$(row "$name" 7)$(row "$name" 8)"
  case "$report" in
    'C:\'*"$ending") ;;
    *) echo "  report: [$report]"; t_show "$name"; return 1 ;;
  esac
}
t_start utf8 80 25 "$WORK" -- 'Müller €.lbl'
t_check "a UTF-8 name given shows its characters as their glyphs" \
  not_found utf8 '\MÜLLER EUR.LBL not found in current drive/directory/path'
t_start ctrl 80 25 "$WORK" -- $'no\rsuch\afile.lbl'
t_check "control characters of a name given show as their glyphs in the report" \
  not_found ctrl '\NO♪SUCH•FILE.LBL not found in current drive/directory/path'

# ---- A working directory whose DOS path is longer than 79 characters even with aliases.
DEEPCWD="$WORK/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH"
mkdir -p "$DEEPCWD"
printf '%s' "$LABEL" >"$DEEPCWD/STIKR.LBL"
too_long() {
  local name="$1"
  t_wait_exit "$name" 5000 || { t_show "$name"; return 1; }
  t_equal "EXIT=2" "$(cat "$T_DIR/$name.exit")" || return 1
  local report
  report="$(row "$name" 7)$(row "$name" 8)"
  case "$report" in
    'C:\'*'\ABCDEFGH\STIKR.LBL - path too long (more than 79 characters)') ;;
    *) echo "  report: [$report]"; t_show "$name"; return 1 ;;
  esac
  ! t_capture "$name" | grep -q 'not found'
}
t_start toolong 80 25 "$DEEPCWD" --
t_check "the default file in a too deep directory is reported as a path too long" too_long toolong

# ---- The current directory deleted before the program starts.
gone() {
  local name="$1"
  mkdir -p "$T_DIR/gone"
  t_start_watched "$name" 80 25 "$T_DIR/gone" -- '*.*'
  sleep 0.2
  rmdir "$T_DIR/gone"
  t_go "$name"
  t_wait_exit "$name" 5000 || { t_show "$name"; return 1; }
  t_equal "EXIT=1" "$(cat "$T_DIR/$name.exit")" || return 1
  t_capture "$name" | grep -qF 'stikr: the current directory no longer exists; change to an existing directory' ||
    { t_show "$name"; return 1; }
}
t_check "a deleted current directory is reported, not replaced by the root" gone gone

t_done
