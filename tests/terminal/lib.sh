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

t_cleanup() {
  tmux -S "$T_SOCKET" kill-server >/dev/null 2>&1
  # The panes' shells may still be writing their last files for a moment.
  local try
  for try in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$T_DIR" 2>/dev/null && break
    sleep 0.1
  done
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

t_now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# t_start NAME COLS ROWS CWD [VAR=value ...] -- [ARGS ...]
# Runs the program in a new session; its exit code goes to $T_DIR/NAME.exit. The pane stays
# after the program ends so that what it left on the screen can be read.
t_start() {
  local name="$1" cols="$2" rows="$3" cwd="$4"
  shift 4
  local envs=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do envs+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  local script="$T_DIR/$name.sh"
  {
    echo 'cd "$1" || exit 99; shift'
    printf 'stty -g > %q 2>/dev/null\n' "$T_DIR/$name.stty-before"
    printf 'env LANG=C.UTF-8 LC_ALL= TERM=%q' "$T_TERM"
    local e
    for e in "${envs[@]}"; do printf ' %q' "$e"; done
    printf ' %q "$@"\n' "$T_BINARY"
    echo 'code=$?'
    printf 'stty -g > %q 2>/dev/null\n' "$T_DIR/$name.stty-after"
    printf 'echo "EXIT=$code" > %q\n' "$T_DIR/$name.exit"
    echo 'exec sleep 3600'
  } >"$script"
  rm -f "$T_DIR/$name.exit"
  local quoted="" a
  for a in "$cwd" "$@"; do quoted+=" $(printf '%q' "$a")"; done
  t_tmux new-session -d -s "$name" -x "$cols" -y "$rows" "bash $(printf '%q' "$script")$quoted"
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
  local deadline=$(( $(t_now_ms) + timeout ))
  while :; do
    if t_capture "$name" | grep -qF -- "$text"; then return 0; fi
    [ "$(t_now_ms)" -ge "$deadline" ] && return 1
    sleep 0.01
  done
}

# t_wait_exit NAME [TIMEOUT_MS]: waits for the program to end.
t_wait_exit() {
  local name="$1" timeout="${2:-5000}"
  local deadline=$(( $(t_now_ms) + timeout ))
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
t_show() {
  echo "---- pane $1 ----"
  t_capture "$1"
  echo "-----------------"
}

t_done() {
  echo "$T_PASSED passed, $T_FAILED failed"
  [ "$T_FAILED" -eq 0 ]
}
