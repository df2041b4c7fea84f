#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it as a packager would: lintian with
# nothing to report, not even an informational or pedantic tag, the files and metadata dpkg and Debian policy expect, a hardened
# binary (PIE, full RELRO, immediate binding, stripped), then unpacks it into a scratch root and
# runs the installed program once in an 80x25 pseudo-terminal in an empty directory: start, Esc,
# and the file "config" must have been written as thirteen empty CR LF lines.
#
#   tests/package/deb_smoke.sh <build folder> <version>
#
# Exit 0 when it passes, 77 when a tool it needs is missing (the test is skipped), 1 otherwise.
set -euo pipefail

if (($# != 2)) || [[ ! -f "$1/CPackConfig.cmake" ]]; then
  echo "usage: $0 <configured and built build folder> <version>" >&2
  exit 1
fi
build=$(cd "$1" && pwd)
version=$2

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian python3 readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool not found (Debian packages cmake, dpkg-dev, file, lintian, python3)"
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
[[ $(basename "$deb") == vorn-setup_${version}_*.deb ]] || fail "not the version $version"

echo "== lintian -I -E --pedantic"
# The package of an optimised build: every tag fails, down to the informational, experimental and
# pedantic ones. A debugging or sanitizer build is no package to ship (unoptimised, it uses no
# fortified functions, which lintian notes): there only errors and warnings fail. "running with
# root privileges" is lintian's own remark when CI runs as root, no tag.
fail_on=error,warning,info,pedantic
grep -Eq '^CMAKE_BUILD_TYPE:[A-Z]+=(Release|MinSizeRel)$' "$build/CMakeCache.txt" ||
  fail_on=error,warning
# clang builds the same sources with _FORTIFY_SOURCE too, but with this C library's headers it
# fortifies none of the calls the program makes, so lintian's note on it says nothing of the
# package the README builds (g++).
suppress=()
grep -Eq '^CMAKE_CXX_COMPILER:[A-Z]+=.*clang' "$build/CMakeCache.txt" &&
  suppress=(--suppress-tags hardening-no-fortify-functions)
status=0
lintian -I -E --pedantic "${suppress[@]}" --fail-on "$fail_on" "$deb" >"$scratch/lintian.log" 2>&1 ||
  status=$?
tags=$(grep -v 'running with root privileges' "$scratch/lintian.log" || true)
[[ -n $tags ]] && echo "$tags"
if ((status != 0)) || { [[ $fail_on == *info* && -n $tags ]]; }; then
  fail "lintian reports tags (failing on $fail_on)"
fi

echo "== metadata and files"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
[[ $(field Priority) == optional ]] || fail "Priority: $(field Priority)"
# Nothing in it depends on the architecture of what depends on it.
[[ $(field Multi-Arch) == foreign ]] || fail "Multi-Arch: $(field Multi-Arch)"
# A role of the project with an address, never a person's name alone.
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
(($(field Description | wc -l) >= 3)) || fail "Description has no long part"

contents=$(dpkg-deb -c "$deb")
doc=./usr/share/doc/vorn-setup
completion=./usr/share/bash-completion/completions/setup
for path in ./usr/bin/setup ./usr/share/man/man1/setup.1.gz $completion $doc/copyright \
  $doc/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || fail "$path not in the package"
done

root="$scratch/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin/setup"
[[ -x $bin ]] || fail "$bin is not executable"

# Compressed with gzip -9n: no file name and no time stamp in the header (bytes 3 and 4-7),
# best compression (byte 8 = 2).
for gz in "$root/usr/share/man/man1/setup.1.gz" "$root/usr/share/doc/vorn-setup/changelog.gz"; do
  header=$(od -An -tu1 -N9 "$gz" | tr -s ' ')
  read -r id1 id2 _ flags t0 t1 t2 t3 xfl <<<"$header"
  ((id1 == 31 && id2 == 139)) || fail "$gz is not gzip"
  ((!(flags & 8) && t0 + t1 + t2 + t3 == 0 && xfl == 2)) || fail "$gz not made by gzip -9n: $header"
done
zcat "$root/usr/share/doc/vorn-setup/changelog.gz" | head -1 | grep -q "^vorn-setup ($version) " ||
  fail "changelog does not start with version $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$root/usr/share/doc/vorn-setup/copyright" || fail "copyright is not machine-readable"
grep -q '^License: Expat$' "$root/usr/share/doc/vorn-setup/copyright" || fail "copyright: no licence"

# The Depends line comes from the binary's libraries, not from a hand-written list.
depends=$(field Depends)
echo "Depends: ${depends:-(none)}"
for lib in libc6 libtinfo6; do
  [[ $depends == *$lib* ]] || fail "Depends lacks $lib: shlibdeps did not run"
done

echo "== hardening of the installed binary"
elf_header=$(LC_ALL=C readelf -hW "$bin")
segments=$(LC_ALL=C readelf -lW "$bin")
dynamic=$(LC_ALL=C readelf -dW "$bin")
sections=$(LC_ALL=C readelf -SW "$bin")
grep -q 'Type: *DYN' <<<"$elf_header" || fail "not position-independent (PIE)"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "no PIE flag"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no RELRO segment"
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "no immediate binding (BIND_NOW)"
grep -q 'NEEDED.*libtinfo\.so' <<<"$dynamic" || fail "libtinfo not linked from the system"
if grep -q '\.symtab' <<<"$sections"; then fail "not stripped"; fi
if grep -q '\.comment' <<<"$sections"; then fail "the .comment section is left in"; fi
echo "PIE, RELRO, BIND_NOW, libtinfo shared, stripped (also of .comment)"

# bash-completion loads the file by the command's name and it binds the completion to it.
grep -q "^-rw-r--r-- root/root .* $completion\$" <<<"$contents" ||
  fail "$completion: not a plain file of root's, mode 644"
bash --norc --noprofile -c 'source "$1" && complete -p setup' _ "$root/$completion" |
  grep -q -- '-F _setup setup$' || fail "$completion does not bind a completion to setup"

[[ $("$bin" --version) == "setup $version" ]] || fail "--version: $("$bin" --version)"

if command -v man >/dev/null; then
  MANPAGER=cat MANWIDTH=80 man -l "$root/usr/share/man/man1/setup.1.gz" | grep -q '^NAME' ||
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
