#!/usr/bin/env bash
# Writes the benchmarks' label file: five-line labels in DOS form (CR LF), numbered, each line
# WIDTH characters, until the file holds SIZE_MB megabytes. 100 MB of 20-character lines are
# 936,229 labels.
#   tests/bench/make_label_file.sh FILE [SIZE_MB] [WIDTH]
set -euo pipefail
file=$1
size_mb=${2:-100}
width=${3:-20}
awk -v bytes=$((size_mb * 1024 * 1024)) -v width="$width" 'BEGIN {
  split("Name Street Town County Country", field, " ")
  pad = sprintf("%*s", 160, ""); gsub(/ /, "x", pad)
  for (i = 1; total < bytes; ++i) {
    for (j = 1; j <= 5; ++j) {
      line = sprintf("%s %d", field[j], i)
      if (length(line) < width) line = line " " substr(pad, 1, width - length(line) - 1)
      printf "%s\r\n", line
      total += length(line) + 2
    }
    printf "\r\n"; total += 2
  }
}' > "$file"
