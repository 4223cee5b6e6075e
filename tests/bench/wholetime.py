# How the benches' Python parts time a program: a whole process, started and waited for
# (whole), or run on a pseudo terminal of 80 x 25 by pty_time.py beside this file until the
# steps are done (on_terminal). Both give seconds.
import os
import subprocess
import sys
import time

PTY_TIME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pty_time.py")


def whole(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def on_terminal(steps, argv):
    out = subprocess.run([sys.executable, PTY_TIME, *steps, "--", *argv], capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit(f"{argv[0]}: {out.stderr.strip()}")
    return float(out.stdout) / 1000
