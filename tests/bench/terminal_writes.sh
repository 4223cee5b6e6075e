# What a program sent to its terminal, from an strace of its writes made with -y (so that
# each write names its file). Source it.

# terminal_writes TRACE FROM_LINE: "WRITES BYTES", the writes to a terminal from line
# FROM_LINE of the trace on. Only those count: an update may be gathered elsewhere first.
terminal_writes() {
  tail -n +"$2" "$1" | grep -E '^write\([0-9]+</dev/(tty|pts/)' |
    sed -n 's/.*) *= *\([0-9]*\)$/\1/p' | awk '{ s += $1 } END { print NR, s + 0 }'
}
