#!/usr/bin/env bash
# The Debian packages are reproducible: a second build from another copy of the checkout, at
# another path of another length, whose files were made in the opposite order (so its
# directories list them the other way round), later, in another time zone, locale and umask,
# with another number of jobs and without running the tests, gives byte-identical .deb files (and
# .ddeb, the debugging symbols). Time stamps come from SOURCE_DATE_EPOCH, which dpkg-buildpackage
# takes from debian/changelog. Both builds run as the same normal user (common.sh: as_builder).
#
#   tests/package/reproducible_test.sh <source tree> <work folder of deb_build>
set -euo pipefail
source "$(dirname "$0")/common.sh"

(($# == 2)) || fail "usage: $0 <source tree> <work folder of deb_build>"
source_dir=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
first=$work/a
[[ -f $first/build.log ]] || fail "no first build in $first (run deb_build)"
upstream=$(upstream_version "$source_dir")

# The second copy's files are made in the opposite order. ext4 lists a directory in the order of
# its names' hashes, whatever the order made; tmpfs lists the newest first: so the copy goes to
# the tmpfs at /dev/shm where there is one, and its folders list their files in another order
# than the first build's (deb_build noted that in listing).
place=${TMPDIR:-/tmp}
if [[ -d /dev/shm && -w /dev/shm && $(stat -f -c %T /dev/shm) == tmpfs ]]; then
  place=/dev/shm
fi
scratch=$(builder_scratch "$place")
trap 'rm -rf "$scratch"' EXIT
second=$scratch/another/and-longer/path
tree=$second/vorn-setup-$upstream
copy_tree "$source_dir" "$tree" reverse
make_orig "$tree"
listed=$(listing "$tree")
echo "the first build's folders list: $(cat "$first/listing")"
echo "this copy's folders list:       $listed"
if [[ $listed == "$(cat "$first/listing")" ]]; then
  echo "NOTE: both copies list their folders in the same order here: the order is not varied"
fi
builder_owns "$scratch"

echo "== the second build, in $second"
jobs=$(build_jobs)
jobs=$((jobs > 1 ? jobs - 1 : 1))
if ! (cd "$tree" && umask 0002 &&
  TZ=Etc/GMT-14 LC_ALL=C LANG=C DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
    as_builder "$scratch" dpkg-buildpackage -us -uc) >"$second/build.log" 2>&1; then
  tail -n 60 "$second/build.log" >&2
  cp "$second/build.log" "$work/reproducible-build.log"
  fail "the second dpkg-buildpackage (the whole log: $work/reproducible-build.log)"
fi

echo "== the packages, byte for byte"
mapfile -t packages < <(cd "$first" && ls -- *.deb *.ddeb 2>/dev/null)
((${#packages[@]} >= 2)) || fail "the first build made no packages"
[[ $(cd "$second" && ls -- *.deb *.ddeb 2>/dev/null) == $(printf '%s\n' "${packages[@]}") ]] ||
  fail "the builds made different packages: $(cd "$second" && ls -- *.deb *.ddeb)"
differ=0
for package in "${packages[@]}"; do
  if cmp -s "$first/$package" "$second/$package"; then
    echo "same: $package ($(stat -c %s "$first/$package") bytes)"
    continue
  fi
  differ=1
  echo "DIFFERENT: $package" >&2
  diff <(dpkg-deb -c "$first/$package") <(dpkg-deb -c "$second/$package") >&2 || true
  diff <(dpkg-deb -I "$first/$package") <(dpkg-deb -I "$second/$package") >&2 || true
  if command -v diffoscope >/dev/null; then
    diffoscope "$first/$package" "$second/$package" >&2 || true
  fi
done
((differ == 0)) || fail "the two builds differ"
echo "PASS"
