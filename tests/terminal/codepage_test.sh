#!/usr/bin/env bash
# The chosen code page (STIKR_CODEPAGE) on a real terminal: UTF-8 label text shown in the
# code page's glyphs, with stand-ins only for what it lacks; the printed bytes are iconv's
# conversion of the same words; --find folds every letter of the code page but not accents;
# a host name of the code page's letters is its own DOS name on the file row.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Zo\xc3\xab \xc3\x98deg\xc3\xa5rd\r\n1050 K\xc3\xb8benhavn K\r\n\r\n' >"$WORK/T.LBL"
printf '\xc5\x81ukasz Wi\xc5\x9bniewski\r\nul. \xc5\xb9r\xc3\xb3dlana\r\n\r\nM\xc3\xbcller\r\n\r\n' >>"$WORK/T.LBL"

BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'

quit() {
  t_send "$1" Escape
  t_wait_text "$1" "Quit?" 3000 && t_send "$1" y && t_wait_exit "$1" 3000
}

# shows NAME CODEPAGE LABEL TEXT...: label LABEL under the code page shows each TEXT.
shows() {
  local s="$1" cp="$2" n="$3" text
  shift 3
  t_start "$s" 80 25 "$WORK" "STIKR_CODEPAGE=$cp" -- --label "$n" T.LBL
  t_wait_text "$s" "Lbl# $n " 5000 && t_wait_text "$s" "$BAR" 2000 || { t_show "$s"; return 1; }
  for text in "$@"; do
    t_capture "$s" | grep -qF -- "$text" || { echo "  not shown: $text"; t_show "$s"; return 1; }
  done
  quit "$s"
}

t_check "437 lacks Ø: Zoë Odegård" shows v437 437 1 "Zoë Odegård" "1050 Kobenhavn K"
t_check "850 has Ø ø å ë: Zoë Ødegård, København" shows v850 850 1 "Zoë Ødegård" "1050 København K"
t_check "852 has Ł ś Ź ó: Łukasz Wiśniewski, ul. Źródlana" shows v852 852 2 "Łukasz Wiśniewski" "ul. Źródlana"
t_check "852 lacks Ø å ø: Zoë Odegard, Kobenhavn" shows v852b 852 1 "Zoë Odegard" "1050 Kobenhavn K"
t_check "866 lacks the Latin letters: Lukasz Wisniewski" shows v866 866 2 "Lukasz Wisniewski"

# prints CODEPAGE LABEL WORD: P, P on label LABEL prints WORD as iconv converts it.
prints() {
  local cp="$1" n="$2" word="$3" s="p$1"
  t_start "$s" 80 25 "$WORK" "STIKR_CODEPAGE=$cp" "STIKR_LPT1=$WORK/$s.prn" -- --label "$n" T.LBL
  t_wait_text "$s" "$BAR" 5000 || { t_show "$s"; return 1; }
  t_send "$s" p p
  t_wait_text "$s" "$BAR" 3000 && quit "$s" || return 1
  local want
  want="$(printf '%s' "$word" | iconv -f UTF-8 -t "IBM$cp" | od -An -tx1 | tr -d ' \n')"
  od -An -tx1 "$WORK/$s.prn" | tr -d ' \n' | grep -q "$want" || { echo "  no $want in $s.prn"; return 1; }
}

t_check "852 prints Łukasz Wiśniewski in its bytes" prints 852 2 "Łukasz Wiśniewski"
t_check "850 prints Zoë Ødegård in its bytes" prints 850 1 "Zoë Ødegård"

# finds NAME CODEPAGE N TEXT: --find TEXT starts the screen at label N.
finds() {
  local s="$1" cp="$2" n="$3" text="$4"
  t_start "$s" 80 25 "$WORK" "STIKR_CODEPAGE=$cp" -- --find "$text" T.LBL
  t_wait_text "$s" "Lbl# $n " 5000 && t_wait_text "$s" "$BAR" 2000 || { t_show "$s"; return 1; }
  quit "$s"
}

# misses NAME CODEPAGE TEXT: --find TEXT finds no label (exit 7).
misses() {
  local s="$1" cp="$2" text="$3"
  t_start "$s" 80 25 "$WORK" "STIKR_CODEPAGE=$cp" -- --find "$text" T.LBL
  t_wait_exit "$s" 5000 || { t_show "$s"; return 1; }
  t_equal 7 "$(t_exit_code "$s")"
}

t_check "437: --find MÜLLER finds Müller" finds f437 437 3 "MÜLLER"
t_check "852: --find ŁUKASZ WIŚ finds Łukasz Wiśniewski" finds f852 852 2 "ŁUKASZ WIŚ"
t_check "850: --find ØDEGÅRD finds Ødegård" finds f850 850 1 "ØDEGÅRD"
t_check "850: accents count, --find Odegard finds nothing" misses m850 850 "Odegard"

# named NAME CODEPAGE FILE ROW: the file row of the program started on FILE.
named() {
  local s="$1" cp="$2" file="$3" row="$4"
  cp "$WORK/T.LBL" "$WORK/$file"
  t_start "$s" 80 25 "$WORK" "STIKR_CODEPAGE=$cp" -- "$file"
  t_wait_text "$s" "$BAR" 5000 || { t_show "$s"; return 1; }
  t_capture "$s" | grep -qF -- "$row" || { echo "  no row: $row"; t_show "$s"; return 1; }
  quit "$s"
}

t_check "437: müller.lbl is MÜLLER.LBL" named n437 437 "müller.lbl" 'MÜLLER.LBL'
t_check "866: müller.lbl has an alias" named n866 866 "müller.lbl" 'MLLER~1.LBL'
t_check "850: ødegård.lbl is ØDEGÅRD.LBL" named n850 850 "ødegård.lbl" 'ØDEGÅRD.LBL'

t_done
