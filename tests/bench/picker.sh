#!/usr/bin/env bash
# The file picker over a directory of 10,000 files against `ls -f` listing it: the picker
# must open its list within 3 times the time ls takes. Prints both times and the ratio.
#
#   tests/bench/picker.sh [BUILD_DIR]     (default build; needs STIKR_BENCH on)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
bench="$build/tests/bench/picker_bench"
[ -x "$bench" ] || { echo "no $bench: build with -DSTIKR_BENCH=ON" >&2; exit 2; }
runs="${RUNS:-21}"
files="${FILES:-10000}"

dir="$(mktemp -d "${TMPDIR:-/tmp}/stikr-picker.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
# Mostly 8.3 names, with a share of long ones that need aliases.
(
  cd "$dir"
  seq -f 'L%05g.LBL' 1 $((files * 9 / 10)) | xargs touch
  seq -f 'a long label name %g.lbl' 1 $((files - files * 9 / 10)) | tr '\n' '\0' | xargs -0 touch
)
count="$(ls -f "$dir" | wc -l)"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# ls -f as a user runs it: one process listing the directory, output to a pipe.
ls_ms="$(for _ in $(seq "$runs"); do
  s=$(date +%s%N); ls -f "$dir" >/dev/null; e=$(date +%s%N)
  awk -v s="$s" -v e="$e" 'BEGIN {printf "%.3f\n", (e - s) / 1000000}'
done | median)"
picker_line="$("$bench" "$dir" "$runs")"
picker_ms="$(echo "$picker_line" | awk '{print $3}')"
ratio="$(awk -v p="$picker_ms" -v l="$ls_ms" 'BEGIN {printf "%.2f", p / l}')"
echo "directory entries: $count"
echo "ls -f: ${ls_ms} ms (median of $runs)"
echo "picker opens: ${picker_ms} ms (median of $runs; $picker_line)"
echo "ratio: $ratio (limit 3)"
if awk -v r="$ratio" 'BEGIN {exit !(r <= 3)}'; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
