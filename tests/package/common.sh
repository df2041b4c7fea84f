# shellcheck shell=bash
# Sourced by the package tests: failing, a clean copy of the source tree to build from, its orig
# tarball, and the normal user the builds run as.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The package's version (1.3-1) and the program's, without the Debian revision (1.3).
package_version() { dpkg-parsechangelog -l "$1/debian/changelog" -S Version; }
upstream_version() {
  local version
  version=$(package_version "$1")
  echo "${version%-*}"
}

# copy_tree SOURCE DEST [reverse]: the files of the checkout as they are now (committed or not,
# never what .gitignore leaves out, such as build folders), or, outside git, the tree without its
# build folders, so dpkg-buildpackage starts as from a fresh clone. The files are made in the
# order of their names, or with "reverse" in the opposite order, so that a directory of the copy
# lists its entries the other way round where the file system keeps them in the order made.
copy_tree() {
  local source=$1 dest=$2 order=${3:-}
  local sort=(sort -z)
  [[ $order == reverse ]] && sort=(sort -z -r)
  mkdir -p "$dest"
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
      LC_ALL=C "${sort[@]}" | tar --null --no-recursion --files-from=- -cf -) | tar -C "$dest" -xf -
  else
    (cd "$source" && find . -mindepth 1 \( -name .git -o -path './build*' \) -prune -o -print0 |
      LC_ALL=C "${sort[@]}" | tar --null --no-recursion --files-from=- -cf -) | tar -C "$dest" -xf -
  fi
}

# listing TREE: how the collection's folders list their entries (the order ansible-galaxy reads
# them in), on one line.
listing() {
  local folder
  for folder in ansible ansible/plugins ansible/plugins/modules; do
    printf '%s: %s; ' "$folder" "$(cd "$1/$folder" && ls -f | grep -v '^\.\.\?$' | tr '\n' ' ')"
  done
}

# make_orig TREE: the orig tarball beside TREE, made from TREE's files as the README's Install
# section makes it from a checkout (git archive of a commit, without debian/, xz-compressed),
# here from a commit of the copy itself, dated by the changelog's entry so that the tarball is the
# same from every copy.
make_orig() {
  local tree=$1 upstream name date
  upstream=$(upstream_version "$tree")
  name=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Source)
  date=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)
  (
    cd "$tree"
    export GIT_AUTHOR_NAME=orig GIT_AUTHOR_EMAIL=orig@invalid GIT_COMMITTER_NAME=orig
    export GIT_COMMITTER_EMAIL=orig@invalid GIT_AUTHOR_DATE="@$date" GIT_COMMITTER_DATE="@$date"
    git init -q && git add -A && git -c commit.gpgsign=false commit -q --no-verify -m orig &&
      git archive --format=tar --prefix="$name-$upstream/" HEAD -- . ':(exclude)debian' |
      xz -c >"../${name}_$upstream.orig.tar.xz"
    status=$?
    rm -rf .git
    exit "$status"
  ) || fail "the orig tarball of $tree"
}

# The jobs for one package build: the machine's cores, at most 6 (other tests run beside it).
build_jobs() {
  local cores
  cores=$(nproc)
  echo $((cores < 6 ? cores : 6))
}

# A build daemon builds as a normal user: so do the package tests. Run as root, they build as the
# system user setup-pkgbuild (made here once, with no home and no login); run as a normal user,
# as that user. The build happens in a scratch folder of the builder's own under TMPDIR (or
# /tmp, or the place given), which it can reach wherever the checkout is (root's home is not
# open to other users); only the packages and the logs go to the work folder.
builder=setup-pkgbuild
builder_scratch() {
  local place=${1:-${TMPDIR:-/tmp}} scratch
  if (($(id -u) == 0)) && ! id -u "$builder" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$builder" >&2 || fail "useradd $builder"
  fi
  scratch=$(mktemp -d "$place/setup-pkgbuild.XXXXXX") || fail "no scratch folder in $place"
  chmod 755 "$scratch"
  mkdir -p "$scratch/home"
  echo "$scratch"
}
# builder_owns SCRATCH: what was put into SCRATCH becomes the builder's.
builder_owns() {
  if (($(id -u) == 0)); then chown -R "$builder:$builder" "$1"; fi
}
# as_builder SCRATCH COMMAND...: runs a command as the builder, with HOME in SCRATCH.
as_builder() {
  local scratch=$1
  shift
  if (($(id -u) == 0)); then
    # The environment as it is (a test's locale and time zone), but the user's own.
    setpriv --reuid="$builder" --regid="$builder" --init-groups -- \
      env -u XDG_RUNTIME_DIR -u MAIL HOME="$scratch/home" USER="$builder" LOGNAME="$builder" "$@"
  else
    HOME=$scratch/home "$@"
  fi
}
