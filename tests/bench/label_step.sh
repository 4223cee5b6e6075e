#!/usr/bin/env bash
# Times stepping through a 100 MB label file of five-line labels, one label per step with
# the view redrawn into video memory each time, against `wc -l` on the same file.
#   tests/bench/label_step.sh            (BUILD=build, SIZE_MB=100, WIDTH=20, RUNS=5)
# WIDTH is the length of each label line; the file is in DOS form (CR LF).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
size_mb=${SIZE_MB:-100}
width=${WIDTH:-20}
runs=${RUNS:-5}
bench=$build/tests/bench/label_step_bench

if [ ! -x "$bench" ]; then
  cmake -S "$root" -B "$build" -DSTIKR_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target label_step_bench >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/STEP.LBL
"$root/tests/bench/make_label_file.sh" "$file" "$size_mb" "$width"
labels=$(grep -c $'^\r$' "$file" || true)
echo "label file: $(du -m "$file" | cut -f1) MB, $labels labels of 5 lines of $width characters"

cat "$file" > /dev/null  # both timings read from the page cache

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/times.json" \
    "wc -l $file" "$bench $file"
  python3 - "$work/times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
wc, step = r[0]["median"], r[1]["median"]
print(f"median: wc -l {wc:.3f} s, stepping {step:.3f} s, ratio {step / wc:.1f}")
PY
  exit 0
fi

# Without hyperfine: the median of RUNS wall-clock timings of each command.
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
time_runs() {
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
  done
}
wc_time=$(time_runs wc -l "$file" | median)
step_time=$(time_runs "$bench" "$file" | median)
"$bench" "$file"
awk -v n="$runs" -v w="$wc_time" -v s="$step_time" \
  'BEGIN { printf "median of %d runs: wc -l %.3f s, stepping %.3f s, ratio %.1f\n", n, w, s, s / w }'
