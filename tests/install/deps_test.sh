#!/usr/bin/env bash
# tools/deps.sh against a made-up Debian: dpkg-query, apt-get and id are stand-ins on a PATH
# of their own, so the script can be seen installing as root, and naming the one command to
# run when it cannot, without touching the machine's packages.
set -uo pipefail
source_dir="${STIKR_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
script="$source_dir/tools/deps.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/stikr-deps.XXXXXX")"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# A bin directory holding only what the script may use; $1 lists the stand-ins to leave out.
make_bin() {
  local bin="$work/bin" leave_out=" $1 "
  rm -rf "$bin" && mkdir -p "$bin"
  ln -s "$(command -v grep)" "$bin/grep"
  cat >"$bin/id" <<'STUB'
#!/bin/bash
[ "$1" = -u ] && echo "$FAKE_UID"
STUB
  cat >"$bin/dpkg-query" <<'STUB'
#!/bin/bash
package="${!#}"
case " $FAKE_MISSING " in
  *" $package "*) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;;
esac
printf 'install ok installed'
STUB
  cat >"$bin/apt-get" <<'STUB'
#!/bin/bash
echo "$*" >>"$FAKE_APT_LOG"
[ "$1" != install ] || [ -z "$FAKE_APT_FAILS" ]
STUB
  local tool
  for tool in $leave_out; do rm -f "$bin/$tool"; done
  chmod +x "$bin"/*
}

# check NAME UID MISSING LEAVE_OUT APT_FAILS EXPECTED_RC EXPECTED_APT_LOG EXPECTED_MESSAGE
# The message is a whole line of stderr; empty: nothing said when there is nothing to do;
# "?": not looked at.
check() {
  local name="$1" uid="$2" missing="$3" leave_out="$4" apt_fails="$5"
  local want_rc="$6" want_log="$7" want_message="$8"
  make_bin "$leave_out"
  local log="$work/apt.log" err="$work/stderr"
  rm -f "$log" && touch "$log"
  env -i PATH="$work/bin" FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_APT_LOG="$log" \
    FAKE_APT_FAILS="$apt_fails" "$BASH" "$script" >"$work/stdout" 2>"$err"
  local rc=$? problems=""
  [ "$rc" -eq "$want_rc" ] || problems+=" exit code $rc, not $want_rc;"
  [ "$(cat "$log")" = "$want_log" ] || problems+=" apt-get ran as: [$(cat "$log")];"
  if [ "$want_message" = "?" ]; then
    :
  elif [ -n "$want_message" ]; then
    grep -qxF -- "$want_message" "$err" || problems+=" no line [$want_message];"
  elif [ -s "$err" ] && [ "$want_rc" -eq 0 ] && [ -z "$want_log" ]; then
    problems+=" said something when there was nothing to do;"
  fi
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $name:$problems"
    sed 's/^/  stderr: /' "$err"
  fi
}

installs=$'update\ninstall -y --no-install-recommends libgtest-dev tmux'
check "nothing missing" 1000 "" "" "" 0 "" ""
check "nothing missing, as root" 0 "" "" "" 0 "" ""
check "not root: the one command to run" 1000 "libgtest-dev tmux" "" "" 1 "" \
  "  sudo apt-get install --no-install-recommends libgtest-dev tmux"
check "root installs only what is missing" 0 "libgtest-dev tmux" "" "" 0 "$installs" ""
check "root, but the install fails" 0 "libgtest-dev tmux" "" yes 1 "$installs" "?"
check "no apt-get" 0 "cmake" "apt-get" "" 1 "" \
  "deps: missing Debian packages: cmake; there is no apt-get to install them"
check "no dpkg: only the names" 1000 "cmake" "dpkg-query apt-get" "" 0 "" "?"
grep -q "cmake" "$work/stderr" || { failed=$((failed + 1)); echo "FAIL: without dpkg the names are not said"; }

echo "deps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
