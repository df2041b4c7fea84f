# shellcheck shell=bash
# Sourced by the package tests: failing, and a clean copy of the source tree to build from.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# copy_tree SOURCE DEST: the files of the checkout as they are now (committed or not, never what
# .gitignore leaves out, such as build folders), or, outside git, the tree without its build
# folders, so dpkg-buildpackage starts as from a fresh clone.
copy_tree() {
  local source=$1 dest=$2
  mkdir -p "$dest"
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
      tar --null --files-from=- -cf -) | tar -C "$dest" -xf -
  else
    (cd "$source" && find . -mindepth 1 -maxdepth 1 ! -name '.git' ! -name 'build*' -print0 |
      tar --null --files-from=- -cf -) | tar -C "$dest" -xf -
  fi
}

# The jobs for one package build: the machine's cores, at most 6 (other tests run beside it).
build_jobs() {
  local cores
  cores=$(nproc)
  echo $((cores < 6 ? cores : 6))
}
