#!/usr/bin/env bash
# Builds the label reader fuzz target with clang into build-fuzz and runs it for N seconds
# (default 60) on a copy of the seed corpus. Exits non-zero when the fuzzer finds a fault.
#   tests/fuzz/run.sh [seconds]
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${STIKR_FUZZ_BUILD:-$root/build-fuzz}

if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzzing skipped"
  exit 0
fi

# The whole program is instrumented for coverage and the sanitizers, not only the target.
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSTIKR_FUZZ=ON -DSTIKR_SANITIZE=ON -DSTIKR_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" -j "$(nproc)" --target label_reader_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$root"/tests/fuzz/corpus/* "$work/corpus/"
cd "$work"  # crash files land here, then are kept beside the build
status=0
"$build/tests/fuzz/label_reader_fuzz" -max_total_time="$seconds" -max_len=20000 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 "$work/corpus" || status=$?
if [ "$status" -ne 0 ]; then
  mkdir -p "$build/fuzz-findings"
  cp -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$build/fuzz-findings/" 2>/dev/null || true
  echo "label_reader_fuzz found a fault; inputs kept in $build/fuzz-findings"
fi
exit "$status"
