# The checks of the shell tests (source it): each check counts as passed or failed, and the
# script ends with the counts.
PASSED=0
FAILED=0

# check WHAT COMMAND...: runs the command; "ok: WHAT" when it succeeds, else "FAILED: WHAT".
check() {
  local what="$1"
  shift
  if "$@"; then
    PASSED=$((PASSED + 1))
    echo "ok: $what"
  else
    FAILED=$((FAILED + 1))
    echo "FAILED: $what"
  fi
}

# same EXPECTED ACTUAL: true when they are equal, else both shown.
same() {
  [ "$1" = "$2" ] && return 0
  printf '  expected: %s\n  actual:   %s\n' "$1" "$2"
  return 1
}

# checks_done: the counts, and the script's exit status.
checks_done() {
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
}
