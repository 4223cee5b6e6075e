#!/usr/bin/env bash
# Times printing without the screen and starting the screen far into a file, on the 100 MB
# label file of the stepping benchmark (936,229 five-line labels), against awk counting the
# same file's labels (records separated by the empty line, CR LF CR LF). Every timing is a
# whole process, started the same way; each round runs awk and stikr one after the other,
# and the medians of RUNS rounds are compared.
#   tests/bench/batch.sh     (BUILD=build, SIZE_MB=100, RUNS=5, LABEL=900000)
# --print goes to /dev/null. --label is timed on a pseudo-terminal of 80 x 25 from the start
# of the process to the end of the command bar ("-exit") on the first screen; the program is then
# ended with SIGTERM.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
size_mb=${SIZE_MB:-100}
runs=${RUNS:-5}
label=${LABEL:-900000}
stikr=$build/stikr
[ -x "$stikr" ] || { echo "no program at $stikr (make build, or set BUILD)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/STEP.LBL
"$root/tests/bench/make_label_file.sh" "$file" "$size_mb" 20
cat "$file" > /dev/null  # every timing reads from the page cache

python3 - "$stikr" "$file" "$runs" "$label" <<'PY'
import os, pty, signal, statistics, subprocess, sys, time, fcntl, termios, struct

stikr, file, runs, label = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
awk = ["awk", r'BEGIN { RS = "\r\n\r\n" } END { print NR }', file]
env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")

def whole(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start

def first_screen(argv):
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    while b"-exit" not in seen:
        chunk = os.read(fd, 65536)
        if not chunk:
            raise SystemExit("the program ended before its first screen")
        seen = seen[-64:] + chunk
    elapsed = time.perf_counter() - start
    os.kill(pid, signal.SIGTERM)
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed

count = subprocess.run(awk, capture_output=True, text=True, check=True).stdout.strip()
print(f"label file: {os.path.getsize(file) / 1e6:.0f} MB, {count} labels (awk)")
pairs = {"print": [], "label": []}
for _ in range(runs):
    pairs["print"].append((whole(awk), whole([stikr, "--print", "--quiet", "--output", "/dev/null", file])))
    pairs["label"].append((whole(awk), first_screen([stikr, "--label", label, file])))
for name, title, limit in (("print", "stikr --print --output /dev/null", 3), ("label", f"stikr --label {label} to the first screen", 2)):
    a = statistics.median(p[0] for p in pairs[name])
    s = statistics.median(p[1] for p in pairs[name])
    print(f"{title}: median {s:.3f} s; awk count {a:.3f} s; ratio {s / a:.2f} (at most {limit})")
PY
