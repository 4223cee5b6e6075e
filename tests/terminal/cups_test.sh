#!/usr/bin/env bash
# CUPS queues as printer ports, against a scheduler of the test's own (cups_lib.sh), one
# tmux session per row, all rows side by side. Every row is checked on the screen and in
# what the queue's printer (the test backend) received:
# - a queue that is idle gets the exact bytes, one job per print run (also for 3 copies),
#   titled with the label file's name; "cups:" alone prints on the default destination;
#   libcups is loaded at the queue's first use, not before;
# - a queue that is stopped, refuses jobs, is out of media, whose printer is off-line, that
#   does not exist, or whose scheduler is not running: the not-ready notice, no job, no byte;
# - a queue that looks ready but refuses the job: the run-time report 160, and CUPS's reason
#   on standard error once the terminal is back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/steps.sh"
source "$(dirname "$0")/cups_lib.sh"
t_require
trap 'cups_stop; t_cleanup' EXIT

WORK="$T_DIR/work"
mkdir -p "$WORK"
printf 'Ann\r\n\r\n' >"$WORK/ONE.LBL"
write_one_copy
BAR='F1-help  ↓-next  Print  Margin  Home  NewFile  Ruler Esc-exit'

cups_start || exit 1
for q in Idle Default Stopped Rejecting Media Offline Unreached Forbidden; do
  cups_queue "$q" || { echo "lpadmin failed for $q"; exit 1; }
done
lpadmin -d Default
cupsdisable Stopped
cupsreject Rejecting
# Ready to all appearances, but the job is refused.
lpadmin -p Forbidden -u "deny:$(id -un)"
cups_fault Media 'STATE: +media-empty-error' || exit 1
cups_fault Offline 'STATE: +offline-report' hold || exit 1

# Waits until the queue's printer has received as many bytes as the file holds, then
# compares them.
received() {
  local queue="$1" expected="$2" i size
  size=$(stat -c %s "$expected")
  for i in $(seq 1 150); do
    [ "$(stat -c %s "$CUPS_DIR/out/$queue/received")" -ge "$size" ] && break
    sleep 0.04
  done
  cmp -s "$expected" "$CUPS_DIR/out/$queue/received" && return 0
  echo "  $queue received $(stat -c %s "$CUPS_DIR/out/$queue/received") bytes, expected $size"
  return 1
}
jobs_titled() { t_equal "$2" "$(cups_jobs "$1" ONE.LBL)"; }
# libcups is loaded when a queue is first used, not at start-up.
cups_loaded() { grep -q '/libcups\.so' "/proc/$(t_program_pid "$1")/maps"; }
not_loaded_yet() { ! cups_loaded "$1" || { echo "  libcups loaded at start-up"; return 1; }; }
loaded_now() { cups_loaded "$1" || { echo "  libcups not loaded for the queue"; return 1; }; }

# One copy, then three: each run one job with every byte, the jobs titled ONE.LBL.
prints() {
  local name="$1" queue="$2"
  bar_shown "$name" && not_loaded_yet "$name" && press_until "$name" "Print single" p &&
    t_send "$name" p && received "$queue" "$T_DIR/one.copy" && bar_shown "$name" &&
    loaded_now "$name" && jobs_titled "$queue" 1 || return 1
  cat "$T_DIR/one.copy" "$T_DIR/one.copy" "$T_DIR/one.copy" "$T_DIR/one.copy" >"$T_DIR/$name.four"
  print_copies "$name" 3 && received "$queue" "$T_DIR/$name.four" && bar_shown "$name" &&
    jobs_titled "$queue" 2 && quit "$name"
}

# The notice with "Any key" highlighted; a key takes it away; nothing reached the queue.
not_ready() {
  local name="$1" queue="$2"
  bar_shown "$name" && press_until "$name" "Print single" p && press_until "$name" "$NOTICE" p &&
    t_equal "Any key" "$(t_row_attrs "$name" 25 | t_highlights)" && press_until "$name" "$BAR" x ||
    return 1
  sleep 0.5  # time for a job that should not be there to arrive
  t_equal 0 "$(cups_bytes "$queue" | wc -c)" && jobs_titled "$queue" 0 &&
    t_equal "$(cat "$T_DIR/$name.jobs-before")" "$(cups_job_count "$queue")" && quit "$name"
}

# The queue takes no job: the run-time report, the exit status, CUPS's reason after it.
refused() {
  local name="$1" queue="$2"
  bar_shown "$name" && press_until "$name" "Print single" p && t_send "$name" p &&
    t_wait_exit "$name" 8000 || { echo "  the program did not end"; t_show "$name"; return 1; }
  t_equal 160 "$(t_exit_code "$name")" && t_modes_restored "$name" &&
    t_wait_text "$name" "Runtime error 160: Device write fault" 1000 &&
    t_wait_text "$name" "stikr: cups:$queue: the job could not be created: " 1000 ||
    { t_show "$name"; return 1; }
  t_equal 0 "$(cups_bytes "$queue" | wc -c)"
}

NO_SCHEDULER="CUPS_SERVER=$T_DIR/no-scheduler.sock"
# name | LPT1 | the queue watched | extra environment | what happens
ROWS=(
  "idle|cups:Idle|Idle||prints"
  "default|cups:|Default||prints"
  "stopped|cups:Stopped|Stopped||not_ready"
  "rejecting|cups:Rejecting|Rejecting||not_ready"
  "media-empty|cups:Media|Media||not_ready"
  "offline|cups:Offline|Offline||not_ready"
  "unknown-queue|cups:NoSuchQueue|Unreached||not_ready"
  "no-scheduler|cups:Unreached|Unreached|$NO_SCHEDULER|not_ready"
  "refused-job|cups:Forbidden|Forbidden||refused"
)

run_row() {
  local row="$1" name lpt1 queue extra action
  name="$(t_field "$row" 0)" lpt1="$(t_field "$row" 1)" queue="$(t_field "$row" 2)"
  extra="$(t_field "$row" 3)" action="$(t_field "$row" 4)"
  local envs=("CUPS_SERVER=$CUPS_SERVER" "STIKR_LPT1=$lpt1")
  [ -n "$extra" ] && envs+=("$extra")
  cups_job_count "$queue" >"$T_DIR/$name.jobs-before"
  t_start "$name" 80 25 "$WORK" "${envs[@]}" "XDG_CONFIG_HOME=$T_DIR/no-config" -- ONE.LBL
  t_check "$name: $action" "$action" "$name" "$queue"
}

# --ports asks the queues as a print run does, and says why one is not ready.
ports_listed() {
  env -i PATH="$PATH" HOME="$T_DIR" CUPS_SERVER="$CUPS_SERVER" STIKR_LPT1=cups:Idle \
    STIKR_LPT2=cups:Stopped STIKR_LPT3=cups:Media "$T_BINARY" --ports >"$T_DIR/ports" 2>&1 &&
    t_equal "LPT1 environment ready cups:Idle" "$(grep '^LPT1 ' "$T_DIR/ports" | tr -s ' ')" &&
    t_equal "LPT2 environment not ready (stopped: Paused) cups:Stopped" "$(grep '^LPT2 ' "$T_DIR/ports" | tr -s ' ')" &&
    t_equal "LPT3 environment not ready (media empty) cups:Media" "$(grep '^LPT3 ' "$T_DIR/ports" | tr -s ' ')" ||
    { cat "$T_DIR/ports"; return 1; }
  env -i PATH="$PATH" HOME="$T_DIR" CUPS_SERVER="$CUPS_SERVER" STIKR_LPT1=cups:Offline \
    STIKR_LPT2=cups:Rejecting STIKR_LPT3=cups: "$T_BINARY" --ports >"$T_DIR/ports" 2>&1 &&
    t_equal "LPT1 environment not ready (off-line) cups:Offline" "$(grep '^LPT1 ' "$T_DIR/ports" | tr -s ' ')" &&
    t_equal "LPT2 environment not ready (not accepting jobs) cups:Rejecting" "$(grep '^LPT2 ' "$T_DIR/ports" | tr -s ' ')" &&
    t_equal "LPT3 environment ready cups:" "$(grep '^LPT3 ' "$T_DIR/ports" | tr -s ' ')" ||
    { cat "$T_DIR/ports"; return 1; }
}

t_check "--ports: the queues' readiness" ports_listed
for row in "${ROWS[@]}"; do t_bg run_row "$row"; done
t_bg_join
rm -f "$CUPS_DIR/out/Offline/hold"
t_done
