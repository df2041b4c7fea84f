"""Runs a command as the first process of a PID namespace of its own and writes the command's wall
time and the CPU time of every process that ran in the namespace.

    unshare --pid --fork --kill-child measure.py <result.json> <command> [arguments...]

The command's status is this program's. ssh's connection masters (ControlPersist) leave the
command's process tree, and the namespace's first process inherits them: once the command is
done this one ends them and reaps them, so their CPU time counts too (the figure is the whole
controller's), and no process of the run outlives it.
"""

import json
import os
import signal
import subprocess
import sys
import time


def reap_all(seconds):
    """Reaps every child until none is left or the time is up; True when none is left."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return True
        if pid == 0:
            time.sleep(0.02)
    return False


def main():
    # kill(-1) below reaches every process this one may signal: only the namespace's, here.
    if os.getpid() != 1:
        sys.exit("measure.py: run it as the first process of a PID namespace (unshare --pid --fork)")
    result_path, command = sys.argv[1], sys.argv[2:]

    start = time.monotonic()
    status = subprocess.run(command, check=False).returncode
    wall = time.monotonic() - start

    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.kill(-1, sig)
        except ProcessLookupError:
            pass  # nothing else left in the namespace
        if reap_all(5):
            break
    usage = os.times()
    with open(result_path, "w", encoding="utf-8") as f:
        json.dump(
            {"wall": wall, "cpu": usage.children_user + usage.children_system, "status": status}, f
        )
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
