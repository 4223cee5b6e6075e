#!/usr/bin/env bash
# Times mailing lists: a 100 MB CSV of about a million records, as spreadsheets export one (a
# tenth of the records with a quoted field holding the separator, some UTF-8 letters), and
# the same labels written as a label file.
#   tests/bench/csv.sh     (BUILD=build, SIZE_MB=100, RUNS=5, LABEL=900000)
# Every timing is a whole process; each round runs the two sides one after the other, and
# the medians of RUNS rounds are compared:
#   --print --output /dev/null of the CSV against the same of the label file (at most 2x);
#   --label LABEL of the CSV on a pseudo terminal of 80 x 25 (tests/bench/pty_time.py), from
#   the start of the process to the end of the command bar on its first screen, against mawk
#   run by the same harness counting the records to LABEL (at most 2x).
# The two files must print the same bytes: the run stops when they do not.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
size_mb=${SIZE_MB:-100}
runs=${RUNS:-5}
label=${LABEL:-900000}
stikr=$build/stikr
[ -x "$stikr" ] || { echo "no program at $stikr (make build, or set BUILD)" >&2; exit 1; }
command -v mawk >/dev/null || { echo "mawk is needed (apt-get install mawk)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v bytes=$((size_mb * 1000 * 1000)) -v csv="$work/MEMBERS.CSV" -v lbl="$work/MEMBERS.LBL" 'BEGIN {
  for (i = 1; total < bytes; ++i) {
    name = (i % 10 == 0) ? "M\303\274ller " i ", Jr." : "Member " i
    street = i " Sample Street"
    town = "Springfield " (i % 1000)
    state = "County " (i % 50)
    code = sprintf("%05d", i % 100000)
    line = ((i % 10 == 0) ? "\"" name "\"" : name) "," street "," town "," state "," code "\r\n"
    printf "%s", line > csv
    printf "%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n\r\n", name, street, town, state, code > lbl
    total += length(line)
  }
}'
cat "$work/MEMBERS.CSV" "$work/MEMBERS.LBL" > /dev/null  # every timing reads from the page cache
cmp -s <("$stikr" --print --quiet --output - "$work/MEMBERS.CSV") <("$stikr" --print --quiet --output - "$work/MEMBERS.LBL") ||
  { echo "the CSV and the label file do not print the same bytes" >&2; exit 1; }

python3 - "$root/tests/bench/pty_time.py" "$stikr" "$work" "$runs" "$label" <<'PY'
import os, statistics, subprocess, sys, time

pty_time, stikr, work, runs, label = sys.argv[1:6]
runs = int(runs)
csv, lbl = os.path.join(work, "MEMBERS.CSV"), os.path.join(work, "MEMBERS.LBL")

sys.path.insert(0, os.path.dirname(pty_time))
from wholetime import on_terminal, whole

def printing(f):
    return [stikr, "--print", "--quiet", "--output", "/dev/null", f]

mawk = ["mawk", "-v", f"n={label}", "NR == n { print; exit }", csv]
records = sum(1 for _ in open(csv, "rb"))
print(f"mailing list: {os.path.getsize(csv) / 1e6:.0f} MB, {records} records; "
      f"label file: {os.path.getsize(lbl) / 1e6:.0f} MB")
print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
rounds = {"print": [], "label": []}
for _ in range(runs):
    rounds["print"].append((whole(printing(lbl)), whole(printing(csv))))
    rounds["label"].append((on_terminal(["eof"], mawk), on_terminal(["wait:-exit"], [stikr, "--label", label, csv])))
for name, title, base in (("print", "stikr --print --output /dev/null MEMBERS.CSV", "the label file"),
                          ("label", f"stikr --label {label} MEMBERS.CSV to the first full screen",
                           f"mawk to record {label}")):
    b = statistics.median(p[0] for p in rounds[name])
    s = statistics.median(p[1] for p in rounds[name])
    ratios = " ".join(f"{p[1] / p[0]:.2f}" for p in rounds[name])
    print(f"{title}: median {s:.3f} s; {base} {b:.3f} s; ratio {s / b:.2f} (at most 2); "
          f"ratios of the rounds {ratios}")
print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
PY
