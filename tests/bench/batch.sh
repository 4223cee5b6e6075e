#!/usr/bin/env bash
# Times printing without the screen and starting the screen far into a file, on the 100 MB
# label file of the stepping benchmark (936,229 five-line labels, CR LF), against awk counting
# the same file's labels (records separated by the empty line, which is CR LF CR LF here).
#   tests/bench/batch.sh     (BUILD=build, SIZE_MB=100, RUNS=5, LABEL=900000)
# Every timing is a whole process. Each round runs awk and then stikr, and the medians of RUNS
# rounds are compared:
#   --print --output /dev/null FILE against awk, both started and waited for the same way;
#   --label LABEL FILE on a pseudo terminal of 80 x 25 (tests/bench/pty_time.py), from the start
#   of the process to the end of the command bar on its first screen, against awk run by the
#   same harness to its end.
# awk's count must be the program's: the run stops when they differ.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
size_mb=${SIZE_MB:-100}
runs=${RUNS:-5}
label=${LABEL:-900000}
stikr=$build/stikr
[ -x "$stikr" ] || { echo "no program at $stikr (make build, or set BUILD)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/STEP.LBL
"$root/tests/bench/make_label_file.sh" "$file" "$size_mb" 20
cat "$file" > /dev/null  # every timing reads from the page cache

python3 - "$root/tests/bench/pty_time.py" "$stikr" "$file" "$runs" "$label" <<'PY'
import os, re, statistics, subprocess, sys, time

pty_time, stikr, file, runs, label = sys.argv[1:6]
runs = int(runs)
awk = ["awk", r'BEGIN { RS = "\r\n\r\n" } END { print NR }', file]
printing = [stikr, "--print", "--quiet", "--output", "/dev/null", file]

sys.path.insert(0, os.path.dirname(pty_time))
from wholetime import on_terminal, whole

count = int(subprocess.run(awk, capture_output=True, text=True, check=True).stdout)
summary = subprocess.run(printing[:2] + printing[3:], capture_output=True, text=True, check=True).stderr
labels = int(re.search(r"Printed (\d+) label", summary).group(1))
if labels != count:
    raise SystemExit(f"awk counts {count} labels, stikr printed {labels}")
print(f"label file: {os.path.getsize(file) / 1e6:.0f} MB, {count} labels (awk and stikr agree)")
print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")

# The command bar ends in "-exit" on the label view.
rounds = {"print": [], "label": []}
for _ in range(runs):
    rounds["print"].append((whole(awk), whole(printing)))
    rounds["label"].append((on_terminal(["eof"], awk), on_terminal(["wait:-exit"], [stikr, "--label", label, file])))
for name, title, limit in (("print", "stikr --print --output /dev/null", 3),
                           ("label", f"stikr --label {label} to the first full screen", 2)):
    a = statistics.median(p[0] for p in rounds[name])
    s = statistics.median(p[1] for p in rounds[name])
    ratios = " ".join(f"{p[1] / p[0]:.2f}" for p in rounds[name])
    print(f"{title}: median {s:.3f} s; awk count {a:.3f} s; ratio {s / a:.2f} (at most {limit}); "
          f"ratios of the rounds {ratios}")
print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
PY
