#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch root and runs the
# installed program once in an 80x25 pseudo-terminal in an empty directory: start, Esc, and the
# file "config" must have been written as thirteen empty CR LF lines.
#
#   tests/package/deb_smoke.sh <build folder>
#
# Exit 0 when it passes, 77 when a tool it needs is missing (the test is skipped), 1 otherwise.
set -euo pipefail

if (($# != 1)) || [[ ! -f "$1/CPackConfig.cmake" ]]; then
  echo "usage: $0 <configured and built build folder>" >&2
  exit 1
fi
build=$(cd "$1" && pwd)

for tool in cpack dpkg-deb dpkg-shlibdeps python3 readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool not found (Debian packages cmake, dpkg-dev, python3)"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
debs=("$scratch"/out/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
  fail "expected one .deb, found: ${debs[*]}"
fi
deb=${debs[0]}
echo "built $(basename "$deb")"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/setup ./usr/share/man/man1/setup.1; do
  grep -q " $path\$" <<<"$contents" || fail "$path not in the package"
done

root="$scratch/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin/setup"
[[ -x $bin ]] || fail "$bin is not executable"

# The Depends line comes from the binary's libraries, not from a hand-written list: a binary
# linked against the C library must depend on libc6; a fully static one depends on nothing.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: ${depends:-(none)}"
if LC_ALL=C readelf -d "$bin" | grep -q '(NEEDED)'; then
  [[ $depends == *libc6* ]] || fail "Depends lacks libc6: shlibdeps did not run"
else
  [[ -z $depends ]] || fail "a static binary with Depends: $depends"
fi

if command -v man >/dev/null; then
  MANPAGER=cat MANWIDTH=80 man -l "$root/usr/share/man/man1/setup.1" | grep -q '^NAME' ||
    fail "installed manual page does not render"
fi

echo "== installed program in a pseudo-terminal"
work="$scratch/work"
mkdir "$work"
python3 - "$bin" "$work" <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time

binary, work = sys.argv[1], sys.argv[2]
TIMEOUT = 60.0  # generous: a loaded CI machine, maybe a sanitizer build


def fail(msg):
    print("FAIL: " + msg, file=sys.stderr)
    sys.exit(1)


pid, master = pty.fork()
if pid == 0:
    try:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(work)
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm", "LANG": "C.UTF-8"}
        os.execve(binary, [binary], env)
    finally:
        os._exit(127)

output = bytearray()


def read_some(timeout):
    """Reads what the program sent within `timeout` seconds; False once the terminal closed."""
    ready, _, _ = select.select([master], [], [], timeout)
    if not ready:
        return True
    try:
        data = os.read(master, 65536)
    except OSError:  # EIO: every slave side is closed
        return False
    output.extend(data)
    return bool(data)


# Wait for the first frame, then until the output has been quiet for a moment, so the program has
# taken the terminal and is waiting for a key.
deadline = time.monotonic() + TIMEOUT
while not output:
    if time.monotonic() > deadline or not read_some(0.5):
        os.kill(pid, signal.SIGKILL)
        fail("the program showed nothing")
quiet_since = time.monotonic()
while time.monotonic() - quiet_since < 0.3 and time.monotonic() < deadline:
    before = len(output)
    if not read_some(0.1):
        break
    if len(output) != before:
        quiet_since = time.monotonic()

try:
    os.write(master, b"\x1b")
except OSError:
    pass  # it has already ended; its status tells why

# Drain until the program ends.
status = None
while time.monotonic() < deadline:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        break
    read_some(0.1)
else:
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    fail("the program did not end after Esc")
while read_some(0.05):
    pass

if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    fail("exit status %r, expected 0; last output: %r" % (status, bytes(output[-500:])))

path = os.path.join(work, "config")
if not os.path.exists(path):
    fail("config was not written")
with open(path, "rb") as f:
    data = f.read()
if data != b"\r\n" * 13:
    fail("config holds %d bytes %r, expected 13 empty CR LF lines (26 bytes)" % (len(data), data))
print("exit 0, config written: 13 CR LF lines, 26 bytes")
PY
echo "PASS"
