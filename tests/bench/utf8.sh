#!/usr/bin/env bash
# UTF-8 against code page 437: the 100 MB bench file (936,229 five-line labels, CR LF) with a
# name and a town of every label spelt with umlauts ("Müller", "Zürich"), once in UTF-8 and
# once in code page 437, the same labels byte for byte once read. Timed as whole processes in
# paired rounds, the CP437 file (the baseline) and then the UTF-8 one:
#   --print --output /dev/null FILE, started and waited for the same way;
#   --label LABEL FILE on a pseudo terminal of 80 x 25 (tests/bench/pty_time.py), from the start
#   of the process to the end of the command bar on its first screen.
# Prints the medians of RUNS rounds and the median of the rounds' ratios (goal: at most 1.3).
#   tests/bench/utf8.sh     (BUILD=build, SIZE_MB=100, RUNS=9, LABEL=800000)
set -euo pipefail
source "$(dirname "$0")/bench_start.sh"
runs=${RUNS:-9}
label=${LABEL:-800000}
bench_file "$work/ASCII.LBL"
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
text = open(f"{work}/ASCII.LBL", "rb").read().decode("ascii")
text = text.replace("Name ", "Müller ").replace("Town ", "Zürich ")
open(f"{work}/UTF8.LBL", "wb").write(text.encode("utf-8"))
open(f"{work}/CP437.LBL", "wb").write(text.encode("cp437"))
PY
rm "$work/ASCII.LBL"
cat "$work/UTF8.LBL" "$work/CP437.LBL" > /dev/null  # every timing reads from the page cache

python3 - "$root/tests/bench/pty_time.py" "$stikr" "$work" "$runs" "$label" <<'PY'
import os, statistics, subprocess, sys

pty_time, stikr, work, runs, label = sys.argv[1:6]
files = {"cp437": f"{work}/CP437.LBL", "utf8": f"{work}/UTF8.LBL"}
sys.path.insert(0, os.path.dirname(pty_time))
from wholetime import on_terminal, whole

def printing(file):
    return whole([stikr, "--print", "--quiet", "--output", "/dev/null", file])

def first_screen(file):
    return on_terminal(["wait:-exit"], [stikr, "--label", label, file])

# Both files print the same bytes: the same labels.
outs = [subprocess.run([stikr, "--print", "--quiet", "--labels", f"1-3,{label}", "--output", "-", f],
                       capture_output=True, check=True).stdout for f in files.values()]
if outs[0] != outs[1]:
    raise SystemExit("the UTF-8 and the code page 437 file print differently")
print(f"files: UTF-8 {os.path.getsize(files['utf8']) / 1e6:.0f} MB, code page 437 "
      f"{os.path.getsize(files['cp437']) / 1e6:.0f} MB, the same labels")
print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
for name, timed in (("--print --output /dev/null", printing), (f"--label {label} to the first screen", first_screen)):
    pairs = [(timed(files["cp437"]), timed(files["utf8"])) for _ in range(int(runs))]
    c = statistics.median(p[0] for p in pairs)
    u = statistics.median(p[1] for p in pairs)
    ratio = statistics.median(p[1] / p[0] for p in pairs)
    print(f"stikr {name}: UTF-8 median {u:.3f} s; code page 437 {c:.3f} s; ratio {ratio:.2f} (at most 1.3)")
print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
PY
