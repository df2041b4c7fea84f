#!/usr/bin/env bash
# Runs the packages' autopkgtest suite (debian/tests/) on what deb_build made, as a distribution's
# CI would: in a throwaway root of this machine's Debian release, made by mmdebstrap as a tarball
# and unpacked by autopkgtest's unshare server in a user namespace of its own, so nothing is
# installed on this machine and nothing is left behind but the logs.
#
#   tests/package/autopkgtest_test.sh <work folder of deb_build>
set -euo pipefail
source "$(dirname "$0")/common.sh"

(($# == 1)) || fail "usage: $0 <work folder of deb_build>"
work=$(cd "$1" && pwd)
shopt -s nullglob
changes=("$work"/a/*.changes)
((${#changes[@]} == 1)) || fail "not one .changes in $work/a (run deb_build): ${changes[*]}"
changes=${changes[0]}

# The testbed is of the release the packages were built on, with its updates, from the mirror
# apt uses here.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $release ]] || fail "/etc/os-release names no release (VERSION_CODENAME)"
testbed=$work/testbed
rm -rf "$testbed"
mkdir -p "$testbed"
trap 'rm -rf "$testbed/root.tar" "$testbed"/unpack.*' EXIT

echo "== mmdebstrap $release: a minimal root with apt"
# The package lists are kept so that autopkgtest can install each test's dependencies.
if ! mmdebstrap --mode=unshare --variant=apt --skip=cleanup/apt/lists "$release" \
  "$testbed/root.tar" </dev/null >"$testbed/mmdebstrap.log" 2>&1; then
  tail -n 40 "$testbed/mmdebstrap.log" >&2
  fail "mmdebstrap"
fi

# The unshare server maps the testbed's users to subordinate IDs of the user running it
# (/etc/subuid, /etc/subgid). Where root has none, it gets a range in a mount namespace of this
# test alone, over the machine's files, which stay as they are: an overlay on all of /etc, since
# a mount on the file itself goes when the machine's file is replaced (a useradd meanwhile).
isolated=()
if (($(id -u) == 0)) && ! grep -q '^root:' /etc/subuid /etc/subgid 2>/dev/null; then
  [[ -f /etc/subuid && -f /etc/subgid ]] || fail "no /etc/subuid and /etc/subgid (Debian package passwd)"
  mkdir -p "$testbed/etc/upper" "$testbed/etc/work"
  echo 'root:1000000:65536' >"$testbed/etc/subids"
  isolated=(unshare --mount --propagation private sh -c
    'mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/upper,workdir=$1/work" /etc &&
     cp "$1/subids" /etc/subuid && cp "$1/subids" /etc/subgid && shift && exec "$@"'
    sh "$testbed/etc")
fi

echo "== autopkgtest $(basename "$changes") -- unshare"
status=0
"${isolated[@]}" autopkgtest --output-dir "$testbed/out" "$changes" -- \
  unshare --release "$release" --tarball "$testbed/root.tar" --prefix "$testbed/unpack." \
  </dev/null >"$testbed/autopkgtest.log" 2>&1 || status=$?
[[ -f $testbed/out/summary ]] && cat "$testbed/out/summary"
if ((status != 0)); then
  tail -n 60 "$testbed/autopkgtest.log" >&2
  # 2: a test was skipped, which here is no pass either.
  fail "autopkgtest status $status (the whole log: $testbed/autopkgtest.log)"
fi
for test in program form lines collection; do
  grep -Eq "^$test +PASS" "$testbed/out/summary" || fail "autopkgtest did not pass $test"
done
echo "PASS"
