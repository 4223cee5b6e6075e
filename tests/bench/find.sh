#!/usr/bin/env bash
# --find of a text that stands only in the last label of the 100 MB bench file (936,229
# five-line labels, CR LF), against `grep -i -m1` of the same text (the fastest correct way to
# find the first line that holds it, any case). Both run on a pseudo terminal of 80 x 25
# (tests/bench/pty_time.py) in paired rounds, grep first: grep until it ends, stikr from its
# start to the end of the command bar on the screen of the label found.
# Prints the medians of RUNS rounds and the median of the rounds' ratios (goal: at most 2).
#   tests/bench/find.sh     (BUILD=build, SIZE_MB=100, RUNS=9)
set -euo pipefail
source "$(dirname "$0")/bench_start.sh"
runs=${RUNS:-9}
file=$work/STEP.LBL
bench_file "$file"

python3 - "$root/tests/bench/pty_time.py" "$stikr" "$file" "$runs" <<'PY'
import os, re, statistics, subprocess, sys

pty_time, stikr, file, runs = sys.argv[1:5]
sys.path.insert(0, os.path.dirname(pty_time))
from wholetime import on_terminal

# The last label's first line, "Name N ...", asked for in other letters.
last = int(re.findall(rb"Name (\d+) ", open(file, "rb").read()[-200:])[-1])
text = f"nAME {last} "

grep = ["grep", "-i", "-m1", text, file]
if subprocess.run(grep, capture_output=True).stdout.count(b"\n") != 1:
    raise SystemExit("grep does not find the text once")
print(f"label file: {os.path.getsize(file) / 1e6:.0f} MB; the text \"{text}\" stands in label {last} only")
print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
pairs = []
for _ in range(int(runs)):
    pairs.append((on_terminal(["eof"], grep),
                  on_terminal(["wait:-exit"], [stikr, "--find", text, file])))
g = statistics.median(p[0] for p in pairs)
s = statistics.median(p[1] for p in pairs)
ratio = statistics.median(p[1] / p[0] for p in pairs)
print(f"stikr --find to the label's screen: median {s:.3f} s; grep -i -m1 {g:.3f} s; ratio {ratio:.2f} (at most 2); "
      f"ratios of the rounds {' '.join(f'{p[1] / p[0]:.2f}' for p in pairs)}")
print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
PY
