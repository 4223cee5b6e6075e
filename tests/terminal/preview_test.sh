#!/usr/bin/env bash
# The preview against a real print run: the bundled example printed label after label on a
# real terminal into a file, as `make run` does; that file drawn with --render is the very
# drawing --preview makes of the label file: the same words at the same places, read back
# from the two PDFs with pdftotext -bbox (the digits of the stamps aside, since the clock
# may pass a minute between the two), and the same report of the line past the edge.
source "$(dirname "$0")/lib.sh"
t_require
command -v pdftotext >/dev/null || { echo "pdftotext (poppler-utils) is needed: bash tools/deps.sh" >&2; exit 1; }

WORK="$T_DIR/work"
mkdir -p "$WORK"
cp "$STIKR_SOURCE_DIR/examples/Stikr.LBL" "$WORK/EXAMPLE.LBL"
LABELS=5

print_every_label() {
  local i
  t_wait_text "$S" "Esc-exit" 5000 || { t_show "$S"; return 1; }
  for i in $(seq 1 "$LABELS"); do
    if [ "$i" -gt 1 ]; then
      t_send "$S" Space
      t_wait_text "$S" "Lbl# $i " 3000 || { t_show "$S"; return 1; }
    fi
    t_send "$S" p
    t_wait_text "$S" "Print single" 3000 || { t_show "$S"; return 1; }
    t_send "$S" p
    t_wait_text "$S" "F1-help" 5000 || { t_show "$S"; return 1; }
  done
  t_send "$S" Escape
  t_wait_text "$S" " Quit? " 3000 && t_send "$S" y && t_wait_exit "$S" 5000 && t_equal 0 "$(t_exit_code "$S")"
}

# The pages and words of a PDF with their boxes; in the words every digit as #, AM and PM as
# XM.
words() {
  pdftotext -bbox "$1" - | grep -E '<page |<word ' |
    sed -E ':a; s/(<word [^>]*>[^<0-9]*)[0-9]/\1#/; ta; s/>[AP]M<\/word>/>XM<\/word>/'
}

drawn() {
  "$T_BINARY" --render --output "$WORK/render.pdf" "$WORK/lpt1.prn" >"$T_DIR/render.out" 2>"$T_DIR/render.err" &&
    "$T_BINARY" --preview --output "$WORK/preview.pdf" "$WORK/EXAMPLE.LBL" >"$T_DIR/preview.out" 2>"$T_DIR/preview.err" ||
    { cat "$T_DIR"/*.err >&2; return 1; }
  t_equal "Drew 5 label(s) in $WORK/preview.pdf" "$(cat "$T_DIR/preview.out")"
}

same_words() {
  words "$WORK/render.pdf" >"$T_DIR/render.words" && words "$WORK/preview.pdf" >"$T_DIR/preview.words" || return 1
  grep -q '>PARCEL</word>' "$T_DIR/preview.words" && grep -q '>Specimen</word>' "$T_DIR/preview.words" &&
    [ "$(wc -l <"$T_DIR/preview.words")" -gt 40 ] || { cat "$T_DIR/preview.words" >&2; return 1; }
  diff "$T_DIR/render.words" "$T_DIR/preview.words" >&2
}

same_report() {
  t_equal "stikr: label 5, line 3 runs past the label's right edge: 3.80 in of 3.50 in" "$(cat "$T_DIR/preview.err")" &&
    t_equal "$(cat "$T_DIR/preview.err")" "$(cat "$T_DIR/render.err")"
}

S=run
t_start "$S" 80 25 "$WORK" "STIKR_LPT1=$WORK/lpt1.prn" -- EXAMPLE.LBL
t_check "every label of the example printed on the terminal into a file" print_every_label
t_check "the captured file drawn with --render, the label file with --preview" drawn
t_check "the two drawings hold the same words at the same places" same_words
t_check "both name label 5's last line as past the edge" same_report
t_done
