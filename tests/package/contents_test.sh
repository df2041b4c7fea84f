#!/usr/bin/env bash
# No file of the built packages is shipped by another Debian package, as Debian's Contents lists
# (apt-file's) have them: installing both would fail on the clash. Where apt-file has no lists
# (no `apt-file update` was run here) the test is skipped, saying so (status 77).
#
#   tests/package/contents_test.sh <work folder of deb_build>
set -euo pipefail
source "$(dirname "$0")/common.sh"

(($# == 1)) || fail "usage: $0 <work folder of deb_build>"
work=$(cd "$1" && pwd)
shopt -s nullglob
debs=("$work"/a/*.deb)
((${#debs[@]} >= 2)) || fail "no packages in $work/a (run deb_build)"

# A path every Debian system has, to tell lists that are missing from a search that finds nothing.
status=0
apt-file search -F /usr/bin/dpkg >"$work/contents-probe.log" 2>&1 || status=$?
if ((status != 0)) || ! grep -q '^dpkg: /usr/bin/dpkg$' "$work/contents-probe.log"; then
  echo "SKIP: apt-file has no Contents lists here ($(tr '\n' ' ' <"$work/contents-probe.log"));" \
    "apt-file update fetches them"
  exit 77
fi

ours=()
for deb in "${debs[@]}"; do ours+=("$(dpkg-deb -f "$deb" Package)"); done
echo "== the files of ${ours[*]} in Debian's Contents lists"
# -D: each file of the .deb as a fixed pattern, the whole path.
status=0
found=$(apt-file search -D "${debs[@]}" 2>"$work/contents.err") || status=$?
# 1: no file found.
((status <= 1)) || fail "apt-file search, status $status: $(cat "$work/contents.err")"
clashes=$(grep -v -E "^($(
  IFS='|'
  echo "${ours[*]}"
)): " <<<"$found" || true)
if [[ -n $clashes ]]; then
  echo "$clashes" >&2
  fail "files that other Debian packages ship (above)"
fi
echo "none of $(for deb in "${debs[@]}"; do dpkg-deb -c "$deb"; done | grep -vc '^d') files is another package's"
echo "PASS"
