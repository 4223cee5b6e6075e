#!/usr/bin/env bash
# Installing: `cmake --install` into a prefix and `make install` with PREFIX and DESTDIR put
# the program, its manual page, its bash completion and the example label files where they
# belong; the installed
# program answers --version, --help and an unknown option; without a terminal it refuses
# with exit code 1; the manual page renders without a warning and fits 80 columns.
#
# Needs STIKR_BUILD_DIR (a built tree), STIKR_SOURCE_DIR and STIKR_VERSION; ctest sets them.
set -u

SOURCE="${STIKR_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
BUILD="${STIKR_BUILD_DIR:-$SOURCE/build}"
VERSION="${STIKR_VERSION:-}"
TMP="$(mktemp -d "${TMPDIR:-/tmp}/stikr-install.XXXXXX")"
trap 'rm -rf "$TMP"' EXIT
# shellcheck source=../support/checks.sh
source "$SOURCE/tests/support/checks.sh"

# The three kinds of files under ROOT/PREFIX-relative directories, each the same as its source.
installed_layout() {
  local root="$1" ok=0 example
  [ -x "$root/bin/stikr" ] || { echo "  no $root/bin/stikr"; ok=1; }
  cmp -s "$SOURCE/docs/stikr.1" "$root/share/man/man1/stikr.1" || { echo "  man page missing or different"; ok=1; }
  cmp -s "$SOURCE/completion/stikr" "$root/share/bash-completion/completions/stikr" ||
    { echo "  bash completion missing or different"; ok=1; }
  for example in "$SOURCE"/examples/*.LBL; do
    cmp -s "$example" "$root/share/stikr/$(basename "$example")" ||
      { echo "  $(basename "$example") missing or different"; ok=1; }
  done
  return $ok
}

version_answers() {
  local bin="$1" out code
  out="$("$bin" --version </dev/null 2>&1)"
  code=$?
  same 0 "$code" && same "stikr $VERSION" "$out"
}

help_answers() {
  local bin="$1" out code word
  out="$("$bin" --help </dev/null 2>/dev/null)"
  code=$?
  same 0 "$code" || return 1
  for word in "Usage: stikr" STIKR_LPT1 STIKR_LPT2 STIKR_LPT3 NO_COLOR STIKR_BACKGROUND "man stikr" --version \
      --ports cups:QUEUE socket://HOST "lpadmin -p" stikr/stikr.conf; do
    grep -qF -- "$word" <<<"$out" || { echo "  --help does not mention $word"; return 1; }
  done
  # A short usage: it fits an 80 x 25 terminal's width.
  [ "$(LC_ALL=C.UTF-8 wc -L <<<"$out")" -le 80 ] || { echo "  --help is wider than 80"; return 1; }
}

unknown_option_refused() {
  local bin="$1" out err code
  out="$("$bin" --frobnicate 2>"$TMP/err" </dev/null)"
  code=$?
  err="$(cat "$TMP/err")"
  same 1 "$code" && same "" "$out" && same 1 "$(wc -l <"$TMP/err")" &&
    grep -qF -- "--frobnicate" <<<"$err"
}

# setsid leaves the program without a controlling terminal.
no_terminal_refused() {
  local bin="$1" code
  setsid -w "$bin" >"$TMP/out" 2>"$TMP/err" </dev/null
  code=$?
  same 1 "$code" && same 1 "$(wc -l <"$TMP/err")" && same 0 "$(wc -c <"$TMP/out")"
}

man_page_version() {
  grep -qE "^\.TH STIKR 1 \"[^\"]*\" \"stikr $VERSION\"" "$1" ||
    { echo "  .TH does not carry stikr $VERSION"; return 1; }
}

# groff's own warnings (-ww) over the page with its table.
groff_clean() {
  groff -t -man -ww -z "$1" 2>"$TMP/groff.err"
  local code=$?
  [ $code -eq 0 ] && [ ! -s "$TMP/groff.err" ] || { cat "$TMP/groff.err"; return 1; }
}

# `man stikr` as a user after installing, with the page found through the prefix.
man_renders() {
  local prefix="$1"
  MANWIDTH=80 LC_ALL=C.UTF-8 MANPAGER=cat PAGER=cat \
    man --warnings -M "$prefix/share/man" stikr >"$TMP/man.txt" 2>"$TMP/man.err"
  local code=$?
  [ $code -eq 0 ] && [ ! -s "$TMP/man.err" ] || { echo "  man: exit $code"; cat "$TMP/man.err"; return 1; }
  local section
  for section in NAME SYNOPSIS KEYS "LABEL FILES" ENVIRONMENT TERMINAL "EXIT STATUS"; do
    grep -q "^$section\$" "$TMP/man.txt" || { echo "  no section $section"; return 1; }
  done
  [ "$(LC_ALL=C.UTF-8 wc -L <"$TMP/man.txt")" -le 80 ] ||
    { echo "  lines wider than 80:"; awk 'length > 80' "$TMP/man.txt"; return 1; }
}

# The ways the README gives to find the page under a prefix of one's own: MANPATH, PATH, man -l.
man_found() {
  local prefix="$1" page="$1/share/man/man1/stikr.1"
  same "$page" "$(MANPATH="$prefix/share/man:" man -w stikr 2>/dev/null)" &&
    same "$page" "$(PATH="$prefix/bin:$PATH" MANPATH='' man -w stikr 2>/dev/null)" &&
    MANPAGER=cat man -l "$page" >/dev/null 2>&1
}

[ -n "$VERSION" ] || { echo "STIKR_VERSION is not set"; exit 1; }
[ -x "$BUILD/stikr" ] || { echo "no built program in $BUILD"; exit 1; }

# 1. cmake --install with --prefix.
PREFIX_A="$TMP/prefix"
cmake --install "$BUILD" --prefix "$PREFIX_A" >"$TMP/install.log" 2>&1 || cat "$TMP/install.log"
check "cmake --install puts stikr, stikr.1, the completion and the examples under the prefix" installed_layout "$PREFIX_A"
check "the installed stikr --version prints the version" version_answers "$PREFIX_A/bin/stikr"
check "the installed stikr --help names the variables and the manual" help_answers "$PREFIX_A/bin/stikr"
check "an unknown option is refused with one line and exit code 1" unknown_option_refused "$PREFIX_A/bin/stikr"
check "without a terminal the program refuses with exit code 1" no_terminal_refused "$PREFIX_A/bin/stikr"
check "the manual page carries the program's version" man_page_version "$PREFIX_A/share/man/man1/stikr.1"

# 2. make install with PREFIX and DESTDIR, on the same built tree (nothing is rebuilt). The
# prefix lies in the temporary directory too, so that a DESTDIR left unused shows (and
# pollutes nothing). The make that ran ctest, if any, must not hand its job server down.
PREFIX_B="$TMP/opt/stikr"
(unset MAKEFLAGS MFLAGS MAKELEVEL
 make -C "$SOURCE" install BUILD="$BUILD" PREFIX="$PREFIX_B" DESTDIR="$TMP/stage" JOBS=2) \
  >"$TMP/make.log" 2>&1 || tail -20 "$TMP/make.log"
check "make install PREFIX=... DESTDIR=... stages the files under DESTDIR" installed_layout "$TMP/stage$PREFIX_B"
check "make install puts nothing into PREFIX itself when DESTDIR is given" test ! -e "$PREFIX_B"

# 3. The manual page renders.
if command -v groff >/dev/null 2>&1; then
  check "groff -man -ww reports nothing" groff_clean "$SOURCE/docs/stikr.1"
else
  echo "skipped: groff is not installed (package groff-base), the page is not rendered"
fi
if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
  check "man stikr renders the installed page without warnings, within 80 columns" man_renders "$PREFIX_A"
  check "man finds the page under the prefix with MANPATH, with PATH, and with man -l" man_found "$PREFIX_A"
else
  echo "skipped: man is not installed (package man-db)"
fi

checks_done
