#!/usr/bin/env bash
# The libraries that only printing to a CUPS queue and drawing a preview need are loaded when
# they are first used: at the first screen the program has mapped none of them (and so paid
# nothing for them at start-up); a preview afterwards still draws.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann Example\r\n12 Sample Road\r\n\r\n' >"$WORK/A.LBL"
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'
ON_DEMAND='/lib(cups|cairo|fontconfig|freetype|pixman-1|X11)\.so'

none_at_start() {
  t_start view 80 25 "$WORK" "STIKR_LPT1=cups:Labels" -- A.LBL
  t_wait_text view "$BAR" 5000 || { t_show view; return 1; }
  local pid loaded
  pid="$(t_program_pid view)" || { echo "  no program in the pane"; return 1; }
  loaded="$(grep -oE "$ON_DEMAND" "/proc/$pid/maps" | sort -u)"
  t_equal "" "$loaded" || return 1
  t_send view Escape && t_wait_text view "Quit?" 3000 && t_send view y && t_wait_exit view 5000
}

preview_draws() {
  (cd "$WORK" && "$T_BINARY" --preview --output "$WORK/A.png" A.LBL) >"$T_DIR/preview.out" 2>&1 ||
    { cat "$T_DIR/preview.out"; return 1; }
  t_equal "PNG" "$(head -c 4 "$WORK/A.png" | tail -c 3)"
}

t_check "nothing loaded on demand at the first screen" none_at_start
t_check "a preview loads what it needs" preview_draws
t_done
