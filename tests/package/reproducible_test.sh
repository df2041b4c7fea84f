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

second=$work/b/another/and-longer/path
rm -rf "$work/b"
tree=$second/vorn-setup-$upstream
copy_tree "$source_dir" "$tree" reverse
make_orig "$tree"
# The file order varied where the file system keeps a directory's entries in the order made
# (ext4 and tmpfs do for small directories): the collection's folders list theirs the other way.
modules=$tree/ansible/plugins/modules
listed=$(cd "$modules" && ls -f | grep -v '^\.\.\?$' | tr '\n' ' ')
reversed=$(cd "$modules" && LC_ALL=C ls -r | tr '\n' ' ')
echo "ansible/plugins/modules lists: $listed"
if [[ $listed != "$reversed" ]]; then
  echo "NOTE: this file system does not list a directory in the order made: the order is not varied"
fi
prepare_builder "$work"

echo "== the second build, in $second"
jobs=$(build_jobs)
jobs=$((jobs > 1 ? jobs - 1 : 1))
if ! (cd "$tree" && umask 0002 &&
  TZ=Etc/GMT-14 LC_ALL=C LANG=C DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
    as_builder "$work" dpkg-buildpackage -us -uc) >"$second/build.log" 2>&1; then
  tail -n 60 "$second/build.log" >&2
  fail "the second dpkg-buildpackage (the whole log: $second/build.log)"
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
rm -rf "$work/b"
echo "PASS"
