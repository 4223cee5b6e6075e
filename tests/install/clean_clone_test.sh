#!/usr/bin/env bash
# `make` on a clean clone of the repository builds build/stikr, which answers --version, and
# no test or bench program: those are built by `make test` and `make bench`.
#
# Needs STIKR_SOURCE_DIR (a git work tree); ctest sets it. The clone has the last commit.
set -u
SOURCE="${STIKR_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
TMP="$(mktemp -d "${TMPDIR:-/tmp}/stikr-clone.XXXXXX")"
trap 'rm -rf "$TMP"' EXIT

git clone --quiet --no-hardlinks "$SOURCE" "$TMP/clone" || { echo "FAILED: git clone $SOURCE"; exit 1; }
# The make that ran ctest, if any, must not hand its job server down.
(unset MAKEFLAGS MFLAGS MAKELEVEL; make -C "$TMP/clone" JOBS=4) >"$TMP/make.log" 2>&1 ||
  { grep -m 10 -iE 'error|killed|fatal' "$TMP/make.log"; tail -30 "$TMP/make.log"; echo "FAILED: make"; exit 1; }

status=0
version="$("$TMP/clone/build/stikr" --version </dev/null)" || status=1
[ "$version" = "$(sed -n 's/^project(stikr VERSION \([0-9.]*\).*/stikr \1/p' "$SOURCE/CMakeLists.txt")" ] ||
  { echo "FAILED: build/stikr --version says '$version'"; status=1; }
# Every program the build made, but CMake's own probes of the compiler.
programs="$(find "$TMP/clone/build" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print | sed "s|$TMP/clone/||")"
[ "$programs" = "build/stikr" ] || { echo "FAILED: make built more than build/stikr:"; echo "$programs"; status=1; }
[ $status -eq 0 ] && echo "ok: make on a clean clone builds build/stikr alone"
exit $status
