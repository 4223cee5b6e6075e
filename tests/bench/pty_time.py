#!/usr/bin/env python3
"""Times a whole process on a terminal of 80 x 25, as a user sees it.

    pty_time.py [--cwd DIR] STEP... -- COMMAND [ARG...]

The command runs on a pseudo terminal (TERM=xterm). The steps run in order:
    wait:TEXT   read the output until TEXT has come (after the previous step)
    send:KEYS   type KEYS
    repeat:N:KEYS  type KEYS N times, as fast as the command takes them (what it writes
                meanwhile is read and dropped, so neither side waits for the other)
    mark        the clock starts here (otherwise at the start of the process)
    eof         read the output until the command closes it (it ended)
Prints the milliseconds from the start (or the mark) to the end of the last step, then ends
the command. Exit status 1 when a step does not finish within 20 seconds.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time


def type_repeatedly(fd, data, deadline):
    data, at = memoryview(data), 0
    os.set_blocking(fd, False)
    try:
        while at < len(data):
            left = deadline - time.perf_counter()
            if left <= 0:
                return False
            readable, writable, _ = select.select([fd], [fd], [], left)
            try:
                if readable and not os.read(fd, 65536):
                    return False
                if writable:
                    at += os.write(fd, data[at:at + 4096])
            except BlockingIOError:
                pass
            except OSError:
                return False  # the command has ended
        return True
    finally:
        os.set_blocking(fd, True)


def main(argv):
    cwd = None
    if argv[:1] == ["--cwd"]:
        cwd, argv = argv[1], argv[2:]
    split = argv.index("--")
    steps, command = argv[:split], argv[split + 1:]
    env = dict(os.environ, TERM="xterm", LINES="25", COLUMNS="80")
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        if cwd:
            os.chdir(cwd)
        os.execvpe(command[0], command, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    deadline = time.perf_counter() + 20
    ok = True
    for step in steps:
        if step == "mark":
            start = time.perf_counter()
            continue
        if step.startswith("send:"):
            os.write(fd, step[5:].encode())
            continue
        if step.startswith("repeat:"):
            count, keys = step[7:].split(":", 1)
            ok = type_repeatedly(fd, keys.encode() * int(count), deadline)
            if not ok:
                break
            continue
        want = step[5:].encode() if step.startswith("wait:") else None
        seen = b""
        while want is None or want not in seen:
            left = deadline - time.perf_counter()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                ok = False
                break
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                if want is not None:
                    ok = False
                break
            seen = seen[-len(want):] + chunk if want else chunk
        if not ok:
            break
    elapsed = (time.perf_counter() - start) * 1000
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass
        for _ in range(100):
            if os.waitpid(pid, os.WNOHANG)[0]:
                break
            time.sleep(0.01)
        else:
            continue
        break
    os.close(fd)
    if not ok:
        print("timed out at step %r" % step, file=sys.stderr)
        return 1
    print("%.3f" % elapsed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
