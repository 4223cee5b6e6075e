# What the benches report of their paired runs (source it). A file of pairs holds a line
# "BASELINE PROGRAM" per run, the two timed the same way one after the other.

median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# paired_medians FILE: "BASELINE PROGRAM RATIO", the medians of each side and the median of
# the pairs' ratios PROGRAM / BASELINE.
paired_medians() {
  echo "$(awk '{ print $1 }' "$1" | median) $(awk '{ print $2 }' "$1" | median)" \
    "$(awk '{ printf "%.4f\n", $2 / $1 }' "$1" | median)"
}
