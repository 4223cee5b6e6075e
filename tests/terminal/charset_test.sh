#!/usr/bin/env bash
# Label files in UTF-8 on a real terminal: the view shows each character as its code page
# 437 glyph or its stand-in, the printer gets the code page bytes, STIKR_CHARSET=cp437 reads
# the bytes as DOS did, and a value that names no character set ends the program at once.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'M\xc3\xbcller \xc3\xa9t\xc3\xa9 \xc2\xa3\xc2\xbd\r\n\xe2\x82\xac 5 \xe2\x80\x93 \xe2\x80\x9cja\xe2\x80\x9d \xe2\x80\xa6\r\n\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 \xce\xb1 \xc5\x81\xc3\xb3d\xc5\xba\r\n' >"$WORK/UTF8.LBL"

# rows NAME: the label rows 8, 9 and 10 without their trailing blanks, one per line.
rows() { for r in 8 9 10; do t_row "$1" "$r" | sed 's/ *$//'; done; }

# shows_and_prints NAME ROWS BYTES: the view shows ROWS, and P P prints BYTES (in hex).
shows_and_prints() {
  local name="$1" expected="$2" bytes="$3"
  t_wait_text "$name" "Esc-exit" 5000 || { t_show "$name"; return 1; }
  t_equal "$expected" "$(rows "$name")" || return 1
  t_send "$name" p
  t_wait_text "$name" " Print single" 2000 || { t_show "$name"; return 1; }
  t_send "$name" p
  t_wait_text "$name" "Ruler Esc-exit" 3000 || { t_show "$name"; return 1; }
  t_send "$name" Escape
  t_wait_text "$name" "Quit?" 3000 || { t_show "$name"; return 1; }
  t_send "$name" y
  t_wait_exit "$name" 3000 || return 1
  t_equal 0 "$(t_exit_code "$name")" || return 1
  t_equal "$bytes" "$(od -An -tx1 -v "$WORK/$name.prn" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')"
}

line() { printf '1b 40 1b 6c 00 1b 50 %s 0d 0a' "$1"; }
UTF8_ROWS="$(printf 'M\u00fcller \u00e9t\u00e9 \u00a3\u00bd\nEUR 5 - "ja" ...\n\u250c\u2500\u2510 \u03b1 L\u00f3dz')"
UTF8_BYTES="$(line '4d 81 6c 6c 65 72 20 82 74 82 20 9c ab') $(line '45 55 52 20 35 20 2d 20 22 6a 61 22 20 2e 2e 2e') $(line 'da c4 bf 20 e0 20 4c a2 64 7a') 0a 0d 0a 0d 0a 0d"
t_start utf8 80 25 "$WORK" STIKR_LPT1="$WORK/utf8.prn" -- UTF8.LBL
t_check "a UTF-8 file shows and prints its code page 437 characters and stand-ins" \
  shows_and_prints utf8 "$UTF8_ROWS" "$UTF8_BYTES"

CP437_ROWS="$(printf 'M\u251c\u255dller \u251c\u2310t\u251c\u2310 \u252c\u00fa\u252c\u255c\n\u0393\u00e9\u00bc 5 \u0393\u00c7\u00f4 \u0393\u00c7\u00a3ja\u0393\u00c7\u00a5 \u0393\u00c7\u00aa\n\u0393\u00f6\u00ee\u0393\u00f6\u00c7\u0393\u00f6\u00c9 \u256c\u2592 \u253c\u00fc\u251c\u2502d\u253c\u2551')"
# The bytes a print run sends for a label of the file's lines as they are, in hex.
as_printed() {
  od -An -tx1 -v "$1" | tr -s ' \n' ' ' | awk '{
    out = ""; text = ""
    for (i = 1; i <= NF; ++i) {
      if ($i == "0d") continue
      if ($i != "0a") { text = text " " $i; continue }
      out = out (out == "" ? "" : " ") "1b 40 1b 6c 00 1b 50" text " 0d 0a"; text = ""
    }
    print out " 0a 0d 0a 0d 0a 0d" }'
}
t_start dos 80 25 "$WORK" STIKR_CHARSET=cp437 STIKR_LPT1="$WORK/dos.prn" -- UTF8.LBL
t_check "STIKR_CHARSET=cp437 shows and prints every byte as it is" \
  shows_and_prints dos "$CP437_ROWS" "$(as_printed "$WORK/UTF8.LBL")"

ends_at_once() {
  local name="$1"
  t_wait_exit "$name" 5000 || { t_show "$name"; return 1; }
  t_equal 1 "$(t_exit_code "$name")" || return 1
  t_capture "$name" | grep -qF "stikr: STIKR_CHARSET is 'latin1'; it must be auto, cp437 or utf-8" ||
    { t_show "$name"; return 1; }
  t_modes_restored "$name"
}
t_start bad 80 25 "$WORK" STIKR_CHARSET=latin1 -- UTF8.LBL
t_check "a STIKR_CHARSET that names no character set ends with 1 and a message" ends_at_once bad
t_done
