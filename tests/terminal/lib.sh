# Helpers for the real-terminal tests: build/stikr in a detached tmux pane of a given size,
# keys sent with send-keys, the pane read back as text or with its attributes.
#
#   source "$(dirname "$0")/lib.sh"
#   t_start NAME COLS ROWS CWD [VAR=value ...] -- [stikr arguments ...]
#   t_wait_text NAME TEXT [TIMEOUT_MS]    t_send NAME KEYS...    t_exit_code NAME
#   t_check "what" CONDITION...           t_done   (prints the summary, sets the exit code)
#   t_capture NAME / t_capture_attrs NAME / t_row NAME N / t_highlights   (reading the pane)
#   t_wait_exit NAME [TIMEOUT_MS]  t_modes_restored NAME  t_program_pid NAME  t_type NAME TEXT
# T_TERM (default screen) is the terminal type the program is told; LANG is C.UTF-8.
#
# Every session runs on a private tmux server (its own socket, no configuration file), so
# the tests neither see nor disturb anybody's tmux.
#
# The time-outs of t_wait_text, t_wait_exit and every t_deadline are stretched T_PATIENCE times (3): a wait that
# passes ends as soon as its text or its end is there, and on a machine busy with the other
# tests' panes a screen can take seconds. A time that is what a check is about is measured
# with t_now_ms instead.

T_BINARY="${STIKR_BINARY:-}"
if [ -z "$T_BINARY" ]; then
  T_BINARY="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/stikr"
fi
T_DIR="$(mktemp -d "${TMPDIR:-/tmp}/stikr-terminal.XXXXXX")"
T_SOCKET="$T_DIR/tmux.sock"
T_PASSED=0
T_FAILED=0
# The terminal type inside the panes; tests may change it before t_start.
T_TERM="${T_TERM:-screen}"
T_PATIENCE="${T_PATIENCE:-3}"

t_cleanup() {
  local shells try
  shells="$(tmux -S "$T_SOCKET" list-panes -a -F '#{pane_pid}' 2>/dev/null)"
  tmux -S "$T_SOCKET" kill-server >/dev/null 2>&1
  # Each pane's shell outlives its program (see t_write_script): once the shells are gone,
  # so are the programs, a sanitizer build's leak check included.
  for try in $(seq 300); do
    t_any_alive $shells || break
    sleep 0.1
  done
  for try in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$T_DIR" 2>/dev/null && break
    sleep 0.1
  done
}

t_any_alive() {
  local pid
  for pid in "$@"; do [ -e "/proc/$pid" ] && return 0; done
  return 1
}
trap t_cleanup EXIT

t_tmux() { tmux -S "$T_SOCKET" -f /dev/null "$@"; }

t_require() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed" >&2
    exit 1
  fi
  if [ ! -x "$T_BINARY" ]; then
    echo "no program at $T_BINARY (set STIKR_BINARY)" >&2
    exit 1
  fi
}

# A spooler's stand-in that passes its input on at about 40 KB a second (2048 bytes every
# 50 ms): a run of 999 big copies lasts a minute, and what is on its way when Esc comes
# arrives well within the time an Esc is honoured in.
T_SLOW_READER='perl -e '\''$|=1; while (read(STDIN, $b, 2048)) { print $b; select(undef, undef, undef, 0.05) }'\'

t_now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# t_deadline MS: the time a wait of MS (stretched T_PATIENCE times) gives up at.
t_deadline() { echo $(( $(t_now_ms) + $1 * T_PATIENCE )); }

# t_start NAME COLS ROWS CWD [VAR=value ...] -- [ARGS ...]
# Runs the program in a new session; its exit code goes to $T_DIR/NAME.exit. The pane stays
# after the program ends so that what it left on the screen can be read.
t_start() {
  local name="$1" cols="$2" rows="$3" cwd="$4"
  shift 4
  t_split_arguments "$@"
  t_write_script "$name" plain "${T_ENVS[@]}"
  rm -f "$T_DIR/$name.exit"
  t_new_session "$name" "$cols" "$rows" "$cwd" "${T_ARGS[@]}"
}

# [VAR=value ...] -- [ARGS ...] into the arrays T_ENVS and T_ARGS.
t_split_arguments() {
  T_ENVS=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do T_ENVS+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  T_ARGS=("$@")
}

# t_write_script NAME plain|watched [VAR=value ...]: the script the pane of NAME runs. It
# starts the program with the environment given and keeps its exit code and the terminal
# modes around it; "watched" (see t_start_watched) waits for t_go, keeps `stty -a` too and
# reads the input left for the shell afterwards.
t_write_script() {
  local name="$1" watched="$2" e
  shift 2
  local base="$T_DIR/$name"
  {
    # When the terminal goes, the shell stays until the program has ended. Were it to end
    # first, the program's process group would be orphaned; a group with a stopped member
    # (a sanitizer build stops itself for its leak check at exit) then gets SIGHUP and
    # SIGCONT, and that SIGCONT leaves the leak check waiting for good, spinning.
    echo "trap 'hung_up=1' HUP"
    echo 'cd "$1" || exit 99; shift'
    if [ "$watched" = watched ]; then
      printf 'while [ ! -e %q ]; do sleep 0.01; done\n' "$base.go"
      printf 'stty -a > %q 2>/dev/null\n' "$base.stty-a-before"
    fi
    printf 'stty -g > %q 2>/dev/null\n' "$base.stty-before"
    printf 'env LANG=C.UTF-8 LC_ALL= TERM=%q' "$T_TERM"
    for e in "$@"; do printf ' %q' "$e"; done
    printf ' %q "$@"\n' "$T_BINARY"
    echo 'code=$?'
    [ "$watched" = watched ] && printf 'stty -a > %q 2>/dev/null\n' "$base.stty-a-after"
    printf 'stty -g > %q 2>/dev/null\n' "$base.stty-after"
    if [ "$watched" = watched ]; then
      # What the shell would read next: take it without echo and without waiting for Enter.
      echo 'modes=$(stty -g)'
      echo 'stty -icanon -echo min 0 time 2'
      printf 'dd bs=4096 count=1 status=none > %q\n' "$base.leaked"
      echo 'stty "$modes"'
    fi
    printf 'echo "EXIT=$code" > %q\n' "$base.exit"
    echo 'while [ -z "${hung_up:-}" ]; do sleep 1; done'
  } >"$base.sh"
}

# t_new_session NAME COLS ROWS CWD [ARGS ...]: a detached session running NAME's script.
t_new_session() {
  local name="$1" cols="$2" rows="$3"
  shift 3
  local quoted="" a
  for a in "$@"; do quoted+=" $(printf '%q' "$a")"; done
  t_tmux new-session -d -s "$name" -x "$cols" -y "$rows" "bash $(printf '%q' "$T_DIR/$name.sh")$quoted"
}

t_send() { local name="$1"; shift; t_tmux send-keys -t "$name" "$@"; }
# Literal text (no key names).
t_type() { t_tmux send-keys -t "$1" -l "$2"; }

t_capture() { t_tmux capture-pane -p -t "$1"; }
# With escape sequences for the attributes of each cell.
t_capture_attrs() { t_tmux capture-pane -p -e -t "$1"; }
# One row, 1-based.
t_row() { t_capture "$1" | sed -n "${2}p"; }
t_row_attrs() { t_capture_attrs "$1" | sed -n "${2}p"; }

# t_wait_text NAME TEXT [TIMEOUT_MS]: waits until the pane shows TEXT; fails after the time-out.
t_wait_text() {
  local name="$1" text="$2" timeout="${3:-5000}"
  local deadline
  deadline=$(t_deadline "$timeout")
  while :; do
    if t_capture "$name" | grep -qF -- "$text"; then return 0; fi
    [ "$(t_now_ms)" -ge "$deadline" ] && return 1
    sleep 0.01
  done
}

# t_wait_exit NAME [TIMEOUT_MS]: waits for the program to end.
t_wait_exit() {
  local name="$1" timeout="${2:-5000}"
  local deadline
  deadline=$(t_deadline "$timeout")
  while [ ! -s "$T_DIR/$name.exit" ]; do
    [ "$(t_now_ms)" -ge "$deadline" ] && return 1
    sleep 0.02
  done
}

# The program's exit code, or "running".
t_exit_code() {
  if [ -s "$T_DIR/$1.exit" ]; then sed -n 's/^EXIT=//p' "$T_DIR/$1.exit"; else echo running; fi
}

# The terminal's modes before the program started and after it ended are the same.
t_modes_restored() {
  [ -s "$T_DIR/$1.stty-before" ] && cmp -s "$T_DIR/$1.stty-before" "$T_DIR/$1.stty-after"
}

# The pid of the program running in the pane: the only child of the pane's shell (found
# through /proc, so that no process tools are needed).
t_program_pid() {
  local shell_pid stat line rest
  shell_pid="$(t_tmux display-message -p -t "$1" '#{pane_pid}')"
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    rest="${line##*) }"  # after the command name: state, parent pid, ...
    set -- $rest
    if [ "${2:-}" = "$shell_pid" ]; then
      stat="${stat#/proc/}"
      echo "${stat%/stat}"
      return 0
    fi
  done
  return 1
}

# The highlighted runs of a line captured with t_row_attrs, separated by "|": cells shown in
# reverse video or on a background other than the default or black.
t_highlights() {
  perl -CS -Mutf8 -e '
    my $line = join("", <STDIN>); chomp $line;
    my ($rev, $bg) = (0, -1); my ($out, $run) = ("", "");
    my @runs;
    while (length $line) {
      if ($line =~ s/^\e\[([0-9;:]*)m//) {
        my @p = split /;/, ($1 eq "" ? "0" : $1);
        while (@p) {
          my $v = shift @p;
          if ($v eq "" || $v == 0) { ($rev, $bg) = (0, -1) }
          elsif ($v == 7) { $rev = 1 } elsif ($v == 27) { $rev = 0 }
          elsif ($v >= 40 && $v <= 47) { $bg = $v - 40 } elsif ($v == 49) { $bg = -1 }
          elsif ($v >= 100 && $v <= 107) { $bg = $v - 92 }
          elsif ($v == 48 || $v == 38) { my $k = shift @p; if ($k == 5) { my $c = shift @p; $bg = $c if $v == 48 } else { shift @p; shift @p; shift @p; $bg = 99 if $v == 48 } }
        }
        next;
      }
      if ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]//) { next }
      my $ch = substr($line, 0, 1, "");
      my $lit = $rev ? ($bg <= 0) : ($bg > 0);
      if ($lit) { $run .= $ch } elsif (length $run) { push @runs, $run; $run = "" }
    }
    push @runs, $run if length $run;
    print join("|", @runs), "\n";'
}

# t_check "description" COMMAND...: runs the command as a test case and counts the result.
t_check() {
  local what="$1"
  shift
  if "$@"; then
    T_PASSED=$((T_PASSED + 1))
    echo "ok: $what"
  else
    T_FAILED=$((T_FAILED + 1))
    echo "FAILED: $what"
  fi
}

# t_equal EXPECTED ACTUAL: for t_check; shows both when they differ.
t_equal() {
  if [ "$1" = "$2" ]; then return 0; fi
  printf '  expected: [%s]\n  actual:   [%s]\n' "$1" "$2"
  return 1
}

# Shows a pane in the log (for failures).
# t_field ROW N: field N (from 0) of a table row whose fields are separated by "|".
t_field() { local f; IFS='|' read -r -a f <<<"$1"; echo "${f[$2]}"; }

t_show() {
  echo "---- pane $1 ----"
  t_capture "$1"
  echo "-----------------"
}

t_done() {
  echo "$T_PASSED passed, $T_FAILED failed"
  [ "$T_FAILED" -eq 0 ]
}

# ---- The terminal around an end of the program.
#   t_start_watched NAME COLS ROWS CWD [VAR=value ...] -- [ARGS ...]
# Starts like t_start, and besides records everything the program writes to the pane
# (NAME.out), `stty -a` before and after the program (NAME.stty-a-before, NAME.stty-a-after),
# the pane's mode flags before it starts (NAME.flags-before) and the input that is waiting
# for the shell once the program has ended (NAME.leaked), read without waiting for a line end.
# The program starts at t_go NAME: keys typed before that wait in the terminal for it.
T_FLAGS='cursor=#{cursor_flag} keypad=#{keypad_flag} keypad_cursor=#{keypad_cursor_flag} alternate=#{alternate_on} insert=#{insert_flag} origin=#{origin_flag} wrap=#{wrap_flag} mouse=#{mouse_any_flag}'

t_start_watched() {
  local name="$1" cols="$2" rows="$3" cwd="$4"
  shift 4
  t_split_arguments "$@"
  t_write_script "$name" watched "${T_ENVS[@]}"
  local base="$T_DIR/$name"
  rm -f "$base.exit" "$base.go" "$base.out" "$base.leaked"
  t_new_session "$name" "$cols" "$rows" "$cwd" "${T_ARGS[@]}"
  t_tmux pipe-pane -t "$name" "cat >$(printf '%q' "$base.out")"
  t_tmux display-message -p -t "$name" "$T_FLAGS" >"$base.flags-before"
}

# Lets the program of a t_start_watched session start.
t_go() { : >"$T_DIR/$1.go"; }

# The pane's mode flags now (cursor shown, keypad modes, alternate screen, ...).
t_pane_flags() { t_tmux display-message -p -t "$1" "$T_FLAGS"; }

# t_flags_restored NAME [TIMEOUT_MS]: the pane's mode flags are back to what they were before
# the program (given a moment for tmux to take in the program's last output).
t_flags_restored() {
  local name="$1" timeout="${2:-1000}"
  local deadline=$(( $(t_now_ms) + timeout ))
  while [ "$(t_pane_flags "$name")" != "$(cat "$T_DIR/$name.flags-before")" ]; do
    if [ "$(t_now_ms)" -ge "$deadline" ]; then
      t_equal "$(cat "$T_DIR/$name.flags-before")" "$(t_pane_flags "$name")"
      return 1
    fi
    sleep 0.02
  done
}

# The whole `stty -a` after the program is the one before it.
t_stty_all_restored() {
  [ -s "$T_DIR/$1.stty-a-before" ] || { echo "  no stty -a before"; return 1; }
  diff "$T_DIR/$1.stty-a-before" "$T_DIR/$1.stty-a-after" >/dev/null && return 0
  diff "$T_DIR/$1.stty-a-before" "$T_DIR/$1.stty-a-after" | sed 's/^/  /'
  return 1
}

# Nothing typed while the program ended was left for the shell.
t_nothing_leaked() {
  [ -e "$T_DIR/$1.leaked" ] || { echo "  the input was not read"; return 1; }
  [ ! -s "$T_DIR/$1.leaked" ] && return 0
  echo "  left for the shell: $(od -An -c "$T_DIR/$1.leaked" | tr -s ' ')"
  return 1
}

# t_mode_switched_off NAME ON OFF: in what the program wrote, the sequence ON (a mode switched
# on) is never the last word: OFF comes after its last use. True when ON is empty or never sent.
t_mode_switched_off() {
  local out="$T_DIR/$1.out" on="$2" off="$3"
  [ -n "$on" ] || return 0
  perl -0777 -e '
    my ($file, $on, $off) = @ARGV;
    open my $f, "<:raw", $file or exit 1;
    my $text = <$f> // "";
    my $lastOn = rindex($text, $on);
    exit 0 if $lastOn < 0;
    exit(rindex($text, $off) > $lastOn ? 0 : 1);' "$out" "$on" "$off"
}

# ---- Terminal types, locales and the look of the screen.
#   t_have_term TERM            the terminfo entry of TERM exists on this machine
#   t_start_logged NAME ...     as t_start; what the program writes is kept in NAME.raw
#   t_send_cap NAME TERM CAP    sends the bytes TERM's terminfo gives for CAP (kf1, khome, ...)
#   t_send_bytes NAME TEXT      sends TEXT as exact bytes (no key names, no translation)
#   t_screen NAME [text|lit|state]
#       text:  the pane's text, with the cells drawn from the terminal's line-drawing set
#              (shift out / alternate character set) shown as the glyphs they stand for;
#       lit:   per row, the highlighted runs as t_highlights gives them ("" for none);
#       state: per row the text and the runs of cell attributes (the colour of a blank's
#              foreground not counted: it cannot be seen), then the cursor's column, row and
#              visibility. Two equal states look the same.
#   t_bg NAME FUNCTION [ARGS ...] / t_bg_join
#       runs FUNCTION in the background (its t_check lines go to a log of its own); t_bg_join
#       waits for all of them, prints their logs in the order they were started and counts
#       their results as if they had run here.
# To run the program in another locale, pass LANG=... LC_ALL=... as VAR=value to t_start or
# t_start_logged: they come after the default C.UTF-8 and win.

t_have_term() { infocmp "$1" >/dev/null 2>&1; }

# t_start_logged NAME COLS ROWS CWD [VAR=value ...] -- [ARGS ...]: as t_start, and every byte
# the program writes to the terminal is kept in $T_DIR/NAME.raw (the recording runs before
# the program starts).
t_start_logged() {
  t_start_watched "$@"
  ln -sf "$T_DIR/$1.out" "$T_DIR/$1.raw"
  t_go "$1"
}

t_send_bytes() {
  local hex
  hex="$(printf '%s' "$2" | od -An -v -tx1)"
  # shellcheck disable=SC2086
  [ -n "$hex" ] && t_tmux send-keys -t "$1" -H $hex
}

t_send_cap() {
  local value
  value="$(tput -T "$2" "$3" 2>/dev/null)" || return 1
  [ -n "$value" ] || return 1
  t_send_bytes "$1" "$value"
}

t_screen() {
  local name="$1" mode="${2:-text}" cursor=""
  [ "$mode" = state ] &&
    cursor="$(t_tmux display-message -p -t "$name" '#{cursor_x},#{cursor_y},#{cursor_flag}')"
  t_tmux capture-pane -p -e -N -t "$name" | perl -CS -Mutf8 -e '
    my ($mode, $cursor) = @ARGV;
    my %acs = ("`" => "◆", a => "▒", f => "°", g => "±", h => "▒", i => "␋", j => "┘",
      k => "┐", l => "┌", m => "└", n => "┼", o => "⎺", p => "⎻", q => "─", r => "⎼",
      s => "⎽", t => "├", u => "┤", v => "┴", w => "┬", x => "│", y => "≤", z => "≥",
      "{" => "π", "|" => "≠", "}" => "£", "~" => "·", "+" => "→", "," => "←", "-" => "↑",
      "." => "↓", "0" => "█");
    my %a = (fg => -1, bg => -1, bold => 0, dim => 0, ul => 0, blink => 0, rev => 0, acs => 0);
    sub reset_attrs { @a{qw(fg bg bold dim ul blink rev)} = (-1, -1, 0, 0, 0, 0, 0) }
    sub sgr {
      my @p = split /[;:]/, ($_[0] eq "" ? "0" : $_[0]);
      while (@p) {
        my $v = shift @p; $v = 0 if $v eq "";
        if ($v == 0) { reset_attrs() }
        elsif ($v == 1) { $a{bold} = 1 } elsif ($v == 2) { $a{dim} = 1 }
        elsif ($v == 4) { $a{ul} = 1 } elsif ($v == 5) { $a{blink} = 1 }
        elsif ($v == 7) { $a{rev} = 1 } elsif ($v == 22) { @a{qw(bold dim)} = (0, 0) }
        elsif ($v == 24) { $a{ul} = 0 } elsif ($v == 25) { $a{blink} = 0 }
        elsif ($v == 27) { $a{rev} = 0 }
        elsif ($v >= 30 && $v <= 37) { $a{fg} = $v - 30 } elsif ($v == 39) { $a{fg} = -1 }
        elsif ($v >= 40 && $v <= 47) { $a{bg} = $v - 40 } elsif ($v == 49) { $a{bg} = -1 }
        elsif ($v >= 90 && $v <= 97) { $a{fg} = $v - 82 }
        elsif ($v >= 100 && $v <= 107) { $a{bg} = $v - 92 }
        elsif ($v == 38 || $v == 48) {
          my $k = shift @p // 5; my $c;
          if ($k == 5) { $c = shift @p // 0 } else { $c = "rgb" . join(",", splice(@p, 0, 3)) }
          $a{$v == 38 ? "fg" : "bg"} = $c;
        }
      }
    }
    my (@text, @lit, @state);
    while (my $line = <STDIN>) {
      chomp $line;
      my @cells;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;:]*)m//) { sgr($1); next }
        if ($line =~ s/^\x0e//) { $a{acs} = 1; next }
        if ($line =~ s/^\x0f//) { $a{acs} = 0; next }
        if ($line =~ s/^\e\([0B]//) { next }
        if ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]//) { next }
        my $ch = substr($line, 0, 1, "");
        $ch = $acs{$ch} if $a{acs} && exists $acs{$ch};
        my $bg = $a{bg} =~ /^-?\d+$/ ? $a{bg} : 99;
        my $lit = $a{rev} ? ($bg <= 0) : ($bg > 0);
        my $key = join("", map { $a{$_} ? substr($_, 0, 1) : "." } qw(bold dim ul blink rev))
          . "/" . ($ch eq " " ? "" : $a{fg}) . "/" . $a{bg};
        push @cells, [$ch, $lit, $key];
      }
      my $t = join("", map { $_->[0] } @cells); $t =~ s/ +$//;
      # Blanks at the end of a row that show nothing: tmux keeps only those written, not
      # those erased, and the two cannot be told apart on the screen.
      pop @cells while @cells && $cells[-1][0] eq " " && $cells[-1][2] =~ m{^[.b][.d]\.[.b]\./[^/]*/(-1|0)$};
      push @text, $t;
      my @runs; my $run = "";
      for my $c (@cells) {
        if ($c->[1]) { $run .= $c->[0] } elsif (length $run) { push @runs, $run; $run = "" }
      }
      push @runs, $run if length $run;
      push @lit, join("|", @runs);
      my ($s, $prev, $count) = ("", undef, 0);
      for my $c (@cells) {
        if (defined $prev && $prev eq $c->[2]) { $count++; next }
        $s .= " $prev*$count" if defined $prev;
        ($prev, $count) = ($c->[2], 1);
      }
      $s .= " $prev*$count" if defined $prev;
      push @state, "$t\t$s";
    }
    if ($mode eq "lit") { print "$_\n" for @lit }
    elsif ($mode eq "state") { print "$_\n" for @state; print "cursor $cursor\n" }
    else { print "$_\n" for @text }' "$mode" "$cursor"
}

T_BG_NAMES=()
T_BG_MAX="${T_BG_MAX:-8}"  # at most this many at once
t_bg() {
  while [ "$(jobs -rp | wc -l)" -ge "$T_BG_MAX" ]; do wait -n; done
  local log="$T_DIR/bg.${#T_BG_NAMES[@]}.log"
  T_BG_NAMES+=("$log")
  ( T_PASSED=0; T_FAILED=0; "$@"; echo "T_RESULT $T_PASSED $T_FAILED" ) >"$log" 2>&1 &
}

t_bg_join() {
  wait
  local log line
  for log in "${T_BG_NAMES[@]}"; do
    while IFS= read -r line; do
      if [[ "$line" == "T_RESULT "* ]]; then
        set -- $line
        T_PASSED=$((T_PASSED + $2))
        T_FAILED=$((T_FAILED + $3))
      else
        printf '%s\n' "$line"
      fi
    done <"$log"
    # A background run that died before its summary counts as a failure.
    grep -q '^T_RESULT ' "$log" || { T_FAILED=$((T_FAILED + 1)); echo "FAILED: $log ended early"; }
  done
  T_BG_NAMES=()
}

# The number of bytes typed into the pane that nobody has read yet (FIONREAD on its
# terminal; in line mode only whole lines count).
t_pending_input() {
  perl -MFcntl -e '
    sysopen(my $tty, $ARGV[0], O_RDONLY | O_NOCTTY | O_NONBLOCK) or exit 1;
    my $count = pack("i", 0);
    ioctl($tty, 0x541B, $count) or exit 1;
    print unpack("i", $count), "\n";' "$(t_tmux display-message -p -t "$1" '#{pane_tty}')"
}
