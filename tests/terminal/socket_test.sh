#!/usr/bin/env bash
# Network printers' raw ports (socket://HOST:PORT) as printer ports, against listeners of
# the test's own on 127.0.0.1, one tmux session per row, side by side:
# - a printer that listens gets the exact bytes of every run, one connection per run; one
#   row names the port in the configuration file instead of the environment;
# - a port where nobody listens: the not-ready notice, and no byte goes anywhere;
# - a printer that closes the connection in the middle of a run: the run-time report 160, the
#   reason on standard error once the terminal is back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/steps.sh"
t_require

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann\r\n\r\n' >"$WORK/ONE.LBL"
write_one_copy
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'

LISTENERS=()
trap 'for pid in "${LISTENERS[@]}"; do kill "$pid" 2>/dev/null; done; t_cleanup' EXIT
# listen NAME [LIMIT]: a listener whose bytes go to $T_DIR/NAME.got; sets PORT.
listen() {
  local name="$1" limit="${2:-}" i
  ( perl "$(dirname "$0")/tcp_listener.pl" "$T_DIR/$name.port" "$T_DIR/$name.got" $limit &
    echo $! >"$T_DIR/$name.pid" )
  LISTENERS+=("$(cat "$T_DIR/$name.pid")")
  : >"$T_DIR/$name.got"
  for i in $(seq 1 100); do [ -s "$T_DIR/$name.port" ] && break; sleep 0.02; done
  PORT="$(cat "$T_DIR/$name.port")"
}
# A port that was free a moment ago and where nobody listens.
free_port() { perl -MSocket -e 'socket(my $s, PF_INET, SOCK_STREAM, 0); bind($s, sockaddr_in(0, inet_aton("127.0.0.1"))); print((sockaddr_in(getsockname($s)))[0])'; }

connections() { cat "$T_DIR/$1.got.connections" 2>/dev/null | wc -l; }
same_bytes() {
  cmp -s "$1" "$2" && return 0
  echo "  $2: $(stat -c %s "$2") bytes, expected $(stat -c %s "$1")"
  return 1
}

# One copy, then three: every byte, one connection per run, all over once the bar is back.
prints() {
  local name="$1" out="$T_DIR/$1.got"
  bar_shown "$name" && press_until "$name" "Print single" p && t_send "$name" p || return 1
  # The bar comes back once the printer has acknowledged the run's last byte.
  sleep 0.2 && bar_shown "$name" && same_bytes "$T_DIR/one.copy" "$out" || return 1
  cat "$T_DIR/one.copy" "$T_DIR/one.copy" "$T_DIR/one.copy" "$T_DIR/one.copy" >"$T_DIR/$name.four"
  print_copies "$name" 3 && sleep 0.2 && bar_shown "$name" && same_bytes "$T_DIR/$name.four" "$out" &&
    t_equal 2 "$(connections "$name")" && quit "$name"
}

not_ready() {
  local name="$1"
  bar_shown "$name" && press_until "$name" "Print single" p && press_until "$name" "$NOTICE" p &&
    t_equal "Any key" "$(t_row_attrs "$name" 25 | t_highlights)" && press_until "$name" "$BAR" x &&
    quit "$name"
}

closes_mid_run() {
  local name="$1"
  # 999 copies are larger than the listener's window: the run cannot end before the close.
  bar_shown "$name" && print_copies "$name" 999 && t_wait_exit "$name" 8000 ||
    { echo "  the program did not end"; t_show "$name"; return 1; }
  t_equal 160 "$(t_exit_code "$name")" && t_modes_restored "$name" &&
    t_wait_text "$name" "Runtime error 160: Device write fault" 1000 &&
    t_wait_text "$name" "stikr: socket://127.0.0.1:$PORT_OF_CLOSING: connection lost: " 1000 ||
    { t_show "$name"; return 1; }
  t_equal 10 "$(stat -c %s "$T_DIR/$name.got")"
}

listen listens
t_start listens 80 25 "$WORK" "STIKR_LPT1=socket://127.0.0.1:$PORT" "XDG_CONFIG_HOME=$T_DIR/none" -- ONE.LBL
# The same through the configuration file.
listen configured
mkdir -p "$T_DIR/xdg/stikr"
printf '# the label printer\nLPT1 = socket://127.0.0.1:%s\n' "$PORT" >"$T_DIR/xdg/stikr/stikr.conf"
t_start configured 80 25 "$WORK" "XDG_CONFIG_HOME=$T_DIR/xdg" -- ONE.LBL
t_start refused 80 25 "$WORK" "STIKR_LPT1=socket://127.0.0.1:$(free_port)" "XDG_CONFIG_HOME=$T_DIR/none" -- ONE.LBL
listen closing 10
PORT_OF_CLOSING="$PORT"
t_start closing 80 25 "$WORK" "STIKR_LPT1=socket://127.0.0.1:$PORT" "XDG_CONFIG_HOME=$T_DIR/none" -- ONE.LBL

t_bg t_check "a listening printer gets every byte, one connection per run" prints listens
t_bg t_check "the same with the port in the configuration file" prints configured
t_bg t_check "a refused port: the not-ready notice" not_ready refused
t_bg t_check "a printer that closes mid-run: run-time error 160" closes_mid_run closing
t_bg_join
t_done
