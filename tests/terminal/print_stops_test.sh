#!/usr/bin/env bash
# --print against printers that hold it up, and how it ends; the signal cases are timed
# against their bound of 1 s after the signal:
# - a socket printer that accepts and never reads: SIGINT, SIGTERM or SIGHUP ends the run
#   (130, 143, 129), a second signal at once, with the counts and the next label;
# - a SIGINT while the connect gets no answer: 130, not "not ready";
# - a CUPS scheduler that takes connections and never answers (stopped): --ports answers
#   within 5 s, and a signal ends --print; stopped in the middle of a job, the job that
#   cannot be finished is 160 with the reason, and no copies are claimed;
# - a FIFO read slowly: Ctrl-C ends the run, the summary counts only what the reader took;
# - the reader of the output goes away: one line and exit 141;
# - a job the scheduler refuses and a printer that breaks the connection: the reason on
#   stderr, as on the screen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_lib.sh"
t_require
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; kill -CONT "$p" 2>/dev/null; done; cups_stop; t_cleanup' EXIT

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann\r\n\r\nBob\r\n\r\n' >"$WORK/T.LBL"
# 200 labels, their copies all of one size.
for i in $(seq 1 200); do printf 'L%04d\r\n\r\n' "$i"; done >"$WORK/MANY.LBL"
COPY_BYTES="$(cd "$WORK" && "$T_BINARY" --print --quiet --labels 1 --output - MANY.LBL | wc -c)"
# Many copies for a long job.
for i in $(seq 1 20000); do printf 'Label number %05d\r\nSecond line\r\n\r\n' "$i"; done >"$WORK/LONG.LBL"

# peer NAME MODE: a silent printer (silent_peer.pl); its port in PORT.
peer() {
  ( perl "$(dirname "$0")/silent_peer.pl" "$T_DIR/$1.port" "$2" & echo $! >"$T_DIR/$1.pid" )
  PIDS+=("$(cat "$T_DIR/$1.pid")")
  for i in $(seq 1 100); do [ -s "$T_DIR/$1.port" ] && break; sleep 0.05; done
  PORT="$(cat "$T_DIR/$1.port")"
}

# run_signalled TARGET SIGNALS... -- ARGS...: stikr --print ARGS with LPT1 = TARGET in the
# background; each signal is sent after the pause before it ("0.5 INT 0.3 INT"). Its exit
# status in CODE, stderr in $T_DIR/err, and the time from the first signal to the end in MS.
run_signalled() {
  local target="$1" pause sig first=0 pid
  shift
  local plan=()
  while [ "$1" != -- ]; do plan+=("$1"); shift; done
  shift
  (cd "$WORK" && exec env -i PATH="$PATH" HOME="$T_DIR" XDG_CONFIG_HOME="$T_DIR/none" CUPS_SERVER="$CUPS_SERVER" \
    STIKR_LPT1="$target" "$T_BINARY" --print "$@" >"$T_DIR/out" 2>"$T_DIR/err" </dev/null) &
  pid=$!
  set -- "${plan[@]}"
  while [ $# -ge 2 ]; do
    sleep "$1"
    [ "$first" = 0 ] && first=$(t_now_ms)
    kill -"$2" "$pid" 2>/dev/null
    shift 2
  done
  wait "$pid"
  CODE=$?
  MS=$(( $(t_now_ms) - first ))
}
within() {
  [ "$MS" -le "$1" ] && return 0
  echo "  ended $MS ms after the signal, bound $1 ms"
  return 1
}

peer silent accept
SILENT="$PORT"
silent_printer() {
  local sig code
  for sig in INT:130 TERM:143 HUP:129; do
    code="${sig#*:}" sig="${sig%:*}"
    run_signalled "socket://127.0.0.1:$SILENT" 0.5 "$sig" -- --copies 999 T.LBL
    t_equal "$code" "$CODE" && within 1000 &&
      grep -q "^Stopped by SIG$sig: printed .*; the next label is [12]\$" "$T_DIR/err" || { cat "$T_DIR/err"; return 1; }
  done
}
t_check "a socket printer that never reads: one signal ends the run within 1 s" silent_printer

second_signal() {
  run_signalled "socket://127.0.0.1:$SILENT" 0.5 INT 0.2 INT -- --copies 999 T.LBL
  t_equal 130 "$CODE" && within 400 &&
    grep -qE '^stikr: stopped at once; the printer may hold part of a copy; printed [0-9]+ labels?, [0-9]+ cop(y|ies), on LPT1( \(label 1 got [0-9]+ of its copies\))?; the next label is [12]$' \
      "$T_DIR/err" || { cat "$T_DIR/err"; return 1; }
}
t_check "a second signal: stopped at once, with the counts and the next label" second_signal

peer unanswered backlog
unanswered_connect() {
  run_signalled "socket://127.0.0.1:$PORT" 0.5 INT -- T.LBL
  t_equal 130 "$CODE" && within 1000 &&
    t_equal "stikr: stopped by SIGINT before the first label; nothing was printed" "$(cat "$T_DIR/err")"
}
t_check "SIGINT during a connect that gets no answer: 130 within 1 s" unanswered_connect

cups_start || exit 1
cups_queue Idle && cups_queue Forbidden || exit 1
lpadmin -p Forbidden -u "deny:$(id -un)"

refused_job() {
  run_signalled cups:Forbidden -- T.LBL
  t_equal 160 "$CODE" && grep -q "^stikr: Runtime error 160: Device write fault" "$T_DIR/err" &&
    grep -q "^stikr: cups:Forbidden: the job could not be created: ." "$T_DIR/err" || { cat "$T_DIR/err"; return 1; }
}
t_check "a job the scheduler refuses: 160 and CUPS's reason on stderr" refused_job

# The scheduler stopped with SIGSTOP takes connections and never answers.
unanswering_scheduler() {
  local start sig code
  kill -STOP "$CUPS_PID"
  start=$(t_now_ms)
  env -i PATH="$PATH" HOME="$T_DIR" XDG_CONFIG_HOME="$T_DIR/none" CUPS_SERVER="$CUPS_SERVER" STIKR_LPT1=cups:Idle \
    "$T_BINARY" --ports 1 >"$T_DIR/out" 2>&1
  code=$?
  MS=$(( $(t_now_ms) - start ))
  t_equal 8 "$code" && within 5500 &&
    t_equal "LPT1 environment not ready (the scheduler does not answer) cups:Idle" "$(grep '^LPT1' "$T_DIR/out" | tr -s ' ')" ||
    { kill -CONT "$CUPS_PID"; return 1; }
  for sig in INT:130 TERM:143 HUP:129; do
    code="${sig#*:}" sig="${sig%:*}"
    run_signalled cups:Idle 0.3 "$sig" -- T.LBL
    t_equal "$code" "$CODE" && within 1000 || { kill -CONT "$CUPS_PID"; cat "$T_DIR/err"; return 1; }
  done
  kill -CONT "$CUPS_PID"
}
t_check "a scheduler that never answers: --ports within 5 s, a signal ends --print within 1 s" unanswering_scheduler

# The scheduler is stopped once the job's document has begun to arrive (the request is
# spooled as it comes).
stop_at_the_document() {
  local i
  for i in $(seq 1 2000); do
    [ -n "$(find "$CUPS_DIR/spool" -maxdepth 1 -type f -size +0 2>/dev/null | head -1)" ] && break
    sleep 0.005
  done
  kill -STOP "$CUPS_PID"
  : >"$T_DIR/stopped"
}
stopped_mid_job() {
  rm -f "$T_DIR/stopped"
  stop_at_the_document &
  run_signalled cups:Idle 0.5 INT -- --copies 100 LONG.LBL
  wait
  [ -e "$T_DIR/stopped" ] || { echo "  the scheduler was not stopped in time"; return 1; }
  kill -CONT "$CUPS_PID"
  t_equal 160 "$CODE" && within 1100 && grep -q "^stikr: cups:Idle: the job could not be " "$T_DIR/err" &&
    ! grep -q "^Printed\|^Stopped by" "$T_DIR/err" || { cat "$T_DIR/err"; return 1; }
}
t_check "the scheduler stopped mid-job: 160 with the reason, no copies claimed" stopped_mid_job

# A FIFO whose reader takes 100 bytes every 50 ms (2 KB/s) through a pipe of 4 KB.
slow_fifo() {
  local fifo="$T_DIR/slow.fifo" copies reader
  mkfifo "$fifo"
  # Opened without waiting, so that the pipe is made small before any writer comes.
  perl -MFcntl -e 'alarm 30; sysopen(my $f, $ARGV[0], O_RDONLY | O_NONBLOCK) or die; fcntl($f, 1031, 4096) or die;
    fcntl($f, F_SETFL, 0); open(my $o, ">", $ARGV[1]) or die; binmode $o; $| = 1; my ($n, $b);
    select(undef, undef, undef, 0.01) until ($n = sysread($f, $b, 100));
    do { syswrite($o, $b, $n); select(undef, undef, undef, 0.05) } while ($n = sysread($f, $b, 100));' \
    "$fifo" "$T_DIR/slow.got" &
  reader=$!
  for i in $(seq 1 100); do [ -e "/proc/$reader/fd/3" ] && break; sleep 0.02; done  # the FIFO is open
  run_signalled "$fifo" 3 INT -- --copies 5 MANY.LBL
  wait "$reader"
  t_equal 130 "$CODE" && within 1000 || { cat "$T_DIR/err"; return 1; }
  copies="$(sed -n 's/^Stopped by SIGINT: printed [0-9]* labels\?, \([0-9]*\) cop.*/\1/p' "$T_DIR/err")"
  [ -n "$copies" ] || { cat "$T_DIR/err"; return 1; }
  # The reader got every copy counted, and at most a part of the copy in progress besides.
  local got counted
  got="$(stat -c %s "$T_DIR/slow.got")" counted=$(( copies * COPY_BYTES ))
  [ "$got" -ge "$counted" ] && [ "$got" -lt $(( counted + COPY_BYTES )) ] ||
    { echo "  the reader got $got bytes; the summary counts $copies copies ($counted bytes)"; cat "$T_DIR/err"; return 1; }
}
t_check "Ctrl-C on a slow FIFO: 130 within 1 s, counting what the reader took" slow_fifo

# The progress bar on a terminal, while a FIFO takes the run at 20 KB/s: it moves several
# times in 2 s, in which less than 64 KB go.
bar_moves() {
  local fifo="$T_DIR/bar.fifo" reader shown=() i
  mkfifo "$fifo"
  perl -MFcntl -e 'alarm 30; sysopen(my $f, $ARGV[0], O_RDONLY | O_NONBLOCK) or die; fcntl($f, F_SETFL, 0); my ($n, $b);
    select(undef, undef, undef, 0.01) until ($n = sysread($f, $b, 1000));
    select(undef, undef, undef, 0.05) while ($n = sysread($f, $b, 1000));' "$fifo" &
  reader=$!
  for i in $(seq 1 100); do [ -e "/proc/$reader/fd/3" ] && break; sleep 0.02; done  # the FIFO is open
  PIDS+=("$reader")
  t_start bar 80 25 "$WORK" "STIKR_LPT1=$fifo" "XDG_CONFIG_HOME=$T_DIR/none" -- --print --copies 50 MANY.LBL
  t_wait_text bar " copies, " 3000 || { t_show bar; return 1; }
  for i in 1 2 3 4 5; do
    shown+=("$(t_capture bar | grep -o '[0-9]*/10000 copies')")
    sleep 0.5
  done
  kill "$reader" 2>/dev/null
  [ "$(printf '%s\n' "${shown[@]}" | sort -u | wc -l)" -ge 3 ] || { echo "  the bar showed: ${shown[*]}"; t_show bar; return 1; }
}
t_check "the progress bar moves with the copies on a slow printer" bar_moves

closed_output() {
  (cd "$WORK" && env -i PATH="$PATH" HOME="$T_DIR" XDG_CONFIG_HOME="$T_DIR/none" \
    "$T_BINARY" --print --copies 999 --output - LONG.LBL 2>"$T_DIR/err" | head -c 10 >/dev/null; exit "${PIPESTATUS[0]}")
  CODE=$?
  t_equal 141 "$CODE" && grep -qxE 'stikr: the output was closed after [0-9]+ labels?; the next label is [0-9]+' "$T_DIR/err" &&
    t_equal 1 "$(wc -l <"$T_DIR/err")" || { cat "$T_DIR/err"; return 1; }
  run_signalled "|head -c 10 >/dev/null" -- --copies 999 LONG.LBL
  t_equal 141 "$CODE" && grep -qxE 'stikr: the output was closed after [0-9]+ labels?; the next label is [0-9]+' "$T_DIR/err" ||
    { cat "$T_DIR/err"; return 1; }
}
t_check "the output's reader goes away: one line, exit 141" closed_output

lost_connection() {
  ( perl "$(dirname "$0")/tcp_listener.pl" "$T_DIR/closing.port" "$T_DIR/closing.got" 10 & echo $! >"$T_DIR/closing.pid" )
  PIDS+=("$(cat "$T_DIR/closing.pid")")
  for i in $(seq 1 100); do [ -s "$T_DIR/closing.port" ] && break; sleep 0.05; done
  local port
  port="$(cat "$T_DIR/closing.port")"
  run_signalled "socket://127.0.0.1:$port" -- --copies 999 LONG.LBL
  t_equal 160 "$CODE" && grep -q "^stikr: Runtime error 160: Device write fault" "$T_DIR/err" &&
    grep -q "^stikr: socket://127.0.0.1:$port: connection lost: " "$T_DIR/err" || { cat "$T_DIR/err"; return 1; }
}
t_check "a printer that breaks the connection: 160 and \"connection lost\" on stderr" lost_connection
t_done
