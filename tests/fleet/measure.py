"""Runs a command and writes its wall time and the CPU time of everything it started.

    measure.py <result.json> <command> [arguments...]

The command's own status is this program's status. ssh's connection masters (ControlPersist)
leave the process tree of the command that started them; as a child subreaper this program
inherits them, ends them once the command is done and counts their CPU time too, so the figure is
the whole controller's, and no ssh process outlives the run.
"""

import ctypes
import json
import os
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


def children():
    """The processes whose parent is this one (the command's orphans, once it has ended)."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                stat = f.read()
        except OSError:
            continue
        # The name field may hold blanks and parentheses: the fields after it follow the last ')'.
        fields = stat[stat.rindex(")") + 2 :].split()
        if int(fields[1]) == me:
            found.append(int(entry))
    return found


def main():
    result_path, command = sys.argv[1], sys.argv[2:]
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit(f"measure.py: prctl: {os.strerror(ctypes.get_errno())}")

    start = time.monotonic()
    status = subprocess.run(command, check=False).returncode
    wall = time.monotonic() - start

    # End what the command left running (its ssh masters), then reap every one of them.
    for _ in range(50):
        left = children()
        if not left:
            break
        for pid in left:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                time.sleep(0.02)
    usage = os.times()
    with open(result_path, "w", encoding="utf-8") as f:
        json.dump(
            {"wall": wall, "cpu": usage.children_user + usage.children_system, "status": status}, f
        )
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
