#!/bin/sh
# Installs the Debian packages a build needs that this machine lacks, and nothing else:
#   tools/install-deps.sh program   the program alone (the README's first command)
#   tools/install-deps.sh tests     everything the tests need (the README's second command)
#   tools/install-deps.sh ci        that and clang with libFuzzer for the CI's other builds
# Runs apt-get as root, through sudo when started as another user (sudo for apt-get alone: the
# build and the tests then run as that user), and says so before anything is installed where it
# can do neither. Does nothing on a machine without dpkg (not Debian): there the packages are the
# reader's to find.
set -eu

program="cmake make g++ libncurses-dev"
# GoogleTest; libvterm with pkg-config to find it; the terminfo entries the tests use
# (ncurses-base, ncurses-term, kitty-terminfo); python3 and util-linux (setpriv, unshare) for the
# test scripts;
# groff, man and mandoc for the manual page; bash-completion for the completion's test;
# ansible-core and python3-pytest for the Ansible collection's tests and its example's (and
# ansible-core to build the collection's package); openssh-server, openssh-client, iproute2 and
# mount for the fleet test's hosts;
# for the Debian package: dpkg-dev, debhelper and build-essential (which dpkg-buildpackage
# checks for) build it, git makes its orig tarball, lintian checks it, apt-file looks for its
# files in Debian's other packages, mmdebstrap makes the throwaway root in which autopkgtest runs
# its tests (its unshare server maps users with uidmap).
tests="$program libgtest-dev pkg-config libvterm-dev ncurses-base ncurses-term kitty-terminfo
  python3 util-linux groff-base man-db mandoc bash-completion ansible-core python3-pytest
  openssh-server openssh-client iproute2 mount
  dpkg-dev debhelper build-essential git file lintian apt-file mmdebstrap autopkgtest uidmap"
# clang with its sanitizer and libFuzzer runtime, the one that goes with the installed clang.
ci="$tests clang libclang-rt-dev"

case "${1:-}" in
  program) wanted=$program ;;
  tests) wanted=$tests ;;
  ci) wanted=$ci ;;
  *)
    echo "usage: $0 program|tests|ci" >&2
    exit 2
    ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "$0: no dpkg here; install these or their equivalents: $wanted" >&2
  exit 0
fi

missing=""
for pkg in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $pkg"
  fi
done
[ -n "$missing" ] || exit 0

as_root=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "$0: not root and no sudo: install as root:$missing" >&2
    exit 1
  fi
  as_root="sudo"
fi
count=$(echo "$missing" | wc -w)
echo "installing $count packages and what they need, with apt-get${as_root:+ through sudo}:$missing"
# apt's own progress is shown: the package lists, then each package fetched and set up.
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update
# Word splitting of $missing is wanted: one argument per package.
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
