#!/usr/bin/env bash
# One background on a light terminal theme: the program's pane has a light default style,
# and every cell of every screen (the label view, a help page, the print menu, the file
# picker, the end-of-file notice, and the whole larger window after a resize) must show the
# normal attribute's background: the PC's black by default, the terminal's own with
# STIKR_BACKGROUND=terminal. NO_COLOR stays without colours.
#
# tmux's capture-pane does not show the background of cells erased to the end of a row, so
# the pane is looked at as a terminal shows it: through a tmux client in a second tmux, whose
# pane then holds every cell with the colours it is drawn in. The light style is bright
# white, which is no PC background colour: a cell in it shows the terminal's own.
source "$(dirname "$0")/lib.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann Example\r\n12 Sample Road\r\n\r\nBob Brown\r\n' >"$WORK/TEST.LBL"
for f in BOB CARL DORA; do printf '%s Label\r\n' "$f" >"$WORK/$f.LBL"; done
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'
LIGHT='bg=brightwhite,fg=black'
COLS=90
ROWS=30

# The second tmux, where a client of the first shows the program's pane.
O_SOCKET="$T_DIR/outer.sock"
o_tmux() { tmux -S "$O_SOCKET" -f /dev/null "$@"; }
trap 'o_tmux kill-server >/dev/null 2>&1; t_cleanup' EXIT

# watch NAME: a client of the first tmux, attached to NAME, in a pane of the second as large
# as NAME's. Its terminal type has 256 colours and no back-colour erase, so that every cell
# is drawn with its colours.
watch() {
  o_tmux new-session -d -s "$1" -x "$COLS" -y "$ROWS" \
    "TERM=tmux-256color exec tmux -S $(printf '%q' "$T_SOCKET") -f /dev/null attach -t $1"
  o_tmux set -t "$1" status off >/dev/null
}

# The text of the second tmux's pane matches the program's pane: the client has drawn it.
synced() {
  local deadline
  deadline=$(t_deadline 3000)
  until [ "$(o_tmux capture-pane -p -t "$1")" = "$(t_capture "$1")" ]; do
    [ "$(t_now_ms)" -ge "$deadline" ] && { echo "  the client did not catch up"; return 1; }
    sleep 0.05
  done
}

# compare_backgrounds INNER OUTER WANT: INNER is the program's pane captured with its
# attributes, OUTER the client's. Every cell the program gave a background of its own shows
# it; every other cell (the normal attribute, erased cells, the cells outside 80 x 25) shows
# WANT: "T" the terminal's own (the light style), "0" the PC's black. With "T" the normal
# attribute (grey on black) must not be drawn in the PC's colours ("N"). Prints what is wrong.
compare_backgrounds() {
  perl -CS -e '
    my ($inner, $outer, $want, $cols, $rows) = @ARGV;
    # Per cell [fg, bg, bold]: a number for a colour, "T" the default (the light style in
    # OUTER).
    sub cells {
      my ($file) = @_; my @grid; my ($fg, $bg, $bold) = ("T", "T", 0);
      open my $f, "<:encoding(UTF-8)", $file or die "$file: $!";
      while (my $line = <$f>) {
        chomp $line; my @row;
        while (length $line) {
          if ($line =~ s/^\e\[([0-9;:]*)m//) {
            my @p = split /[;:]/, ($1 eq "" ? "0" : $1);
            while (@p) {
              my $v = shift @p; $v = 0 if $v eq "";
              if ($v == 0) { ($fg, $bg, $bold) = ("T", "T", 0) }
              elsif ($v == 1) { $bold = 1 } elsif ($v == 22) { $bold = 0 }
              elsif ($v == 39) { $fg = "T" } elsif ($v == 49) { $bg = "T" }
              elsif ($v >= 30 && $v <= 37) { $fg = $v - 30 } elsif ($v >= 40 && $v <= 47) { $bg = $v - 40 }
              elsif ($v >= 90 && $v <= 97) { $fg = $v - 82 } elsif ($v >= 100 && $v <= 107) { $bg = $v - 92 }
              elsif ($v == 38 || $v == 48) {
                my $k = shift @p // 5; my $c;
                if ($k == 5) { $c = shift @p // 0 } else { splice(@p, 0, 3); $c = "rgb" }
                if ($v == 38) { $fg = $c } else { $bg = $c }
              }
            }
            next;
          }
          if ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]// || $line =~ s/^[\x0e\x0f]//) { next }
          substr($line, 0, 1, ""); push @row, [$fg, $bg, $bold];
        }
        push @grid, \@row;
      }
      return @grid;
    }
    my @in = cells($inner); my @out = cells($outer); my $bad = 0;
    for my $r (0 .. $rows - 1) {
      my $line = "";
      for my $c (0 .. $cols - 1) {
        my $i = $in[$r][$c] // ["T", "T", 0];
        my $o = $out[$r][$c];
        my $expect = $i->[1] eq "T" ? $want : $i->[1];
        # The light style is bright white: as a colour number it is 15.
        my $seen = !defined $o ? "!" : ($o->[1] eq "T" || $o->[1] eq "15") ? "T" : $o->[1];
        $seen = "?" if length $seen != 1;
        my $pcNormal = $i->[0] eq "7" && $i->[1] eq "0" && !$i->[2];
        my $wrong = $seen ne $expect || ($want eq "T" && $pcNormal);
        $line .= !$wrong ? "." : $seen ne $expect ? $seen : "N";
        $bad++ if $wrong;
      }
      printf "    row %2d: %s\n", $r + 1, $line if $line =~ /[^.]/ && $bad <= 200;
    }
    exit($bad ? 1 : 0);' "$@" "$COLS" "$ROWS"
}

# one_background NAME WANT: every cell of NAME shows the background it should (see above).
one_background() {
  synced "$1" || return 1
  t_capture_attrs "$1" >"$T_DIR/$1.inner"
  o_tmux capture-pane -p -e -N -t "$1" >"$T_DIR/$1.outer"
  local report
  report="$(compare_backgrounds "$T_DIR/$1.inner" "$T_DIR/$1.outer" "$2")" && return 0
  echo "  cells in the wrong background (what they show; T the terminal's, ! not drawn):"
  printf '%s\n' "$report" | head -12
  return 1
}

shows() { t_wait_text "$1" "$2" 5000 || { t_show "$1"; return 1; }; }

# tour NAME TERM WANT [VAR=value ...]: every screen of the tour in one background.
tour() {
  local name="$1" term="$2" want="$3"
  shift 3
  T_TERM="$term" t_start "$name" "$COLS" "$ROWS" "$WORK" "$@" -- TEST.LBL
  t_tmux set -w -t "$name" window-style "$LIGHT" \; set -t "$name" status off >/dev/null
  watch "$name"
  t_check "$name: label view" eval 'shows "$name" "$BAR" && one_background "$name" "$want"'
  t_check "$name: help" eval 't_send "$name" F1 && shows "$name" " Menu selections " &&
    one_background "$name" "$want" && t_send "$name" Escape && shows "$name" "$BAR"'
  t_check "$name: print menu" eval 't_send "$name" p && shows "$name" " Print single " &&
    one_background "$name" "$want" && t_send "$name" Escape && shows "$name" "$BAR"'
  t_check "$name: file picker" eval 't_send "$name" n && shows "$name" "New filespec:" &&
    t_send "$name" Enter && shows "$name" " *.* " && sleep 0.1 &&
    one_background "$name" "$want" && t_send "$name" Escape && shows "$name" "$BAR"'
  t_check "$name: end-of-file notice" eval 't_send "$name" Space && shows "$name" "Bob Brown" &&
    t_send "$name" Space && shows "$name" "END OF LABEL FILE" && one_background "$name" "$want" &&
    t_send "$name" n && shows "$name" "$BAR"'
  COLS=100 ROWS=32
  t_check "$name: after a resize to ${COLS}x$ROWS" eval 'o_tmux resize-window -t "$name" -x $COLS -y $ROWS &&
    sleep 0.3 && shows "$name" "$BAR" && one_background "$name" "$want"'
  COLS=90 ROWS=30
}

for term in xterm-256color screen linux; do
  if ! t_have_term "$term"; then
    t_check "$term: terminfo entry installed" false
    continue
  fi
  tour "black-$term" "$term" 0
  tour "terminal-$term" "$term" T STIKR_BACKGROUND=terminal
done

# Without colours nothing changes: no colour is sent, the option notwithstanding.
T_TERM=xterm-256color t_start_logged nocolor "$COLS" "$ROWS" "$WORK" NO_COLOR=1 STIKR_BACKGROUND=black -- TEST.LBL
t_check "NO_COLOR: no colours sent" eval 'shows nocolor "$BAR" && sleep 0.2 &&
  ! perl -0777 -ne "exit(/\e\[[0-9;]*(3|4)[0-7]m/ ? 0 : 1)" "$T_DIR/nocolor.raw"'

t_done
