# A user who may only read a host's file, holding every lock they can take on its folder and on
# each file in it: flock alone (or else shared) and an fcntl lock, for writing where they may
# open the file so, else for reading. Says "ready" on standard output, then holds them until
# ended.
#
#   python3 hold_locks.py <folder>
import fcntl
import os
import struct
import sys
import time

folder = sys.argv[1]
names = [folder] + [os.path.join(folder, n) for n in os.listdir(folder)]
names.append(os.path.join(folder, "config.lock"))
held = []
for path in names:
    for how in (fcntl.LOCK_EX, fcntl.LOCK_SH):
        try:
            fd = os.open(path, os.O_RDONLY)
            fcntl.flock(fd, how | fcntl.LOCK_NB)
            held.append(fd)
            break
        except OSError:
            pass
    for mode, kind in ((os.O_RDWR, fcntl.F_WRLCK), (os.O_RDONLY, fcntl.F_RDLCK)):
        try:
            fd = os.open(path, mode)
            fcntl.fcntl(fd, fcntl.F_SETLK, struct.pack("hhqqi", kind, 0, 0, 0, 0))
            held.append(fd)
            break
        except OSError:
            pass
print("ready", len(held), flush=True)
time.sleep(86400)
