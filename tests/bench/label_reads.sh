#!/usr/bin/env bash
# Counts the read(2) calls on the label file in a `stikr --print --output /dev/null` of the
# 100 MB bench file (936,229 five-line labels, CR LF), with strace, against the reads that
# blocks of 64 KB take: one per block and one more to meet the end, for each of the two passes.
#   tests/bench/label_reads.sh     (BUILD=build, SIZE_MB=100)
set -euo pipefail
source "$(dirname "$0")/bench_start.sh"
command -v strace >/dev/null || { echo "strace is missing (tools/deps.sh installs it)" >&2; exit 1; }
file=$work/STEP.LBL
bench_file "$file"

strace -o "$work/trace" -e trace=openat,read,close "$stikr" --print --quiet --output /dev/null "$file"
python3 - "$work/trace" "$file" <<'PY'
import os, re, sys
trace, file = sys.argv[1:3]
name = os.path.basename(file)
# The drive opens the name as a path, then the file for reading through /proc/self/fd.
located, reading, reads = set(), {}, []
for line in open(trace):
    m = re.match(r'openat\(.*"([^"]*)".*\) = (\d+)', line)
    if m and os.path.basename(m.group(1)) == name:
        located.add(m.group(2))
        continue
    if m and m.group(1).startswith("/proc/self/fd/") and m.group(1)[14:] in located:
        reading[m.group(2)] = len(reads)
        reads.append(0)
        continue
    m = re.match(r'(read|close)\((\d+)', line)
    if m and m.group(2) in reading:
        if m.group(1) == "read":
            reads[reading[m.group(2)]] += 1
        else:
            del reading[m.group(2)]
passes = [n for n in reads if n > 0]
size = os.path.getsize(file)
per_pass = -(-size // 65536) + 1
print(f"label file: {size / 1e6:.0f} MB; read through {len(passes)} times")
print(f"reads of the label file: {sum(passes)} ({' + '.join(map(str, passes))}); "
      f"64 KB blocks take {per_pass} per pass, {per_pass * len(passes)} in all")
sys.exit(0 if all(n <= per_pass for n in passes) else 1)
PY
