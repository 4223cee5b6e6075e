#!/usr/bin/env bash
# stikr --ports and the configuration file: each port's target, where it comes from
# (environment over file over default) and whether it is ready now; a malformed line in the
# file stops --ports and the program alike, before the screen, naming the file and the line.
source "$(dirname "$0")/lib.sh"
t_require

XDG="$T_DIR/xdg"
CONF="$XDG/stikr/stikr.conf"
mkdir -p "$XDG/stikr" "$T_DIR/work"
LISTENER_PID=""
trap '[ -n "$LISTENER_PID" ] && kill "$LISTENER_PID" 2>/dev/null; t_cleanup' EXIT
( perl "$(dirname "$0")/tcp_listener.pl" "$T_DIR/port" "$T_DIR/got" & echo $! >"$T_DIR/listener.pid" )
LISTENER_PID="$(cat "$T_DIR/listener.pid")"
for i in $(seq 1 100); do [ -s "$T_DIR/port" ] && break; sleep 0.02; done
PORT="$(cat "$T_DIR/port")"

# ports [VAR=value ...]: stikr --ports with only those variables (and HOME, PATH) set,
# without a terminal; its output in $T_DIR/out, its stderr in $T_DIR/err, its status in CODE.
ports() {
  env -i PATH="$PATH" HOME="$T_DIR/home" "$@" setsid "$T_BINARY" --ports >"$T_DIR/out" 2>"$T_DIR/err" </dev/null
  CODE=$?
}
# row PORT: the line of that port in the table, blanks squeezed.
row() { grep "^$1 " "$T_DIR/out" | tr -s ' '; }

listed() {
  printf 'LPT1=socket://127.0.0.1:%s\n# LPT2 is overridden below\nlpt2 = %s\n' "$PORT" "$T_DIR/work/lpt2.prn" >"$CONF"
  ports XDG_CONFIG_HOME="$XDG" STIKR_LPT2="|cat >/dev/null"
  t_equal 0 "$CODE" && t_equal "" "$(cat "$T_DIR/err")" &&
    t_equal "Port From Status Target" "$(head -1 "$T_DIR/out" | tr -s ' ')" &&
    t_equal "LPT1 configuration file ready socket://127.0.0.1:$PORT" "$(row LPT1)" &&
    t_equal "LPT2 environment ready |cat >/dev/null" "$(row LPT2)" &&
    [[ "$(row LPT3)" == "LPT3 default "*" /dev/"*"lp2" ]] &&
    grep -qxF "Configuration file: $CONF" "$T_DIR/out" || { cat "$T_DIR/out"; return 1; }
}

not_ready_listed() {
  rm -f "$CONF"
  ports XDG_CONFIG_HOME="$XDG" STIKR_LPT1="socket://127.0.0.1:1" STIKR_LPT2="$T_DIR/no/such/dir/x.prn" \
    STIKR_LPT3="socket://127.0.0.1:$PORT"
  t_equal 0 "$CODE" &&
    t_equal "LPT1 environment not ready (refused) socket://127.0.0.1:1" "$(row LPT1)" &&
    t_equal "LPT2 environment not ready (directory missing) $T_DIR/no/such/dir/x.prn" "$(row LPT2)" &&
    t_equal "LPT3 environment ready socket://127.0.0.1:$PORT" "$(row LPT3)" || { cat "$T_DIR/out"; return 1; }
}

# The home's own file when XDG_CONFIG_HOME is not set.
home_file() {
  mkdir -p "$T_DIR/home/.config/stikr"
  printf 'LPT3=%s\n' "$T_DIR/work/lpt3.prn" >"$T_DIR/home/.config/stikr/stikr.conf"
  ports
  t_equal "LPT3 configuration file ready $T_DIR/work/lpt3.prn" "$(row LPT3)" &&
    grep -qxF "Configuration file: $T_DIR/home/.config/stikr/stikr.conf" "$T_DIR/out" ||
    { cat "$T_DIR/out"; return 1; }
}

bad_line_stops_ports() {
  printf 'LPT1=cups:Labels\n\nLPT2 cups:Other\n' >"$CONF"
  ports XDG_CONFIG_HOME="$XDG" STIKR_LPT2=/dev/null
  t_equal 78 "$CODE" && t_equal "" "$(cat "$T_DIR/out")" &&
    t_equal "stikr: $CONF:3: not KEY=value" "$(cat "$T_DIR/err")"
}

# On a terminal: the message and the exit status, and the screen never taken.
bad_line_stops_the_program() {
  printf 'LPT9=/dev/null\n' >"$CONF"
  t_start_watched bad 80 25 "$T_DIR/work" "XDG_CONFIG_HOME=$XDG" -- ONE.LBL
  t_go bad
  t_wait_exit bad 5000 || { t_show bad; return 1; }
  t_equal 78 "$(t_exit_code bad)" && t_modes_restored bad &&
    t_wait_text bad "stikr: $CONF:1: unknown setting 'LPT9'" 1000 &&
    t_equal "off" "$(grep -q $'\e\[?1049h' "$T_DIR/bad.out" && echo on || echo off)" || { t_show bad; return 1; }
}

t_check "--ports: targets, their sources and readiness" listed
t_check "--ports: ports that are not ready, and why" not_ready_listed
t_check "--ports: the file under HOME without XDG_CONFIG_HOME" home_file
t_check "--ports: a bad line ends it with 78, naming the file and line" bad_line_stops_ports
t_check "a bad line ends the program before the screen" bad_line_stops_the_program
t_done
