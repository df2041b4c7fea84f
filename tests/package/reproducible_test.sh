#!/usr/bin/env bash
# The Debian packages are reproducible: a second build from another copy of the checkout, at
# another path of another length, later, in another time zone, locale and umask, with another
# number of jobs and without running the tests, gives byte-identical .deb files (and .ddeb, the
# debugging symbols). Time stamps come from SOURCE_DATE_EPOCH, which dpkg-buildpackage takes from
# debian/changelog.
#
#   tests/package/reproducible_test.sh <source tree> <work folder of deb_build>
set -euo pipefail
source "$(dirname "$0")/common.sh"

(($# == 2)) || fail "usage: $0 <source tree> <work folder of deb_build>"
source_dir=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
first=$work/a
[[ -f $first/build.log ]] || fail "no first build in $first (run deb_build)"
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)

second=$work/b/another/and-longer/path
rm -rf "$work/b"
tree=$second/vorn-setup-$version
copy_tree "$source_dir" "$tree"

echo "== the second build, in $second"
jobs=$(build_jobs)
jobs=$((jobs > 1 ? jobs - 1 : 1))
if ! (cd "$tree" && umask 0002 &&
  TZ=Etc/GMT-14 LC_ALL=C LANG=C DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
    dpkg-buildpackage -us -uc) >"$second/build.log" 2>&1; then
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
