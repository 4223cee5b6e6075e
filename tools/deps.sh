#!/usr/bin/env bash
# The Debian packages Stikr needs to build and to run every test: the missing ones are
# installed with apt-get as root; otherwise the script stops with the command that does it.
# `make run`, `make test` and .ci/run start with it. Without dpkg (not Debian) it only says
# what the packages are called on Debian.
set -euo pipefail

# The one list. groff-base and man-db render the manual page; locales builds a Latin-1
# locale for the terminal tests; tmux runs the terminal tests; strace counts what the
# program does while it waits; libcups2-dev builds the CUPS printer targets, whose tests run a
# scheduler of their own (cups-daemon, cups-client); cairo, fontconfig, libpng and the DejaVu
# fonts draw the preview, whose tests read the PDFs back with pdftotext and pdftoppm
# (poppler-utils) and whose bench sets it against enscript and ghostscript's ps2pdf, the
# peak memory of each taken by GNU time (time); mawk is the benches' baseline for counting
# and searching a label file; python3 runs the generator the Latin
# letters' table is checked against; bash-completion loads the completion in its test;
# libcsv-dev parses mailing lists, whose tests have LibreOffice (libreoffice-calc-nogui)
# export one.
packages=(
  build-essential cmake pkg-config libncurses-dev libcups2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  tmux groff-base man-db locales strace cups-daemon cups-client
  libcairo2-dev libpng-dev fontconfig fonts-dejavu-core poppler-utils enscript ghostscript time mawk python3
  bash-completion libcsv-dev libreoffice-calc-nogui
)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "deps: no dpkg here; on Debian Stikr needs: ${packages[*]}" >&2
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "deps: missing Debian packages: ${missing[*]}; there is no apt-get to install them" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "deps: missing Debian packages: ${missing[*]}" >&2
  echo "deps: install them with:" >&2
  echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
