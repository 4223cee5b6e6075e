# A CUPS scheduler of the test's own: cupsd in the foreground, unprivileged (as nobody when
# the tests run as root), in a directory under $T_DIR, listening only on a Unix socket, with
# a policy that asks nobody for a password. Its queues are raw queues whose device is the
# backend "stikrtest" below.
#
#   source "$(dirname "$0")/cups_lib.sh"   (after lib.sh)
#   cups_start                  starts the scheduler; exports CUPS_SERVER
#   cups_queue NAME             a raw queue whose jobs land in $CUPS_DIR/out/NAME/
#   cups_fault NAME 'STATE: +media-empty-error' [hold]
#                               a job run on the queue reports that; "hold" keeps it running
#   cups_bytes NAME / cups_jobs NAME TITLE / cups_job_count NAME / cups_types NAME
#                               the bytes the queue's printer got / its jobs of that title /
#                               every job the scheduler has had for the queue / the formats
#                               of its jobs' documents, one a line
#   cups_stop                   ends the scheduler (also at exit)
#
# The backend appends every job to out/NAME/received, its id and title to out/NAME/jobs and
# its document's format (as the job was created with it) to out/NAME/types.
# A job titled "fault" reports the queue's fault (out/NAME/fault, on stderr, where the
# scheduler reads STATE: lines) and is not recorded; with out/NAME/hold it stays running
# until that file goes, so the queue shows the fault while it is processing.

CUPS_DIR="$T_DIR/cups"
CUPS_PID=""

cups_start() {
  local d="$CUPS_DIR" sbin
  mkdir -p "$d"/{conf,spool/tmp,cache,state,log,run,out,bin/backend,bin/daemon,bin/filter}
  chmod 755 "$T_DIR"
  ln -sf /usr/lib/cups/daemon/cups-exec "$d/bin/daemon/cups-exec"
  cat >"$d/conf/cupsd.conf" <<CONF
Listen $d/run/cups.sock
LogLevel info
Browsing Off
DefaultAuthType None
WebInterface No
ErrorPolicy retry-job
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$d/conf/cups-files.conf" <<CONF
User nobody
Group nogroup
ServerRoot $d/conf
ServerBin $d/bin
DataDir /usr/share/cups
CacheDir $d/cache
StateDir $d/state
RequestRoot $d/spool
TempDir $d/spool/tmp
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
Printcap $d/run/printcap
FileDevice No
CONF
  cat >"$d/bin/backend/stikrtest" <<'BACKEND'
#!/bin/sh
# stikrtest:/DIR -- appends each job to DIR/received, its id and title to DIR/jobs.
[ $# -eq 0 ] && { echo 'direct stikrtest "Unknown" "Stikr test printer"'; exit 0; }
dir="${DEVICE_URI#stikrtest:}"
if [ "$3" = fault ]; then
  cat "$dir/fault" >&2
  while [ -e "$dir/hold" ]; do sleep 0.1; done
  exit 0
fi
if [ -n "$6" ]; then cat "$6"; else cat; fi >>"$dir/received" || exit 1
echo "$1 $3" >>"$dir/jobs"
echo "$CONTENT_TYPE" >>"$dir/types"
BACKEND
  chmod 755 "$d/bin/backend/stikrtest"
  # The scheduler runs as nobody and owns its directories; the configuration is only read.
  # Started from a subshell, so that it is no job of the test's shell (whose "wait" waits for
  # the sessions' checks).
  local as=()
  if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$d"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  ( "${as[@]}" cupsd -f -c "$d/conf/cupsd.conf" -s "$d/conf/cups-files.conf" \
      >"$d/log/stdout" 2>&1 &
    echo $! >"$d/run/pid" )
  CUPS_PID="$(cat "$d/run/pid")"
  export CUPS_SERVER="$d/run/cups.sock"
  local i
  for i in $(seq 1 100); do
    [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && return 0
    kill -0 "$CUPS_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "the scheduler did not start:"
  cat "$d/log/stdout" "$d/log/error_log" 2>/dev/null | tail -20
  return 1
}

cups_stop() {
  [ -n "$CUPS_PID" ] || return 0
  kill "$CUPS_PID" 2>/dev/null
  local i
  for i in $(seq 1 100); do
    kill -0 "$CUPS_PID" 2>/dev/null || break
    sleep 0.05
  done
  CUPS_PID=""
}

cups_queue() {
  local name="$1" out="$CUPS_DIR/out/$1"
  mkdir -p "$out" && : >"$out/received" && : >"$out/jobs"
  [ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$out"
  # lpadmin warns that raw queues are deprecated; they still are what label printers need.
  lpadmin -p "$name" -E -v "stikrtest:$out" -m raw 2>/dev/null
}

# cups_fault NAME TEXT [hold]: runs a job that makes the queue's backend report TEXT and
# waits until the scheduler shows the reason.
cups_fault() {
  local name="$1" text="$2" out="$CUPS_DIR/out/$1" reason i
  printf '%s\n' "$text" >"$out/fault"
  [ "${3:-}" = hold ] && : >"$out/hold"
  reason="${text#STATE: +}"
  echo | lp -d "$name" -t fault >/dev/null || return 1
  for i in $(seq 1 100); do
    lpstat -l -p "$name" | grep -q "Alerts:.*$reason" && return 0
    sleep 0.05
  done
  echo "  the queue $name never showed $reason"
  return 1
}

cups_bytes() { cat "$CUPS_DIR/out/$1/received"; }
# Every job the scheduler has had for the queue, done or not.
cups_job_count() { lpstat -W all -o "$1" 2>/dev/null | grep -c "^$1-"; }
cups_jobs() { grep -c " $2\$" "$CUPS_DIR/out/$1/jobs"; }
cups_types() { cat "$CUPS_DIR/out/$1/types" 2>/dev/null; }
