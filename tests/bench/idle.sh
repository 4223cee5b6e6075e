#!/usr/bin/env bash
# The system calls the program makes in 5 s of waiting at each screen (the view, the print
# menu, the quit question, the help, the margin entry, the picker), counted with strace:
# the goal is none. The terminal test idle_test.sh does the same in 2 s.
#   tests/bench/idle.sh [BUILD_DIR]    (default build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
IDLE_SECONDS="${IDLE_SECONDS:-5}" STIKR_BINARY="$build/stikr" exec bash "$root/tests/terminal/idle_test.sh"
