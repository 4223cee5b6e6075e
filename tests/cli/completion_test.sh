#!/usr/bin/env bash
# The bash completion as bash-completion loads it: `complete -p stikr` names its function;
# "--pr" completes to --print and --preview; every option of `stikr --help` is offered; a
# port number after --port, --ports and --port=; label files (any case) as the file, and any
# file after --output and for --render; the sheet templates the program lists after --sheet.
#
# Needs STIKR_SOURCE_DIR and STIKR_BINARY; ctest sets them. bash-completion comes from
# tools/deps.sh.
set -u
SOURCE="${STIKR_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
BINARY="${STIKR_BINARY:-$SOURCE/build/stikr}"
LIBRARY=/usr/share/bash-completion/bash_completion
[ -r "$LIBRARY" ] || { echo "FAILED: $LIBRARY missing (package bash-completion, tools/deps.sh)"; exit 1; }
TMP="$(mktemp -d "${TMPDIR:-/tmp}/stikr-completion.XXXXXX")"
trap 'rm -rf "$TMP"' EXIT
# shellcheck source=../support/checks.sh
source "$SOURCE/tests/support/checks.sh"
# shellcheck source=/dev/null
source "$LIBRARY"
# shellcheck source=../../completion/stikr
source "$SOURCE/completion/stikr"

# offered WORD...: what completing the last word of "stikr WORD..." offers, sorted, one a line.
offered() { offered_by stikr "$@"; }

# offered_by PROGRAM WORD...: the same, with the program typed as PROGRAM.
offered_by() {
  local program="$1"
  shift
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  COMP_LINE="$program $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _stikr
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

registered() { same "complete -F _stikr stikr" "$(complete -p stikr)"; }

# Every --word of the help's option lines.
every_option_offered() {
  local wanted
  wanted="$("$BINARY" --help | grep -oE '^  (-[a-zA-Z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
  [ -n "$wanted" ] || { echo "  no options in --help"; return 1; }
  same "$wanted" "$(offered -- | sort -u)"
}

mkdir -p "$TMP/work/sub"
touch "$TMP/work/a.lbl" "$TMP/work/B.LBL" "$TMP/work/notes.txt"
cd "$TMP/work" || exit 1

check "complete -p stikr names the completion function" registered
check "--pr completes to --print and --preview" same $'--preview\n--print' "$(offered --pr)"
check "every option of stikr --help is offered" every_option_offered
check "--port offers the port numbers" same $'1\n2\n3' "$(offered --print --port '')"
check "-P 2 completes to 2" same "2" "$(offered -P 2)"
check "--ports offers the port numbers" same $'1\n2\n3' "$(offered --ports '')"
check "--port= offers the port numbers" same $'1\n2\n3' "$(offered --print --port=)"
check "the file is a label file, in any case, or a directory" same $'B.LBL\na.lbl\nsub' "$(offered --print '')"
check "--output offers any file" same $'B.LBL\na.lbl\nnotes.txt\nsub' "$(offered --print --output '')"
check "--render offers any file" same $'B.LBL\na.lbl\nnotes.txt\nsub' "$(offered --render '')"
check "--copies offers nothing" same "" "$(offered --print --copies '')"
# The templates as the program lists them (COMP_WORDS[0] is the program as typed).
templates="$("$BINARY" --sheets | awk '{ print $1 }' | grep '^a4-' | sort)"
check "--sheet offers the sheet templates" same "$templates" "$(offered_by "$BINARY" --preview --sheet a4-)"
check "--sheet-test= offers the sheet templates" same "$templates" "$(offered_by "$BINARY" --sheet-test=a4-)"

checks_done
