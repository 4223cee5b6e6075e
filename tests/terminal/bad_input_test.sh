#!/usr/bin/env bash
# Bad label files on a real terminal: random bytes, a 100 MB line without a line end, NUL
# bytes, a directory, a file that vanishes or is replaced while the program runs, a file
# the user may not read, a FIFO, a file whose reading fails. Each ends in one of the
# program's own ends (a label shown, the not-found report, a command error report, the
# run-time report of a read error), never in a crash, a hang or a garbled terminal.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'
TITLE='╔═ Stikr ═'
NOT_FOUND=' not found in current drive/directory/path'

row() { t_row "$1" "$2" | sed 's/ *$//'; }
press_until() {
  local name="$1" text="$2"
  shift 2
  t_send "$name" "$@"
  t_wait_text "$name" "$text" 3000 || { t_show "$name"; return 1; }
}
# The label number in the status header, or nothing.
label_number() { row "$1" 5 | sed -n 's/^Lbl# \([0-9]*\) .*/\1/p'; }
# The title box and the command bar are where they belong: nothing from the file has
# reached the terminal as a control sequence.
intact() {
  row "$1" 1 | grep -qF "$TITLE" && t_equal "$BAR" "$(row "$1" 25)"
}
ended() { [ -s "$T_DIR/$1.exit" ]; }
# A signal or a code of none of the program's ends fails.
exit_code_is() {
  local name="$1" code
  shift
  code="$(t_exit_code "$name")"
  for c in "$@"; do [ "$code" = "$c" ] && return 0; done
  echo "  exit code $code, expected one of: $*"
  t_show "$name"
  return 1
}

# Esc, then Y at the quit question: exit code 0 and the terminal as it was.
quit_restored() {
  press_until "$1" ' Quit? ' Escape && t_send "$1" y && t_wait_exit "$1" 3000 &&
    exit_code_is "$1" 0 && t_modes_restored "$1"
}

# A command error report in rows 7 and 8 whose message belongs to its exit code.
command_report_fits() {
  local name="$1" code head message
  code="$(t_exit_code "$name")"
  head="$(row "$name" 7)"
  message="$(row "$name" 8)"
  case "$head" in
    *' - ERROR in cmd "'*) ;;
    *) echo "  row 7: $head"; return 1 ;;
  esac
  case "$code:$message" in
    5:'Missing parameters') return 0 ;;
    4:'Legal @cmds are A, L, M, S' | 4:'Illegal char(s) - use only digits 0..9') return 0 ;;
    4:'Legal chars after "@A" are HWDNBECSIU') return 0 ;;
    3:'Range is '[0-9]*' through '[0-9]*) return 0 ;;
  esac
  echo "  exit code $code with message: $message"
  return 1
}

# Waits until the program shows a label with a number above $2, the end-of-file notice, or
# has ended; prints label/end/exit, or nothing after the time-out.
next_state() {
  local name="$1" above="$2" deadline n
  deadline=$(( $(t_now_ms) + ${3:-1500} ))
  while [ "$(t_now_ms)" -lt "$deadline" ]; do
    if ended "$name"; then echo exit; return; fi
    if t_capture "$name" | grep -qF 'END OF LABEL FILE'; then echo end; return; fi
    n="$(label_number "$name")"
    if [ -n "$n" ] && [ "$n" -gt "$above" ] && row "$name" 25 | grep -qF "$BAR"; then
      echo label
      return
    fi
    sleep 0.02
  done
}

# Steps through the whole file with Space and quits at the end-of-file notice, checking the
# screen at every label. A step that shows nothing new is allowed once (the rest of the
# file held no label); the next step must then meet the end.
walk_to_the_end() {
  local name="$1" shown=0 quiet=0 step state
  state="$(next_state "$name" 0)"
  for step in $(seq 1 200); do
    case "$state" in
      exit) echo "  ended with exit code $(t_exit_code "$name") after label $shown"; return 0 ;;
      end)
        echo "  end of the file after label $shown"
        press_until "$name" ' Quit? ' Escape && t_send "$name" y && t_wait_exit "$name" 3000 ||
          { t_show "$name"; return 1; }
        return 0 ;;
      label)
        quiet=0
        shown="$(label_number "$name")"
        intact "$name" && row "$name" 7 | grep -q '^┌─*┐$' || { t_show "$name"; return 1; } ;;
      *)
        quiet=$((quiet + 1))
        [ "$quiet" -le 1 ] || { echo "  no answer to Space"; t_show "$name"; return 1; } ;;
    esac
    t_send "$name" Space
    # After a quiet step the answer must come: give a loaded machine time.
    state="$(next_state "$name" "$shown" $((quiet ? 5000 : 1500)))"
  done
  echo "  more than 200 labels"
  return 1
}

# Random files from a seeded generator, so that every run reads the same bytes: pure noise,
# and noise rich in line ends, commands, comments and embedded commands (without the 1Ah
# that would end the file early).
noise() { perl -e 'srand($ARGV[0]); print map { chr int rand 256 } 1 .. $ARGV[1]' "$1" "$2"; }
# The same without 1Ah, so that the whole file is read.
noise_to_the_end() { noise "$@" | tr -d '\032'; }
mixed() {
  perl -e '
    srand($ARGV[0]);
    my @pool = (("\r\n") x 6, "\r", "\r", "\n", "\n", "@", ".", ".", "!@", "!", "-",
                qw(A L M S a l m s 0 1 2 5 9 $), " ", " ", (undef) x 12);
    my $out = "";
    while (length $out < $ARGV[1]) {
      my $pick = $pool[int rand @pool];
      if (!defined $pick) { do { $pick = chr int rand 256 } while $pick eq "\x1a" }
      $out .= $pick;
    }
    print $out;' "$1" "$2"
}

random_file_ends_well() {
  local name="$1"
  walk_to_the_end "$name" || return 1
  exit_code_is "$name" 0 3 4 5 || return 1
  case "$(t_exit_code "$name")" in
    0) t_equal "" "$(row "$name" 5)" ;;
    *) command_report_fits "$name" ;;
  esac
  row "$name" 1 | grep -qF "$TITLE" && t_modes_restored "$name"
}

for seed in 1 2 3; do
  noise "$seed" 8192 >"$WORK/NOISE$seed.LBL"
  [ "$seed" = 3 ] && noise_to_the_end "$seed" 8192 >"$WORK/NOISE$seed.LBL"
  t_start "noise$seed" 80 25 "$WORK" -- "NOISE$seed.LBL"
  t_check "random bytes (seed $seed) end well" random_file_ends_well "noise$seed"
done
for seed in 1 2 3 4 5 6 7 8; do
  mixed "$seed" $((seed * 400)) >"$WORK/MIXED$seed.LBL"
  t_start "mixed$seed" 80 25 "$WORK" -- "MIXED$seed.LBL"
  t_check "random label text (seed $seed) ends well" random_file_ends_well "mixed$seed"
done

# ---- 100 MB in one line without a line end: its first 160 characters are the label, the
# rest is passed over at every read, and the keys keep working.
S=huge
head -c 100000000 /dev/zero | tr '\0' 'A' >"$WORK/HUGE.LBL"
A79="$(printf 'A%.0s' $(seq 1 79))"
huge_line() {
  t_wait_text "$S" "$BAR" 5000 || { t_show "$S"; return 1; }
  t_equal "$A79" "$(row "$S" 8)" && t_equal "Lbl# 1    Margin 0    Lines/Skip 5/1    Attr D" "$(row "$S" 5)" &&
    intact "$S"
}
# The end-of-file notice, the reload from there, and a reload with Home from the view: the
# quit question typed after it comes as soon as the file has been read again.
huge_keys() {
  press_until "$S" 'END OF LABEL FILE' Space || return 1
  press_until "$S" "$BAR" Home || return 1
  t_equal "$A79" "$(row "$S" 8)" || return 1
  press_until "$S" 'END OF LABEL FILE' Space && press_until "$S" "$BAR" x || return 1
  t_send "$S" Home
  quit_restored "$S"
}
t_start "$S" 80 25 "$WORK" -- HUGE.LBL
t_check "a 100 MB line shows its first characters at once" huge_line
t_check "with the 100 MB line, next, reload and quit still work" huge_keys
rm -f "$WORK/HUGE.LBL"

# ---- NUL bytes are characters of their lines: shown as blanks, removed from commands like
# other control characters, printed as they stand.
S=nul
printf 'Ann\0Smith\r\n12\0\0 Road\r\n\0\r\n@M\0%s\0\r\n\r\n.\0note\r\nB\0b\r\n' 1 >"$WORK/NUL.LBL"
PRN="$WORK/nul.prn"
nul_bytes() {
  t_wait_text "$S" "$BAR" 5000 || { t_show "$S"; return 1; }
  t_equal "Lbl# 1    Margin 1    Lines/Skip 5/1    Attr DDD" "$(row "$S" 5)" &&
    t_equal "Ann Smith" "$(row "$S" 8)" && t_equal "12   Road" "$(row "$S" 9)" &&
    t_equal "" "$(row "$S" 10)" && row "$S" 11 | grep -q '^└─' || { t_show "$S"; return 1; }
  press_until "$S" 'Print single' p && press_until "$S" "$BAR" p || return 1
  local i
  for i in $(seq 1 100); do [ -s "$PRN" ] && grep -q Road "$PRN" && break; sleep 0.02; done
  perl -0777 -ne 'exit(index($_, "Ann\0Smith\r\n") >= 0 && index($_, "12\0\0 Road\r\n") >= 0 ? 0 : 1)' \
    "$PRN" || { echo "  printed: $(od -An -c "$PRN" | tr -s ' ' | head -c 300)"; return 1; }
  press_until "$S" 'Lbl# 2' Space &&
    t_equal ". note" "$(row "$S" 6)" && t_equal "B b" "$(row "$S" 8)" && intact "$S"
}
t_start "$S" 80 25 "$WORK" "STIKR_LPT1=$PRN" -- NUL.LBL
t_check "NUL bytes inside lines are shown as blanks and printed as they are" nul_bytes
t_check "after NUL bytes the program quits, the terminal modes restored" quit_restored "$S"

# ---- A directory as the label file lists that directory; leaving the list ends with the
# selection report.
S=dir
mkdir -p "$WORK/LABELS.LBL"
directory_lists() {
  t_wait_text "$S" 'LABELS.LBL\*.*' 5000 || { t_show "$S"; return 1; }
  t_wait_text "$S" '..\' 2000 || { t_show "$S"; return 1; }
  t_send "$S" Escape
  t_wait_exit "$S" 3000 || { t_show "$S"; return 1; }
  exit_code_is "$S" 27 && t_equal "No file selected" "$(row "$S" 7)" && t_modes_restored "$S"
}
t_start "$S" 80 25 "$WORK" -- LABELS.LBL
t_check "a directory given as the label file opens the list, Esc ends with 27" directory_lists

# ---- Whatever stops the file from being opened gives the not-found report, exit code 2.
not_found_report() {
  local name="$1" file="$2"
  t_wait_exit "$name" 5000 || { t_show "$name"; return 1; }
  exit_code_is "$name" 2 || return 1
  row "$name" 7 | grep -q "^C:\\\\.*\\\\$file$NOT_FOUND\$" || { t_show "$name"; return 1; }
  row "$name" 1 | grep -qF "$TITLE" && t_modes_restored "$name"
}

# A FIFO is refused at once, whether or not anybody writes to it.
mkfifo "$WORK/PIPE.LBL"
t_start fifo 80 25 "$WORK" -- PIPE.LBL
t_check "a FIFO as the label file is refused at once" not_found_report fifo PIPE.LBL
# A writer waiting for a reader is not let go: the program never opens the FIFO.
mkfifo "$WORK/FED.LBL"
(exec 3>"$WORK/FED.LBL"; : >"$WORK/fed.opened"; exec sleep 30) &
WRITER=$!
fifo_left_alone() {
  not_found_report fed FED.LBL || return 1
  sleep 0.3
  [ ! -e "$WORK/fed.opened" ] || { echo "  the program opened the FIFO"; return 1; }
}
t_start fed 80 25 "$WORK" -- FED.LBL
t_check "a FIFO with a waiting writer is refused without opening it" fifo_left_alone
kill "$WRITER" 2>/dev/null
wait "$WRITER" 2>/dev/null

# A file its user may not read. As root the program runs as nobody, so that the permission
# applies.
printf 'Ann\r\n' >"$WORK/SECRET.LBL"
chmod 000 "$WORK/SECRET.LBL"
saved_binary="$T_BINARY"
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$T_DIR" "$WORK"
  printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups %q "$@"\n' \
    "$T_BINARY" >"$T_DIR/as-nobody"
  chmod 755 "$T_DIR/as-nobody"
  T_BINARY="$T_DIR/as-nobody"
fi
t_start secret 80 25 "$WORK" -- SECRET.LBL
T_BINARY="$saved_binary"
t_check "an unreadable file gives the not-found report" not_found_report secret SECRET.LBL

# The file goes away, or becomes a directory or a FIFO, before the reload (Home).
vanished_on_reload() {
  local name="$1" file="$2" change="$3"
  t_wait_text "$name" "$BAR" 5000 || { t_show "$name"; return 1; }
  rm -f "$WORK/$file"
  case "$change" in
    dir) mkdir "$WORK/$file" ;;
    fifo) mkfifo "$WORK/$file" ;;
  esac
  t_send "$name" Home
  not_found_report "$name" "$file"
}
for change in gone dir fifo; do
  file="$(echo "$change" | tr a-z A-Z).LBL"
  case "$change" in
    gone) what="removed" ;;
    dir) what="replaced by a directory" ;;
    fifo) what="replaced by a FIFO" ;;
  esac
  printf 'One\r\n\r\nTwo\r\n' >"$WORK/$file"
  t_start "reload-$change" 80 25 "$WORK" -- "$file"
  t_check "a label file $what before the reload gives the not-found report" \
    vanished_on_reload "reload-$change" "$file" "$change"
done

# Removed between labels: the open file is read to its end, the reload then reports it.
S=between
printf 'One\r\n\r\nTwo\r\n\r\nThree\r\n' >"$WORK/LATER.LBL"
vanished_between_labels() {
  t_wait_text "$S" "$BAR" 5000 || { t_show "$S"; return 1; }
  rm "$WORK/LATER.LBL"
  press_until "$S" 'Lbl# 2' Space && t_equal Two "$(row "$S" 8)" &&
    press_until "$S" 'Lbl# 3' Space && t_equal Three "$(row "$S" 8)" &&
    press_until "$S" 'END OF LABEL FILE' Space || return 1
  t_send "$S" x
  not_found_report "$S" LATER.LBL
}
t_start "$S" 80 25 "$WORK" -- LATER.LBL
t_check "a file removed between labels is read to its end, then reported" vanished_between_labels

# Cut short between labels: what is left is read, then the end-of-file notice.
S=shrunk
printf 'One\r\n\r\nTwo\r\n\r\n' >"$WORK/SHRUNK.LBL"
head -c 5000 /dev/zero | tr '\0' 'x' >>"$WORK/SHRUNK.LBL"
shrunk_between_labels() {
  t_wait_text "$S" "$BAR" 5000 || { t_show "$S"; return 1; }
  truncate -s 0 "$WORK/SHRUNK.LBL"
  # The first 4096 bytes were read with the first label.
  press_until "$S" 'Lbl# 2' Space && t_equal Two "$(row "$S" 8)" &&
    press_until "$S" 'Lbl# 3' Space && press_until "$S" 'END OF LABEL FILE' Space && quit_restored "$S"
}
t_start "$S" 80 25 "$WORK" -- SHRUNK.LBL
t_check "a file cut short between labels ends at what was read" shrunk_between_labels

# ---- A file whose reading fails: the run-time's report of the read error, exit code 100.
S=readerror
read_error() {
  t_wait_exit "$S" 5000 || { t_show "$S"; return 1; }
  exit_code_is "$S" 100 && t_capture "$S" | grep -qx 'Runtime error 100: Disk read error *' &&
    t_modes_restored "$S"
}
t_start "$S" 80 25 "$WORK" -- /proc/self/mem
t_check "a read error ends with the run-time report 100" read_error

t_done
