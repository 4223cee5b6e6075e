# The start of a bench on the 100 MB label file (source it): `root`, `stikr` (BUILD's program,
# default build/), `work` (a directory removed at exit), and
#   bench_file FILE   writes the bench file (SIZE_MB megabytes, default 100, of 936,229
#                     five-line labels, CR LF) and reads it once, so every timing reads from
#                     the page cache.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
stikr=${BUILD:-$root/build}/stikr
[ -x "$stikr" ] || { echo "no program at $stikr (make build, or set BUILD)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench_file() {
  "$root/tests/bench/make_label_file.sh" "$1" "${SIZE_MB:-100}" 20
  cat "$1" > /dev/null
}
