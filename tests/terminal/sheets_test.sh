#!/usr/bin/env bash
# A port that prints on label sheets, from the screen: P and M first ask for the first free
# position on the status row, with the one after the port's last run filled in (kept in
# $XDG_STATE_HOME/stikr/); Enter takes it, a number typed replaces it, Esc gives the run up.
# Each run is one PDF, its labels at the positions asked (read back with pdftotext -bbox).
# The same run on a CUPS queue of the test's own scheduler arrives as a PDF job with the
# label's text in it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/steps.sh"
source "$(dirname "$0")/cups_lib.sh"
t_require
trap 'cups_stop; t_cleanup' EXIT

WORK="$T_DIR/work"
STATE="$T_DIR/state"
mkdir -p "$WORK" "$STATE/stikr"
printf 'Ann Lee\r\n\r\n' >"$WORK/ONE.LBL"
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'
QUESTION='First free label on the sheet (1-21): '
PDF="$T_DIR/sheet.pdf"

# The points of position N's text corner on an A4 sheet of 3 x 7 (63.5 x 38.1 mm labels,
# top 15.15 mm, left 7.25 mm, pitch 66.04 x 38.1 mm), 2 mm inside the label's corner.
corner() {
  awk -v n="$1" 'BEGIN { i = n - 1; mm = 72 / 25.4;
    printf "%.1f %.1f\n", (7.25 + (i % 3) * 66.04 + 2) * mm, (15.15 + int(i / 3) * 38.1 + 2) * mm }'
}
# The words "Ann" of the PDF: x y of each, in the order of the positions.
placed() {
  pdftotext -bbox "$1" - | awk -F'"' '/>Ann</ { printf "%.1f %.1f\n", $2, $4 }' | sort -k2n -k1n
}
# The PDF holds a label at each position given and no other, within half a point across
# and a point down (the glyphs reach a little above the line).
at_positions() {
  local expected="" n
  for n in "${@:2}"; do expected+="$(corner "$n")"$'\n'; done
  paste <(printf '%s' "$expected") <(placed "$1") | awk -v want=$(($# - 1)) '
    NF != 4 { bad = 1 } { rows++; dx = $1 - $3; dy = $2 - $4
      if (dx < -0.5 || dx > 0.5 || dy < -1 || dy > 1) bad = 1 }
    END { exit (bad || rows != want) }' && return 0
  echo "  expected at positions ${*:2}:"; printf '%s' "$expected"; echo "  found:"; placed "$1"
  return 1
}
remembered() { t_equal "$1" "$(cat "$STATE/stikr/lpt1-position" 2>/dev/null)"; }

# P P: the question with the remembered 5; Enter prints there, and 6 is remembered.
remembered_position() {
  local name="$1"
  bar_shown "$name" && press_until "$name" "Print single" p && press_until "$name" "${QUESTION}5" p &&
    t_send "$name" Enter && bar_shown "$name" && at_positions "$PDF" 5 && remembered 6
}
# P M 3: the question with 6; 1 0 typed replaces it; three labels from 10, 13 remembered.
typed_position() {
  local name="$1"
  print_copies "$name" 3 && t_wait_text "$name" "${QUESTION}6" 3000 && t_type "$name" 10 &&
    t_wait_text "$name" "${QUESTION}10" 3000 && t_send "$name" Enter && bar_shown "$name" &&
    at_positions "$PDF" 10 11 12 && remembered 13
}
# P P Esc: no run; the PDF and the position stay as they were.
given_up() {
  local name="$1" before
  before="$(md5sum <"$PDF")"
  press_until "$name" "Print single" p && press_until "$name" "${QUESTION}13" p &&
    press_until "$name" "$BAR" Escape && sleep 0.5 && t_equal "$before" "$(md5sum <"$PDF")" && remembered 13
}

printf '5\n' >"$STATE/stikr/lpt1-position"
t_start file 80 25 "$WORK" "STIKR_LPT1=sheet:a4-3x7:$PDF" "XDG_STATE_HOME=$STATE" \
  "XDG_CONFIG_HOME=$T_DIR/no-config" -- ONE.LBL
t_check "P on a sheet port: the remembered position, Enter" remembered_position file
t_check "M 3 on a sheet port: a position typed" typed_position file
t_check "P on a sheet port: Esc gives the run up" given_up file
t_check "the program ends as usual" quit file

# The queue's printer got one job, a PDF document (not raw) whose text is the label's.
cups_job() {
  local name="$1" i
  bar_shown "$name" && press_until "$name" "Print single" p && press_until "$name" "${QUESTION}1" p &&
    t_send "$name" Enter && bar_shown "$name" || return 1
  for i in $(seq 1 150); do
    [ "$(cups_jobs Sheets ONE.LBL)" = 1 ] && break
    sleep 0.04
  done
  t_equal 1 "$(cups_jobs Sheets ONE.LBL)" && t_equal application/pdf "$(cups_types Sheets)" &&
    t_equal "%PDF-" "$(head -c 5 "$CUPS_DIR/out/Sheets/received")" &&
    t_equal "Ann Lee" "$(pdftotext "$CUPS_DIR/out/Sheets/received" - | grep Ann)" &&
    at_positions "$CUPS_DIR/out/Sheets/received" 1 && quit "$name"
}
cups_start || exit 1
cups_queue Sheets || { echo "lpadmin failed"; exit 1; }
t_start cups 80 25 "$WORK" "CUPS_SERVER=$CUPS_SERVER" "STIKR_LPT1=sheet:L7160:cups:Sheets" \
  "XDG_STATE_HOME=$T_DIR/state-cups" "XDG_CONFIG_HOME=$T_DIR/no-config" -- ONE.LBL
t_check "a sheet port on a CUPS queue: one PDF job with the label" cups_job cups

# --print on a queue that takes no job: the run-time report and then CUPS's reason, for a
# sheet port as for a raw one.
refused_job() {
  local target="$1" name="$2" code
  (cd "$WORK" && env CUPS_SERVER="$CUPS_SERVER" STIKR_LPT1="$target" XDG_STATE_HOME="$T_DIR/state-refused" \
    XDG_CONFIG_HOME="$T_DIR/no-config" "$T_BINARY" --print ONE.LBL >"$T_DIR/refused.out" 2>&1)
  code=$?
  t_equal 160 "$code" && grep -q "Runtime error 160: Device write fault" "$T_DIR/refused.out" &&
    grep -q "^stikr: $name: the job could not be created: " "$T_DIR/refused.out" ||
    { cat "$T_DIR/refused.out"; return 1; }
}
cups_queue Forbidden && lpadmin -p Forbidden -u "deny:$(id -un)" || { echo "lpadmin failed"; exit 1; }
t_check "--print on a sheet port whose queue refuses the job: 160 and the reason" \
  refused_job sheet:a4-3x7:cups:Forbidden cups:Forbidden
t_check "--print on a raw queue that refuses the job: 160 and the reason" refused_job cups:Forbidden cups:Forbidden
t_done
