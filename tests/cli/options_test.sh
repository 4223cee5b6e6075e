#!/usr/bin/env bash
# The first argument on a real terminal: "--" ends the options, so a label file whose name
# begins with two dashes can still be shown; any other "--word" is an unknown option that
# leaves the terminal as it was; after "--" even "--help" is a file name; the arguments after
# the file are passed over; standard input (-) is refused, the terminal as it was.
source "$(dirname "$0")/../terminal/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann Dash\r\n1 Road\r\n' >"$WORK/--x.lbl"
printf 'Ann Dash\r\n1 Road\r\n' >"$WORK/-h"

# shows NAME FILE: the label view of FILE (the end of row 4), then quit with 0.
shows() {
  local s="$1" file="$2" row
  t_wait_text "$s" "Esc-exit" 5000 || { t_show "$s"; return 1; }
  row="$(t_row "$s" 4 | sed 's/ *$//')"
  [[ "$row" == "File: C:"*"\\$file" ]] || { t_show "$s"; return 1; }
  t_equal "Ann Dash" "$(t_row "$s" 8 | sed 's/ *$//')" || return 1
  t_send "$s" Escape
  t_wait_text "$s" "Quit?" 3000 || { t_show "$s"; return 1; }
  t_send "$s" y
  t_wait_exit "$s" 3000 && t_equal 0 "$(t_exit_code "$s")" && t_modes_restored "$s"
}

# ends NAME CODE TEXT: the program ends by itself with CODE and TEXT on the pane.
ends() {
  local s="$1" code="$2" text="$3"
  t_wait_exit "$s" 5000 || { t_show "$s"; return 1; }
  t_equal "$code" "$(t_exit_code "$s")" || return 1
  t_capture "$s" | grep -qF -- "$text" || { t_show "$s"; return 1; }
  t_modes_restored "$s"
}

# arguments | what happens | exit code (for an end) | the file shown, or the text left
CASES=(
  "-- --x.lbl|shows||--X.LBL"
  "./--x.lbl|shows||--X.LBL"
  "./--x.lbl other.lbl|shows||--X.LBL"
  "-- -h|shows||-H"
  "./-h|shows||-H"
  "--x.lbl|ends|1|stikr: unknown option --x.lbl (see 'stikr --help')"
  "-- --help|ends|2|--HELP not found in current drive/directory/path"
  "-|ends|1|stikr: the screen reads its keys from the terminal"
)

i=0
for entry in "${CASES[@]}"; do
  i=$((i + 1))
  IFS='|' read -r args kind code text <<<"$entry"
  read -r -a argv <<<"$args"
  t_start "o$i" 80 25 "$WORK" -- "${argv[@]}"
  if [ "$kind" = shows ]; then
    t_check "stikr $args shows the file $text" shows "o$i" "$text"
  else
    t_check "stikr $args ends with $code and '$text'" ends "o$i" "$code" "$text"
  fi
done
t_done
