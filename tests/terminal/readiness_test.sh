#!/usr/bin/env bash
# Why a port is not ready, produced for real and read in `--ports 1` and `--print` alike:
# CUPS queues of the test's own scheduler (cups_lib.sh) that are stopped with a reason, refuse
# jobs, were deleted, are out of media, or whose scheduler is gone; a socket printer that
# refuses, does not answer the connect, or whose host does not exist; a device that is missing
# or may not be written; a file whose directory is missing or read-only, or that is read-only.
# Also: --ports N and its exit status, a bare word as a target, a malformed socket target,
# the label file itself as the target, and control characters of a target shown escaped.
# As root, the program runs as nobody, so that the permissions apply.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_lib.sh"
t_require
PEER_PID=""
trap '[ -n "$PEER_PID" ] && kill "$PEER_PID" 2>/dev/null; cups_stop; t_cleanup' EXIT

WORK="$T_DIR/work"
mkdir -p "$WORK/ro-dir" "$T_DIR/home"
printf 'Ann\r\n\r\n' >"$WORK/T.LBL"
ln -s T.LBL "$WORK/link.lbl"
ln "$WORK/T.LBL" "$WORK/hard.lbl"
: >"$WORK/ro.prn"
chmod 444 "$WORK/ro.prn"
chmod 555 "$WORK/ro-dir"
chmod 777 "$WORK"
chmod 666 "$WORK/T.LBL"  # writable: only being the label file keeps it from being printed on

cups_start || exit 1
for q in Jammed Rejecting Deleted Media Labels; do cups_queue "$q" || exit 1; done
cupsdisable -r "paper jam" Jammed
cupsreject Rejecting
lpadmin -x Deleted
cups_fault Media 'STATE: +media-empty-error' || exit 1

# A printer whose queue of waiting connections is full: a connect gets no answer.
( perl "$(dirname "$0")/silent_peer.pl" "$T_DIR/silent.port" backlog & echo $! >"$T_DIR/silent.pid" )
PEER_PID="$(cat "$T_DIR/silent.pid")"
for i in $(seq 1 100); do [ -s "$T_DIR/silent.port" ] && break; sleep 0.05; done
SILENT="$(cat "$T_DIR/silent.port")"
FREE="$(perl -MSocket -e 'socket(my $s, PF_INET, SOCK_STREAM, 0); bind($s, sockaddr_in(0, inet_aton("127.0.0.1"))); print((sockaddr_in(getsockname($s)))[0])')"

AS=()
[ "$(id -u)" = 0 ] && AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
# stikr ARGS... with LPT1 = $TARGET: stdout in $T_DIR/out, stderr in $T_DIR/err, status in CODE.
stikr() {
  (cd "$WORK" && env -i PATH="$PATH" HOME="$T_DIR/home" XDG_CONFIG_HOME="$T_DIR/none" \
    CUPS_SERVER="${SERVER:-$CUPS_SERVER}" STIKR_LPT1="$TARGET" ${LPT2:+STIKR_LPT2="$LPT2"} \
    "${AS[@]}" "$T_BINARY" "$@" >"$T_DIR/out" 2>"$T_DIR/err" </dev/null)
  CODE=$?
}
row() { grep "^$1 " "$T_DIR/out" | tr -s ' '; }

# The reason in --ports 1 (exit 8) and in --print (exit 8, nothing written anywhere).
not_ready() {
  local target="$1" reason="$2"
  TARGET="$target" stikr --ports 1
  t_equal 8 "$CODE" && t_equal "LPT1 environment not ready ($reason) $target" "$(row LPT1)" &&
    t_equal 1 "$(grep -c '^LPT' "$T_DIR/out")" || { cat "$T_DIR/out" "$T_DIR/err"; return 1; }
  TARGET="$target" stikr --print T.LBL
  t_equal 8 "$CODE" && t_equal "stikr: Printer LPT1 not ready ($reason)" "$(cat "$T_DIR/err")" &&
    t_equal "" "$(cat "$T_DIR/out")"
}

# name | LPT1 | the reason
ROWS=(
  "a stopped queue, with its reason|cups:Jammed|stopped: paper jam"
  "a queue that refuses jobs|cups:Rejecting|not accepting jobs"
  "a deleted queue|cups:Deleted|no such queue"
  "a queue out of media|cups:Media|media empty"
  "a socket printer that refuses|socket://127.0.0.1:$FREE|refused"
  "a socket printer that does not answer|socket://127.0.0.1:$SILENT|timed out"
  "a socket printer's host that does not exist|socket://no-such-printer.invalid|no such host"
  "a missing device|/dev/stikr-no-such-printer|missing"
  "a device that may not be written|/dev/kmsg|no permission"
  "a file whose directory is missing|$WORK/no/such/dir/x.prn|directory missing"
  "a file whose directory is read-only|$WORK/ro-dir/x.prn|directory read-only"
  "a read-only file|$WORK/ro.prn|read-only"
)
for r in "${ROWS[@]}"; do
  t_check "not ready: $(t_field "$r" 0)" not_ready "$(t_field "$r" 1)" "$(t_field "$r" 2)"
done

no_scheduler() {
  SERVER="$T_DIR/no-scheduler.sock" not_ready cups:Labels "no scheduler"
}
t_check "not ready: no scheduler" no_scheduler

# The label file, by its name, a symbolic link or a hard link: nothing is appended.
label_file_itself() {
  local target
  for target in T.LBL link.lbl "$WORK/hard.lbl"; do
    TARGET="$target" stikr --print T.LBL
    t_equal 8 "$CODE" && t_equal "stikr: Printer LPT1 not ready (the label file itself)" "$(cat "$T_DIR/err")" &&
      t_equal 7 "$(stat -c %s "$WORK/T.LBL")" || return 1
  done
}
t_check "--print refuses the label file itself as the port's target" label_file_itself

ports_one() {
  TARGET="$WORK/lpt1.prn" stikr --ports 1
  t_equal 0 "$CODE" && t_equal "LPT1 environment ready $WORK/lpt1.prn" "$(row LPT1)" &&
    t_equal 1 "$(grep -c '^LPT' "$T_DIR/out")" || { cat "$T_DIR/out"; return 1; }
  # Without N the listing succeeds whatever the ports say.
  TARGET="socket://127.0.0.1:$FREE" stikr --ports
  t_equal 0 "$CODE" && t_equal 3 "$(grep -c '^LPT' "$T_DIR/out")" || return 1
  TARGET=x stikr --ports 4
  t_equal 1 "$CODE" && t_equal "stikr: --ports needs 1, 2 or 3, not '4'" "$(cat "$T_DIR/err")"
}
t_check "--ports N lists LPTN alone, exit 0 ready, 8 not" ports_one

bare_word() {
  TARGET=Labels stikr --ports 1
  t_equal 0 "$CODE" &&
    t_equal "LPT1 environment ready (a file in the current directory; did you mean cups:Labels?) Labels" "$(row LPT1)" ||
    return 1
  TARGET=Other stikr --ports 1
  t_equal "LPT1 environment ready (a file in the current directory) Other" "$(row LPT1)" || return 1
  TARGET=Labels stikr --print --quiet T.LBL
  t_equal 0 "$CODE" &&
    t_equal "stikr: LPT1=Labels is a file in the current directory; did you mean cups:Labels?" "$(cat "$T_DIR/err")" &&
    [ -s "$WORK/Labels" ] && t_equal 0 "$(cups_bytes Labels | wc -c)"
}
t_check "a bare word: a file in the current directory, and the queue it may mean" bare_word

malformed() {
  local target why
  for target in "socket://:9100|no host" "socket://host:abc|port 'abc' is not a number from 1 to 65535" \
                "socket://host:0|port '0' is not a number from 1 to 65535" \
                "socket://host:65536|port '65536' is not a number from 1 to 65535" \
                "socket://[::1|no ']' after the IPv6 address"; do
    why="$(t_field "$target" 1)" target="$(t_field "$target" 0)"
    TARGET="$target" stikr --ports 1
    t_equal 8 "$CODE" && t_equal "LPT1 environment malformed ($why) $target" "$(row LPT1)" || return 1
    TARGET="$target" stikr --print T.LBL
    t_equal 78 "$CODE" && t_equal "stikr: LPT1: malformed target $target: $why" "$(cat "$T_DIR/err")" || return 1
  done
}
t_check "malformed socket targets: --ports says so, --print ends with 78" malformed

escaped() {
  LPT2=$'a\e[31mb\a\nLPT3 x ready' TARGET=x stikr --ports
  t_equal 0 "$CODE" && t_equal 'LPT2 environment ready (a file in the current directory) a\e[31mb\x07\nLPT3 x ready' "$(row LPT2)" &&
    t_equal 1 "$(grep -c '^LPT3 ' "$T_DIR/out")" &&
    t_equal "" "$(tr -d '\n' <"$T_DIR/out" | tr -d '[:print:]')" || { cat -A "$T_DIR/out"; return 1; }
}
t_check "--ports shows a target's control characters escaped" escaped

cups_stop
stopped_scheduler() {
  not_ready cups:Labels "no scheduler"
}
t_check "not ready: the scheduler stopped" stopped_scheduler
t_done
