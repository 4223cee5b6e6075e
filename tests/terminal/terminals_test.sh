#!/usr/bin/env bash
# The program in every kind of terminal a user has: the same tour of the label view, the help
# pages, the print menu with the count and printer questions, the margin entry, the file
# picker and the quit question, run for each terminal type below, with the keys sent as tmux
# sends them and once more as the bytes the terminal type's own description gives for them.
# Every screen of the tour must show the same text and the same highlights in every terminal;
# without UTF-8 the boxes come from the terminal's line-drawing set and nothing else above
# ASCII is sent. Resizing redraws, and a terminal too small shows a notice until the screen
# comes back exactly as it was.
source "$(dirname "$0")/lib.sh"
t_require
T_BG_MAX="${STIKR_TERMINAL_JOBS:-8}"  # tours run at once

WORK="$T_DIR/work"
SNAP="$T_DIR/snap"
mkdir -p "$WORK/SUB" "$SNAP"
# A label with code page 437 letters (u umlaut 81h, e acute 82h, pound 9Ch), then a second.
printf '.first label\r\nAnn M\201ller\r\n12 Caf\202 Road\r\n-\r\nPrice \2345\r\n\r\nBob Brown\r\n' >"$WORK/TEST.LBL"
for f in BOB CARL DORA EVE; do printf '%s Label\r\n' "$f" >"$WORK/$f.LBL"; done

BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'
BAR_LIT='F1| ↓| P| M| H| N| R|Esc'
MENU=' Print single   Multiple   Other printer Esc-exit'
PICKER_KEYS='           ↑↓ ←→ PgUp PgDn Home End-select  ◄─┘-accept  Esc-exit'
TOO_SMALL='needs a terminal of at least 80 x 25'
EDGE="$(printf '─%.0s' $(seq 77))"

# name | TERM | how keys are sent | what else the environment holds ("-" for nothing)
CASES=(
  "xterm xterm-256color tmux,terminfo -"
  "tmux tmux-256color tmux,terminfo -"
  "screen256 screen-256color tmux,terminfo -"
  "screen screen tmux,terminfo -"
  "linux linux tmux,terminfo -"
  "vt100 vt100 tmux,terminfo -"
  "nocolor xterm-256color tmux NO_COLOR=1"
  "emptynocolor xterm-256color tmux NO_COLOR="
)
# Terminal types run in a locale without UTF-8 (name | TERM).
NARROW_CASES=("xterm xterm-256color" "tmux tmux-256color" "screen screen" "linux linux" "vt100 vt100")
# The run whose screens the others must match: the first one started.
REFERENCE=""

# ---- Keys.
declare -A CAP=([F1]=kf1 [Down]=kcud1 [Up]=kcuu1 [Left]=kcub1 [Right]=kcuf1 [PgDn]=knp
  [PgUp]=kpp [Home]=khome [End]=kend [BSpace]=kbs)
# press KEY...: in the mode "tmux" the keys as tmux sends them; in the mode "terminfo" the
# bytes of the terminal type's description (tmux's own where it has none for that key).
press() {
  local k
  for k in "$@"; do
    if [ "$MODE" = terminfo ]; then
      case "$k" in
        Enter) t_send_bytes "$S" $'\r'; continue ;;
        Escape) t_send_bytes "$S" $'\e'; continue ;;
        Space) t_send_bytes "$S" ' '; continue ;;
        C-p) t_send_bytes "$S" $'\x10'; continue ;;
        M-p) t_send_bytes "$S" $'\ep'; continue ;;
        ?) t_send_bytes "$S" "$k"; continue ;;
      esac
      [ -n "${CAP[$k]:-}" ] && t_send_cap "$S" "$TERMTYPE" "${CAP[$k]}" && continue
      if [ -z "${NOTED[$k]:-}" ]; then
        echo "  ($TERMTYPE has no ${CAP[$k]:-$k}: tmux's $k is sent instead)"
        NOTED[$k]=1
      fi
    fi
    t_send "$S" "$k"
  done
}

# ---- Reading the screen.
# Folds what may differ between a UTF-8 terminal and one without: double lines are single in
# the line-drawing set; other glyphs have their ASCII stand-ins.
fold_glyphs() {
  perl -CS -Mutf8 -pe 'tr/═║╔╗╚╝╠╣╦╩╬/─│┌┐└┘├┤┬┴┼/; tr/↑↓←→◄►üé·/^v<><>ue./; s/£/L/g'
}
# What is expected and what is seen, folded in a terminal without UTF-8.
want() { if [ "$FOLD" = yes ]; then printf '%s\n' "$1" | fold_glyphs; else printf '%s\n' "$1"; fi; }
screen_text() { if [ "$FOLD" = yes ]; then t_screen "$S" text | fold_glyphs; else t_screen "$S" text; fi; }
screen_lit() { if [ "$FOLD" = yes ]; then t_screen "$S" lit | fold_glyphs; else t_screen "$S" lit; fi; }
shows() {  # shows TEXT [TIMEOUT_MS]: the pane (line-drawing cells decoded) shows TEXT
  local deadline text
  deadline=$(t_deadline "${2:-5000}")
  text="$(want "$1" | sed 's/ *$//')"  # the pane is read without the blanks at line ends
  until screen_text | grep -qF -- "$text"; do
    if [ "$(t_now_ms)" -ge "$deadline" ]; then
      echo "  not shown: [$1]"
      t_show "$S"
      return 1
    fi
    sleep 0.05
  done
}
row() { screen_text | sed -n "${1}p"; }
lit() { screen_lit | sed -n "${1}p"; }
cursor() { t_tmux display-message -p -t "$S" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }
# The highlighted bar of the picker's list.
bar() { screen_lit | sed -n '5,22p' | grep -v '^$' | sed 's/^ *//; s/ *$//'; }
# snap LABEL: keeps the screen for the comparison between the terminals.
snap() {
  t_screen "$S" text >"$SNAP/$S.$1.text"
  t_screen "$S" lit >"$SNAP/$S.$1.lit"
  cursor >"$SNAP/$S.$1.cursor"
}
# press_for TEXT KEY...: sends the keys and waits for TEXT.
press_for() { local text="$1"; shift; press "$@"; shows "$text"; }
# unchanged_by KEY...: keys that must do nothing leave the whole screen as it is.
unchanged_by() {
  local before after
  before="$(t_screen "$S" state)"
  press "$@"
  sleep 0.3
  after="$(t_screen "$S" state)"
  [ "$before" = "$after" ] || { echo "  the screen changed"; diff <(echo "$before") <(echo "$after") | head -5; return 1; }
}
# state_becomes STATE [TIMEOUT_MS]: the whole screen (text, attributes, cursor) comes back.
state_becomes() {
  local deadline now
  deadline=$(t_deadline "${2:-3000}")
  while :; do
    now="$(t_screen "$S" state)"
    [ "$now" = "$1" ] && return 0
    if [ "$(t_now_ms)" -ge "$deadline" ]; then
      diff <(echo "$1") <(echo "$now") | head -8 | sed 's/^/  /'
      return 1
    fi
    sleep 0.05
  done
}

# The screen's state once the program has finished drawing it: the same twice, 0.1 s apart
# (a page is found by its heading before its last row and the cursor are written).
settled_state() {
  local deadline last now
  deadline=$(t_deadline 3000)
  last="$(t_screen "$S" state)"
  while :; do
    sleep 0.1
    now="$(t_screen "$S" state)"
    if [ "$now" = "$last" ] || [ "$(t_now_ms)" -ge "$deadline" ]; then
      echo "$now"
      return
    fi
    last="$now"
  done
}

# ---- The tour, the same in every terminal.
view_looks_right() {
  shows "$BAR" 8000 || return 1
  snap view
  t_equal "Lbl# 1    Margin 0    Lines/Skip 5/1    Attr DDDD" "$(row 5)" &&
    t_equal ".first label" "$(row 6)" &&
    t_equal "┌${EDGE}┐" "$(row 7)" && t_equal "$ANN" "$(row 8)" &&
    t_equal "$CAFE" "$(row 9)" && t_equal "" "$(row 10)" && t_equal "$(want "Price £5")" "$(row 11)" &&
    t_equal "└${EDGE}┘" "$(row 12)" && t_equal "$BAR" "$(row 25)" &&
    t_equal "Lbl#|Margin|Lines/Skip|Attr" "$(lit 5)" && t_equal "$BAR_LIT" "$(lit 25)" &&
    row 4 | grep -qE '^File: C:\\.*\\WORK\\TEST\.LBL$' &&
    [[ "$(row 1)" == "$(want '╔═ Stikr ═')"*"$(want '═╗')" ]] &&
    [[ "$(row 2)" == "$(want '║')"*"$(want '║')" ]] &&
    [[ "$(row 3)" == "$(want '╚═ Hint ═')"*"$(want '═╝')" ]] || { t_show "$S"; return 1; }
  # Without UTF-8 the pound sign comes from the line-drawing set where the terminal has it.
  if [ "$FOLD" = yes ]; then
    t_equal "$POUND" "$(t_screen "$S" text | sed -n 11p)" || return 1
  fi
  # In colour the blanks are black like the PC's, not the terminal's own background.
  if [ "$COLOURS" = yes ] && t_screen "$S" state | grep -q '/-1\*'; then
    echo "  cells in the terminal's default background"
    return 1
  fi
}
help_page() {  # help_page N TITLE FOOTER_LIT
  shows " $2 " || return 1
  snap "help$1"
  lit 7 | grep -qF " $2 " && t_equal "$(want "$3")" "$(lit 25)" && t_equal "" "$(row 6)"
}
help_pages() {
  press F1 && help_page 1 "Menu selections" "F1| ↓ |Esc" &&
    press PgDn && help_page 2 "Datafile Special Commands" "F1| ↓ |Esc| ↑ " &&
    press Down && help_page 3 "Printer Attribute characters" "F1| ↓ |Esc| ↑ " &&
    press Space && help_page 4 "Embedded commands" "F1| ↑ |Esc" &&
    unchanged_by PgDn && press PgUp && help_page 3 "Printer Attribute characters" "F1| ↓ |Esc| ↑ " &&
    press Up && help_page 2 "Datafile Special Commands" "F1| ↓ |Esc| ↑ " &&
    press F1 && help_page 3 "Printer Attribute characters" "F1| ↓ |Esc| ↑ " &&
    press F1 && help_page 4 "Embedded commands" "F1| ↑ |Esc" &&
    press F1 && shows "$BAR" && t_equal "$(cat "$SNAP/$S.view.text")" "$(t_screen "$S" text)" &&
    press F1 && shows " Menu selections " && press Escape && shows "$BAR" &&
    t_equal ".first label" "$(row 6)"
}
wait_size() {  # wait_size FILE BYTES
  local i
  for i in $(seq 1 150); do
    [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge "$2" ] && return 0
    sleep 0.02
  done
  echo "  $1: $(stat -c %s "$1" 2>/dev/null || echo no) bytes, not $2"
  return 1
}
print_menu_and_count() {
  local prn="$T_DIR/$S.prn" one
  press_for "$MENU" p || return 1
  snap menu
  t_equal " P| M| O|Esc" "$(lit 25)" || return 1
  press_for "$BAR" Escape || return 1
  local key
  for key in P C-p M-p; do
    press_for "$MENU" "$key" && press_for "$BAR" Escape || { echo "  with $key"; return 1; }
  done
  [ ! -s "$prn" ] || { echo "  Esc printed"; return 1; }
  press_for "$MENU" p && press p && shows "$BAR" && wait_size "$prn" 40 || return 1
  sleep 0.2
  one="$(stat -c %s "$prn")"
  press_for "Multiple quantity (0..999): " p m || return 1
  snap count
  t_type "$S" 2 && press Enter && shows "$BAR" && wait_size "$prn" $((3 * one)) || return 1
  head -c "$one" "$prn" >"$T_DIR/$S.copy"
  cat "$T_DIR/$S.copy" "$T_DIR/$S.copy" "$T_DIR/$S.copy" | cmp -s - "$prn" ||
    { echo "  the three copies differ"; return 1; }
  press_for "Printer # 1 through 3: [1] " p o || return 1
  snap printer
  press_for "$BAR" Enter
}
margin_entry() {
  press_for "New left Margin (0..255): " m || return 1
  snap margin
  [ "$(cursor)" = "26,24,1" ] || { echo "  cursor $(cursor)"; return 1; }
  if [ -n "$ACUTE" ]; then
    t_send_bytes "$S" "1$ACUTE" && press Enter &&
      shows "1$ACUTE_SHOWN - ILLEGAL ENTRY - any key to continue..." || return 1
    snap illegal
    press_for "New left Margin (0..255): " Space || return 1
  fi
  t_type "$S" 12 && press BSpace && t_type "$S" 5 && press Enter && shows "Margin 15 " &&
    t_equal "Lbl# 1    Margin 15    Lines/Skip 5/1    Attr DDDD" "$(row 5)" &&
    t_equal "$BAR" "$(row 25)"
}
bar_moves() {  # bar_moves KEY ITEM
  press "$1"
  local deadline
  deadline=$(t_deadline 3000)
  until [ "$(bar)" = "$2" ]; do
    [ "$(t_now_ms)" -ge "$deadline" ] && { echo "  after $1 the bar is on [$(bar)], not [$2]"; return 1; }
    sleep 0.05
  done
}
file_picker() {
  snap view15
  press_for "New filespec:" n && press Enter && shows " *.* " || return 1
  sleep 0.1
  snap picker
  t_equal "$PICKER_KEYS" "$(row 25)" && t_equal '..\' "$(bar)" || return 1
  row 5 | grep -qF "$(want '║ ..\           DORA.LBL      TEST.LBL      ║')" &&
    row 7 | grep -qF "$(want '║ CARL.LBL      SUB\                        ║')" || { t_show "$S"; return 1; }
  bar_moves Right DORA.LBL && bar_moves Down EVE.LBL && bar_moves Left BOB.LBL &&
    bar_moves End TEST.LBL && bar_moves Home '..\' && bar_moves PgDn CARL.LBL &&
    bar_moves PgUp '..\' && bar_moves Down BOB.LBL && bar_moves Up '..\' || return 1
  press Escape && shows "$BAR" &&
    t_equal "$(cat "$SNAP/$S.view15.text")" "$(t_screen "$S" text)" || return 1
  press_for "New filespec:" n && press Enter && shows " *.* " || return 1
  bar_moves Right DORA.LBL && bar_moves Down EVE.LBL && press Enter && shows "EVE Label" &&
    row 4 | grep -qE '^File: C:\\.*\\WORK\\EVE\.LBL$' && snap eve
}
quit_question() {
  press_for " Quit?  (y/[n])" Escape || return 1
  snap quit
  t_equal " Quit? " "$(lit 25)" && t_equal "15,24,1" "$(cursor)" || return 1
  press_for "$BAR" n && t_equal "$(cat "$SNAP/$S.eve.text")" "$(t_screen "$S" text)" || return 1
  press_for " Quit? " Escape && press y && t_wait_exit "$S" 3000 || return 1
  t_equal 0 "$(t_exit_code "$S")" && t_modes_restored "$S" &&
    t_capture "$S" | grep -qF ' Stikr ' && t_capture "$S" | grep -qE '^File: C:\\'
}

# What the program sent: only 7-bit bytes without UTF-8, well-formed UTF-8 with it; colours
# only where the terminal has them and they are wanted; the alternate screen where it exists.
raw_output() {
  local out="$T_DIR/$S.raw"
  [ -s "$out" ] || { echo "  nothing recorded"; return 1; }
  if [ "$UTF8" = yes ]; then
    iconv -f UTF-8 -t UTF-8 "$out" >/dev/null 2>&1 || { echo "  not well-formed UTF-8"; return 1; }
    LC_ALL=C grep -q $'\xe2\x95\x94' "$out" || { echo "  no double-line corner sent"; return 1; }
  else
    if LC_ALL=C grep -q -P '[\x80-\xff]' "$out"; then
      echo "  bytes above 7Fh sent: $(LC_ALL=C grep -o -a -P '[\x80-\xff]' "$out" | head -3 | od -An -tx1 | tr -s ' ')"
      return 1
    fi
  fi
  local colours
  colours="$(perl -0777 -ne 'my $n = 0; while (/\e\[([0-9;:]*)m/g) { for (split /;/, $1) {
      $n++ if ($_ >= 30 && $_ <= 38) || ($_ >= 40 && $_ <= 48) || ($_ >= 90 && $_ <= 107) } }
      print $n' "$out")"
  if [ "$COLOURS" = yes ]; then
    [ "$colours" -gt 0 ] || { echo "  no colours sent"; return 1; }
  else
    [ "$colours" -eq 0 ] || { echo "  $colours colour settings sent"; return 1; }
  fi
  local alternate
  alternate="$(LC_ALL=C grep -c -a -F $'\e[?1049h' "$out")"
  if [ -n "$(tput -T "$TERMTYPE" smcup 2>/dev/null)" ]; then
    [ "$alternate" -gt 0 ] || { echo "  the alternate screen was not used"; return 1; }
  else
    [ "$alternate" -eq 0 ] || { echo "  an alternate screen that $TERMTYPE does not have"; return 1; }
  fi
}

# tour NAME TERM MODE UTF8 COLOURS [VAR=value ...]
tour() {
  local name="$1"
  TERMTYPE="$2" MODE="$3" UTF8="$4" COLOURS="$5"
  shift 5
  S="$name" FOLD=no
  [ "$UTF8" = yes ] || FOLD=yes
  declare -gA NOTED=()
  if [ "$UTF8" = yes ]; then
    ACUTE=$'\xc3\xa9' ACUTE_SHOWN='é' ANN='Ann Müller' CAFE='12 Café Road'
  else
    ACUTE="" ACUTE_SHOWN="" ANN='Ann Muller' CAFE='12 Cafe Road' POUND='Price L5'
    case " $* " in *ISO-8859-1*) ACUTE=$'\xe9' ACUTE_SHOWN='e' ;; esac
    [[ "$(tput -T "$TERMTYPE" acsc 2>/dev/null)" == *'}}'* ]] && POUND='Price £5'
  fi
  BAR="$(want "$BAR")" BAR_LIT="$(want "$BAR_LIT")" PICKER_KEYS="$(want "$PICKER_KEYS")"
  T_TERM="$TERMTYPE" t_start_logged "$S" 80 25 "$WORK" "STIKR_LPT1=$T_DIR/$S.prn" "$@" -- TEST.LBL
  local what="$name ($TERMTYPE, keys: $MODE)" failed="$T_FAILED"
  t_check "$what: the label view" view_looks_right
  [ "$T_FAILED" = "$failed" ] || return
  t_check "$what: the help pages" help_pages
  t_check "$what: the print menu, the count and the printer questions" print_menu_and_count
  t_check "$what: the margin entry" margin_entry
  t_check "$what: the file picker" file_picker
  t_check "$what: the quit question" quit_question
  t_check "$what: what was sent to the terminal" raw_output
}

# ---- Comparing the screens of the terminals.
same_screens() {  # same_screens SESSION FOLDED
  local label ok=0 f
  for f in "$SNAP/$REFERENCE".*.text; do
    label="${f#"$SNAP/$REFERENCE."}"
    label="${label%.text}"
    [ "$label" = illegal ] && continue  # typed in the session's own character set
    local mine="$SNAP/$1.$label"
    if [ ! -e "$mine.text" ]; then
      echo "  no screen '$label'"
      ok=1
      continue
    fi
    local want have want_lit have_lit
    if [ "$2" = yes ]; then
      want="$(fold_glyphs <"$f")" have="$(fold_glyphs <"$mine.text")"
      want_lit="$(fold_glyphs <"$SNAP/$REFERENCE.$label.lit")" have_lit="$(fold_glyphs <"$mine.lit")"
    else
      want="$(cat "$f")" have="$(cat "$mine.text")"
      want_lit="$(cat "$SNAP/$REFERENCE.$label.lit")" have_lit="$(cat "$mine.lit")"
    fi
    if [ "$want" != "$have" ]; then
      echo "  screen '$label' differs:"
      diff <(echo "$want") <(echo "$have") | head -6 | sed 's/^/    /'
      ok=1
    fi
    if [ "$want_lit" != "$have_lit" ]; then
      echo "  highlights of '$label' differ:"
      diff <(echo "$want_lit") <(echo "$have_lit") | head -6 | sed 's/^/    /'
      ok=1
    fi
    local want_cursor
    want_cursor="$(cat "$SNAP/$REFERENCE.$label.cursor")"
    if [ "${want_cursor##*,}" = 1 ] && [ "$want_cursor" != "$(cat "$mine.cursor")" ]; then
      echo "  cursor on '$label': $(cat "$mine.cursor"), not $want_cursor"
      ok=1
    fi
  done
  return $ok
}

# ---- Resizing.
# resized_back SIZE: the terminal set to SIZE (COLSxROWS) and back to 80 x 25; a smaller one
# shows the notice, a larger one the screen in its upper left corner; afterwards the screen
# is exactly what it was.
resized_back() {
  local cols="${1%x*}" rows="${1#*x}" before
  before="$(settled_state)"
  t_tmux resize-window -t "$S" -x "$cols" -y "$rows"
  if [ "$cols" -lt 80 ] || [ "$rows" -lt 25 ]; then
    shows "$TOO_SMALL" 3000 || return 1
    t_screen "$S" text | tr '\n' ' ' | grep -qF "This one is $cols x $rows." ||
      { echo "  the notice does not give the size"; t_show "$S"; return 1; }
    t_screen "$S" text | grep -qF "$EDGE" && { echo "  the screen still shows"; return 1; }
  else
    local deadline
    deadline=$(t_deadline 3000)
    until [ "$(t_screen "$S" text | head -n 25)" = "$(echo "$before" | head -n 25 | cut -f1)" ]; do
      [ "$(t_now_ms)" -ge "$deadline" ] && { echo "  not redrawn at $1"; t_show "$S"; return 1; }
      sleep 0.05
    done
    [ -z "$(t_screen "$S" text | tail -n +26 | tr -d ' \n')" ] || { echo "  text below row 25"; return 1; }
  fi
  t_tmux resize-window -t "$S" -x 80 -y 25
  state_becomes "$before"
}
resizes() {
  local size
  for size in 79x25 80x24 50x12 120x40; do
    resized_back "$size" || { echo "  at $size"; return 1; }
  done
}
# resize_tour NAME TERM
resize_tour() {
  S="$1" TERMTYPE="$2" MODE=tmux FOLD=no
  T_TERM="$TERMTYPE" t_start "$S" 80 25 "$WORK" -- TEST.LBL
  local what="$S ($TERMTYPE)"
  t_check "$what: started" shows "$BAR" 8000
  [ "$T_FAILED" = 0 ] || return
  t_check "$what: resizing the label view" resizes
  press_for "$MENU" p || return
  t_check "$what: resizing with the print menu open" resizes
  t_check "$what: the print menu still takes its keys" press_for "$BAR" Escape
  press_for " Datafile Special Commands " F1 PgDn || return
  t_check "$what: resizing with a help page open" resizes
  t_check "$what: the help still takes its keys" press_for " Printer Attribute characters " PgDn
  press_for "$BAR" Escape && press_for "New filespec:" n && press Enter && shows " *.* " || return
  t_check "$what: resizing with the file picker open" resizes
  t_check "$what: the picker still takes its keys" bar_moves Right DORA.LBL
}

# ---- A locale in an 8-bit character set, made here when none is installed.
latin1_locale() {
  local have
  have="$(locale -a 2>/dev/null | grep -i -m1 -E '\.(iso-?8859-?1|iso88591)$')"
  if [ -n "$have" ]; then echo "$have"; return 0; fi
  command -v localedef >/dev/null || return 1
  mkdir -p "$T_DIR/locale"
  localedef -i en_US -f ISO-8859-1 "$T_DIR/locale/en_US.ISO-8859-1" >/dev/null 2>&1 || return 1
  echo "LOCPATH=$T_DIR/locale en_US.ISO-8859-1"
}

# ---- Running it all.
started=()
for c in "${CASES[@]}"; do
  set -- $c
  name="$1" term="$2" modes="$3" extra="$4"
  if ! t_have_term "$term"; then
    echo "skipped: $name (no terminfo entry for $term on this machine)"
    continue
  fi
  colours=yes
  [ "$(tput -T "$term" colors 2>/dev/null || echo 0)" -ge 8 ] || colours=no
  envs=()
  [ "$extra" = - ] || envs+=("$extra")
  [[ "$extra" == NO_COLOR=?* ]] && colours=no  # only a value that is not empty counts
  for mode in ${modes//,/ }; do
    t_bg tour "$name-$mode" "$term" "$mode" yes "$colours" "${envs[@]}"
    started+=("$name-$mode")
    [ -n "$REFERENCE" ] || REFERENCE="$name-$mode"
  done
done
for c in "${NARROW_CASES[@]}"; do
  set -- $c
  t_have_term "$2" || { echo "skipped: $1 in the C locale (no terminfo entry for $2)"; continue; }
  colours=yes
  [ "$(tput -T "$2" colors 2>/dev/null || echo 0)" -ge 8 ] || colours=no
  t_bg tour "$1-c" "$2" tmux no "$colours" LANG=C LC_ALL=C
  started+=("$1-c")
done
if latin1="$(latin1_locale)"; then
  set -- $latin1
  if [ $# = 2 ]; then envs=("$1" "LANG=$2" "LC_ALL=$2"); else envs=("LANG=$1" "LC_ALL=$1"); fi
  if t_have_term screen; then
    t_bg tour screen-latin1 screen terminfo no yes "${envs[@]}"
    started+=(screen-latin1)
  fi
else
  echo "skipped: the Latin-1 locale (none installed and none could be made)"
fi
for c in "xterm-resize xterm-256color" "tmux-resize tmux-256color" "screen-256color-resize screen-256color" \
         "screen-resize screen" "linux-resize linux" "vt100-resize vt100"; do
  set -- $c
  t_have_term "$2" && t_bg resize_tour "$1" "$2"
done
t_bg_join

if [ -z "$REFERENCE" ]; then
  echo "skipped: the comparison of the terminals (none of them is described here)"
elif [ -e "$SNAP/$REFERENCE.view.text" ]; then
  for s in "${started[@]}"; do
    [ "$s" = "$REFERENCE" ] && continue
    folded=no
    case "$s" in *-c | *-latin1) folded=yes ;; esac
    t_check "$s: every screen has the text, highlights and cursor of $REFERENCE" same_screens "$s" "$folded"
  done
else
  t_check "the reference run $REFERENCE kept its screens" false
fi

t_done
