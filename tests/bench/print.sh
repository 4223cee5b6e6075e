#!/usr/bin/env bash
# Measures the print run against plain per-line writes to a file (see print_bench.cpp).
# Usage: tests/bench/print.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
cmake --build "$build" --target print_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
exec "$build/tests/bench/print_bench"
