#!/usr/bin/env bash
# Builds the Debian source and binary packages as a distribution would, from a clean copy of the
# checkout and its orig tarball, with `dpkg-buildpackage -us -uc` (its build runs the tests) as a
# normal user (common.sh: as_builder), as build daemons do, then checks them:
# lintian with nothing to report on the .changes, not even an informational, pedantic or
# experimental tag; the packages' metadata and files; the hardening of the program built with
# dpkg-buildflags. The result stays in <work>/a/ for deb_reproducible and deb_autopkgtest.
#
#   tests/package/build_test.sh <source tree> <work folder>
set -euo pipefail
source "$(dirname "$0")/common.sh"

(($# == 2)) || fail "usage: $0 <source tree> <work folder>"
source_dir=$(cd "$1" && pwd)
work=$2

rm -rf "$work"
mkdir -p "$work/a"
work=$(cd "$work" && pwd)
version=$(package_version "$source_dir")
upstream=$(upstream_version "$source_dir")
scratch=$(builder_scratch)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/vorn-setup-$upstream
copy_tree "$source_dir" "$tree"
make_orig "$tree"
# The order the collection's files are read in, for deb_reproducible to build in another.
listing "$tree" >"$work/a/listing"
builder_owns "$scratch"

echo "== dpkg-buildpackage -us -uc in $tree, as $(as_builder "$scratch" id -un)"
status=0
(cd "$tree" && as_builder "$scratch" env DEB_BUILD_OPTIONS="parallel=$(build_jobs)" \
  dpkg-buildpackage -us -uc) >"$work/a/build.log" 2>&1 || status=$?
# The source and binary packages, the .changes and .buildinfo: what the build left beside the tree.
find "$scratch" -maxdepth 1 -type f -exec cp -t "$work/a" {} +
if ((status != 0)); then
  tail -n 80 "$work/a/build.log" >&2
  fail "dpkg-buildpackage (the whole log: $work/a/build.log)"
fi
grep -E '^[0-9]+% tests passed' "$work/a/build.log" || fail "the package build ran no tests"
# A test that needs root says so and is skipped; none fails for want of it.
skipped=$(grep -c 'Skipped *[0-9.]* sec' "$work/a/build.log" || true)
echo "tests skipped in the build: $skipped"
arch=$(dpkg --print-architecture)
changes=$work/a/vorn-setup_${version}_$arch.changes
program_deb=$work/a/vorn-setup_${version}_$arch.deb
collection_deb=$work/a/ansible-collection-netaccess-setup_${version}_all.deb
for file in "$changes" "$program_deb" "$collection_deb" "$work/a/vorn-setup_$version.dsc" \
  "$work/a/vorn-setup_$upstream.orig.tar.xz" "$work/a/vorn-setup_$version.debian.tar.xz"; do
  [[ -f $file ]] || fail "not built: $(basename "$file")"
done
echo "built: $(cd "$work/a" && ls -- *.changes *.dsc *.tar.* *.deb | tr '\n' ' ')"

# An override says why: a comment right above it, or above the overrides of the same tag it
# follows. A tag about the build itself (its flags, its hardening) is never overridden.
for overrides in "$tree"/debian/*lintian-overrides "$tree"/debian/source/lintian-overrides; do
  [[ -f $overrides ]] || continue
  awk -v file="${overrides#"$tree"/}" '
    /^#/ { commented = 1; next }
    /^[[:space:]]*$/ { commented = 0; tag = ""; next }
    {
      sub(/^[^:]*: /, "")
      split($0, words, " ")
      if (!commented && words[1] != tag) { print file ": no comment says why: " $0; bad = 1 }
      if (words[1] ~ /^hardening-|build|flags/) { print file ": a tag about the build: " $0; bad = 1 }
      tag = words[1]
      commented = 0
    }
    END { exit bad }' "$overrides" || fail "lintian overrides"
done

echo "== lintian -I -E --pedantic on the .changes"
status=0
lintian -I -E --pedantic --fail-on error,warning,info,pedantic,experimental "$changes" \
  >"$work/a/lintian.log" 2>&1 || status=$?
# "running with root privileges" is lintian's own remark when run as root, no tag. A lintian
# older than the Standards-Version (Debian stable's, on a package for unstable) says only that it
# cannot check so new a version: no fault of the package, so that alone is let through.
newest=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["releases"][0]["version"])' \
  /usr/share/lintian/data/debian-policy/releases.json 2>/dev/null || true)
standards=$(sed -n 's/^Standards-Version: *//p' "$source_dir/debian/control")
tags=$(grep -v 'running with root privileges' "$work/a/lintian.log" || true)
older_lintian="W: vorn-setup source: newer-standards-version $standards (current is ${newest%.0})"
if [[ $tags == "$older_lintian" ]] && dpkg --compare-versions "$standards" gt "$newest"; then
  echo "lintian knows Standards-Version up to $newest only: $tags"
  tags=""
  status=0
fi
[[ -n $tags ]] && echo "$tags"
((status == 0)) && [[ -z $tags ]] || fail "lintian reports tags"
echo "lintian: no tags"

echo "== metadata"
field() { dpkg-deb -f "$1" "$2"; }
for deb in "$program_deb" "$collection_deb"; do
  name=$(basename "$deb")
  [[ $(field "$deb" Version) == "$version" ]] || fail "$name: Version $(field "$deb" Version)"
  # Built as a normal user: every file root's, as Rules-Requires-Root: no promises.
  [[ -z $(dpkg-deb -c "$deb" | awk '$2 != "root/root"') ]] || fail "$name: files not root's"
  # Nothing in either depends on the architecture of what depends on it.
  [[ $(field "$deb" Multi-Arch) == foreign ]] || fail "$name: Multi-Arch $(field "$deb" Multi-Arch)"
  [[ $(field "$deb" Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "$name: Maintainer"
  (($(field "$deb" Description | wc -l) >= 3)) || fail "$name: Description has no long part"
done
[[ $(field "$collection_deb" Architecture) == all ]] || fail "the collection is not Architecture: all"
[[ $(field "$collection_deb" Section) == admin ]] || fail "the collection is not in Section admin"
[[ $(field "$program_deb" Section) == utils ]] || fail "the program is not in Section utils"
depends=$(field "$program_deb" Depends)
echo "vorn-setup Depends: $depends"
for lib in libc6 libtinfo6 libstdc++6; do
  [[ $depends == *"$lib "* ]] || fail "Depends lacks $lib: shlibdeps did not run"
done
[[ $(field "$collection_deb" Depends) == *ansible-core* ]] || fail "the collection needs ansible-core"
# The licence in the package is the checkout's LICENSE, word for word.
diff <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") \
  <(sed -n '/^License: Expat$/,$p' "$source_dir/debian/copyright" | sed -n '/^ Permission/,$p' |
    sed -e 's/^ //' -e 's/^\.$//') || fail "debian/copyright's licence is not LICENSE"

echo "== files"
root=$scratch/root
dpkg -x "$program_deb" "$root"
dpkg -x "$collection_deb" "$root"
doc=usr/share/doc
for path in usr/bin/netaccess-setup usr/share/man/man1/netaccess-setup.1.gz \
  usr/share/bash-completion/completions/netaccess-setup \
  $doc/vorn-setup/copyright $doc/vorn-setup/changelog.Debian.gz $doc/ansible-collection-netaccess-setup/copyright \
  usr/share/ansible/collections/ansible_collections/netaccess/setup/MANIFEST.json \
  usr/share/ansible/collections/ansible_collections/netaccess/setup/plugins/modules/setup_config.py; do
  [[ -e $root/$path ]] || fail "/$path is in no package"
done
# Nothing under the generic name setup (Debian Policy 10.1; epm ships a setup.1).
for path in usr/bin/setup usr/share/man/man1/setup.1.gz usr/share/bash-completion/completions/setup; do
  [[ ! -e $root/$path ]] || fail "/$path: the package installs the generic name"
done
[[ $("$root/usr/bin/netaccess-setup" --version) == "setup $upstream" ]] || fail "--version: not $upstream"
zcat "$root/usr/share/man/man1/netaccess-setup.1.gz" |
  grep -q "^\.TH NETACCESS-SETUP 1 [0-9-]* \"setup $upstream\"" ||
  fail "the manual page is not netaccess-setup's of version $upstream"
# The collection's version is the package's (semantic versioning wants three numbers).
python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["collection_info"]["version"])' \
  "$root/usr/share/ansible/collections/ansible_collections/netaccess/setup/MANIFEST.json" |
  grep -Eq "^$upstream(\.0)*$" || fail "the collection's version is not $upstream"
# Its FILES.json lists the files in the order of their names, whatever order the directories
# gave them in.
python3 - "$root/usr/share/ansible/collections/ansible_collections/netaccess/setup/FILES.json" <<'PY' ||
import json, sys
names = [entry["name"] for entry in json.load(open(sys.argv[1]))["files"]]
assert names[0] == "." and names[1:] == sorted(names[1:]), names
PY
  fail "the collection's FILES.json is not in the order of the names"

echo "== hardening of the installed program (dpkg-buildflags, hardening=+all)"
bin=$root/usr/bin/netaccess-setup
elf_header=$(LC_ALL=C readelf -hW "$bin")
dynamic=$(LC_ALL=C readelf -dW "$bin")
segments=$(LC_ALL=C readelf -lW "$bin")
sections=$(LC_ALL=C readelf -SW "$bin")
grep -q 'Type: *DYN' <<<"$elf_header" || fail "not position-independent (PIE)"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "no PIE flag"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no RELRO segment"
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "no immediate binding"
if grep -q '\.symtab' <<<"$sections"; then fail "not stripped"; fi
if grep -q '\.comment' <<<"$sections"; then fail "the .comment section is left in"; fi
echo "PIE, RELRO, BIND_NOW, stripped (also of .comment)"
# What stays: the packages and the logs (the scratch folder, with the tree and its build, goes).
echo "PASS"
