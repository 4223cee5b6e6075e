#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each on a copy of its seed
# corpus: the label file reader for two thirds of N seconds (default 60), the terminal key
# decoder for the rest, and the mailing list reader for a third of N more. Exits non-zero
# when a fuzzer finds a fault.
#   tests/fuzz/run.sh [seconds]
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${STIKR_FUZZ_BUILD:-$root/build-fuzz}

if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzzing skipped"
  exit 0
fi

# The whole program is instrumented for coverage and the sanitizers, not only the targets.
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSTIKR_FUZZ=ON -DSTIKR_SANITIZE=ON -DSTIKR_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" -j "$(nproc)" --target label_reader_fuzz csv_reader_fuzz key_decoder_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fuzz TARGET CORPUS SECONDS FLAGS...: runs one target in its own directory, where crash
# files land; they are kept beside the build.
fuzz() {
  local target=$1 corpus=$2 time=$3
  shift 3
  local dir="$work/$target"
  mkdir -p "$dir/corpus"
  cp "$corpus"/* "$dir/corpus/"
  local status=0
  (cd "$dir" && "$build/tests/fuzz/$target" -max_total_time="$time" -rss_limit_mb=2048 \
    -print_final_stats=1 "$@" "$dir/corpus") || status=$?
  if [ "$status" -ne 0 ]; then
    mkdir -p "$build/fuzz-findings"
    cp -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$build/fuzz-findings/" 2>/dev/null || true
    echo "$target found a fault; inputs kept in $build/fuzz-findings"
  fi
  return "$status"
}

keys_time=$(( seconds / 3 ))
[ "$keys_time" -ge 1 ] || keys_time=1
labels_time=$(( seconds - keys_time ))
[ "$labels_time" -ge 1 ] || labels_time=1
csv_time=$keys_time
status=0
fuzz label_reader_fuzz "$root/tests/fuzz/corpus" "$labels_time" -max_len=20000 -timeout=20 || status=$?
fuzz csv_reader_fuzz "$root/tests/fuzz/csv_corpus" "$csv_time" -max_len=20000 -timeout=20 || status=$?
fuzz key_decoder_fuzz "$root/tests/fuzz/keys_corpus" "$keys_time" -max_len=1024 -timeout=10 || status=$?
exit "$status"
