#!/usr/bin/env bash
# The Ansible collection netaccess.setup (ansible/ in the source), tested as its users meet it:
#
#   collection_test.sh units <collection>
#       the modules' option handling: pytest, the program replaced by a table of answers
#   collection_test.sh sanity <collection>
#       ansible-test sanity, the tests that run with Debian's packages alone
#   collection_test.sh playbooks <collection> <setup program> <version>
#       built with ansible-galaxy and installed from the tarball, shown by ansible-doc, then run
#       by ansible-playbook against a scratch directory (connection local) with the program:
#       a file made, a second run that changes nothing (inode, mtime), check mode that tells
#       the truth and writes nothing, the diff, refusals that fail with the program's lines
#       and leave the file as it was, values that are not text refused (numbers written unquoted
#       for a text field among them), backup, setup_info (a missing file a new terminal).
#   collection_test.sh playbooks <collection> <setup program> <version> shell
#       the same playbooks on a host without Python (its interpreter a path that does not
#       exist): the action plugins do the same through the shell, with the same results.
#
# Everything Ansible keeps (its home, temporary files, collections) is in a scratch directory;
# no terminal, no standard input, no configuration of the caller's. A missing tool fails the
# test, naming the Debian package that brings it. Exit 0 when it passes, 1 otherwise.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mode=${1:-}
case $mode in
  units | sanity) (($# == 2)) || mode= ;;
  playbooks) (($# == 4 || $# == 5)) && [[ ${5:-shell} == shell ]] || mode= ;;
  *) mode= ;;
esac
[[ -n $mode && -f $2/galaxy.yml ]] ||
  fail "usage: $0 units|sanity <collection> | playbooks <collection> <setup program> <version> [shell]"
collection=$(cd "$2" && pwd)

for tool in ansible-playbook ansible-galaxy ansible-doc ansible-test; do
  command -v "$tool" >/dev/null || fail "$tool not found (Debian package ansible-core)"
done
# The Python that ansible-core runs on (its scripts' first line), which has its modules.
read -r shebang <"$(command -v ansible-playbook)"
read -r -a python <<<"${shebang#\#!}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home" "$scratch/tmp"
clean_env=(env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" LC_ALL=C.UTF-8
  PYTHONDONTWRITEBYTECODE=1 ANSIBLE_HOME="$scratch/home/.ansible"
  ANSIBLE_COLLECTIONS_PATH="$scratch/collections" ANSIBLE_LOCAL_TEMP="$scratch/tmp/local"
  ANSIBLE_REMOTE_TEMP="$scratch/tmp/remote" ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0
  ANSIBLE_PYTHON_INTERPRETER=auto_silent ANSIBLE_RETRY_FILES_ENABLED=False
  ANSIBLE_LOCALHOST_WARNING=False ANSIBLE_DEPRECATION_WARNINGS=False
  ANSIBLE_COLLECTIONS_ON_ANSIBLE_VERSION_MISMATCH=ignore ANSIBLE_STDOUT_CALLBACK=default)

# The source as Python and ansible-test need to find it: .../ansible_collections/netaccess/setup.
collection_tree() {
  mkdir -p "$scratch/src/ansible_collections/netaccess"
  if [[ $1 == link ]]; then
    ln -s "$collection" "$scratch/src/ansible_collections/netaccess/setup"
  else
    cp -RL "$collection" "$scratch/src/ansible_collections/netaccess/setup"
  fi
  echo "$scratch/src/ansible_collections/netaccess/setup"
}

if [[ $mode == units ]]; then
  "${python[@]}" -c 'import pytest' 2>/dev/null ||
    fail "pytest not found for ${python[*]} (Debian package python3-pytest)"
  tree=$(collection_tree link)
  cd "$tree"
  exec "${clean_env[@]}" PYTHONPATH="$scratch/src" "${python[@]}" -m pytest -p no:cacheprovider \
    -q tests/unit
fi

if [[ $mode == sanity ]]; then
  # These sanity tests install their own pinned Python packages with pip into a virtual
  # environment, from the network: Debian has no way to give them theirs. The rest run here.
  needs_pip=(ansible-doc changelog import pep8 pylint runtime-metadata validate-modules yamllint)
  skips=()
  for test in "${needs_pip[@]}"; do skips+=(--skip-test "$test"); done
  version=$("${python[@]}" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  tree=$(collection_tree copy)
  cd "$tree"
  exec "${clean_env[@]}" ansible-test sanity --python "$version" --color no "${skips[@]}"
fi

program=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
[[ -x $program ]] || fail "$3 is not an executable"
project_version=$4
# A host without Python: the interpreter Ansible is told to use is not there.
interpreter=auto_silent
[[ ${5:-} != shell ]] || interpreter=$scratch/no-python/python3

echo "== the collection's version is the program's"
galaxy_version=$(sed -n 's/^version: *//p' "$collection/galaxy.yml")
[[ $galaxy_version == "$project_version" || $galaxy_version == "$project_version.0" ]] ||
  fail "galaxy.yml says version $galaxy_version, the program $project_version"

# The collection ships the project's licence as a file of its own (a tarball or a checkout at
# ansible_collections/netaccess/setup holds nothing outside it).
if [[ -f $collection/../LICENSE ]]; then
  cmp -s "$collection/../LICENSE" "$collection/LICENSE" || fail "ansible/LICENSE is not the project's LICENSE"
fi

echo "== built with ansible-galaxy, installed from the tarball"
"${clean_env[@]}" ansible-galaxy collection build "$collection" --output-path "$scratch/dist" \
  >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log" >&2; fail "ansible-galaxy collection build"; }
tarball=$scratch/dist/netaccess-setup-$galaxy_version.tar.gz
[[ -f $tarball ]] || fail "no $(basename "$tarball"): $(cat "$scratch/build.log")"
"${clean_env[@]}" ansible-galaxy collection install -p "$scratch/collections" "$tarball" \
  >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log" >&2; fail "ansible-galaxy collection install"; }
installed=$scratch/collections/ansible_collections/netaccess/setup
[[ -f $installed/MANIFEST.json && -f $installed/plugins/modules/setup_config.py ]] ||
  fail "not installed: $(cat "$scratch/install.log")"

echo "== ansible-doc shows each module's documentation, examples and return values"
for module in setup_config setup_info; do
  "${clean_env[@]}" ansible-doc --json "netaccess.setup.$module" >"$scratch/doc.json" 2>"$scratch/doc.err" ||
    { cat "$scratch/doc.err" >&2; fail "ansible-doc netaccess.setup.$module"; }
  "${python[@]}" - "$scratch/doc.json" "netaccess.setup.$module" <<'PY' || fail "ansible-doc netaccess.setup.$module"
import json, sys
doc = json.load(open(sys.argv[1]))[sys.argv[2]]
missing = [part for part in ('doc', 'examples', 'return') if not doc.get(part)]
if missing or 'path' not in doc['doc'].get('options', {}):
    sys.exit('missing: %s' % (missing or 'the option path'))
PY
  ! grep -q . "$scratch/doc.err" || { cat "$scratch/doc.err" >&2; fail "ansible-doc warned"; }
done

# The playbooks: each run one set.yml against this machine, its output kept in a log.
cp "$(dirname "$0")/set.yml" "$scratch/set.yml"
mkdir "$scratch/term"
config=$scratch/term/config
playbook() {
  local log=$1 status=0
  shift
  (cd "$scratch" && "${clean_env[@]}" ANSIBLE_PYTHON_INTERPRETER="$interpreter" \
    ansible-playbook -i localhost, -c local -e setup_program="$program" "$@" </dev/null \
    >"$log" 2>&1) || status=$?
  return $status
}
# playbook, and the recap it must end with ("changed=1 ... failed=0").
expect_run() {
  local log=$1 changed=$2 failed=$3
  shift 3
  playbook "$log" "$@" || true
  grep -Eq "^localhost +: ok=[0-9]+ +changed=$changed .* failed=$failed " "$log" ||
    { cat "$log" >&2; fail "expected changed=$changed failed=$failed"; }
}
expect_in_log() {
  grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "not in the output: $2"; }
}
stamp() { stat -c '%i %y %s' "$1"; }
untouched() { # file, its copy before, its stamp before, what was done
  if ! cmp -s "$2" "$1" || [[ $(stamp "$1") != "$3" ]]; then
    fail "$4 changed $(basename "$1")"
  fi
}
lines() { printf '%s\r\n' "$@"; }
json_values() { # JSON object of the thirteen field names and the values given
  "${python[@]}" -c '
import json, sys
names = ("primary-number secondary-number tertiary-number modem-port modem-speed audio-monitor "
         "call-progress-monitor terminal-id display-transactions inquiry-path response-path "
         "line-12 line-13").split()
print(json.dumps(dict(zip(names, sys.argv[1:]))))' "$@"
}

# shellcheck disable=SC2016 # $HOME is the text of a value, never expanded
stored=('9,5551234' '9,5550199' '' '2' '2400' 'N' 'N' 'VT-0042-NORTH' 'N' 'C:\VORN\INQUIRY.DAT'
  '~\$HOME\RESPONSE.DAT' '' '')
# As a playbook would give them: a number as a number, the ID in lower case as typed, and a
# path that a shell (or Ansible's own running of commands) would expand.
# shellcheck disable=SC2016
given='{"primary-number": "9,5551234", "secondary-number": "9,5550199", "tertiary-number": "",
  "modem-port": 2, "modem-speed": 2400, "audio-monitor": "N", "call-progress-monitor": "N",
  "terminal-id": "vt-0042-north", "display-transactions": "N",
  "inquiry-path": "C:\\VORN\\INQUIRY.DAT", "response-path": "~\\$HOME\\RESPONSE.DAT"}'
set_args=(set.yml -e setup_path="$config")

echo "== a missing file in check mode: changed, and still missing"
expect_run "$scratch/log" 1 0 "${set_args[@]}" -e "{\"setup_values\": $given}" --check \
  -e "{\"expect_values\": $(json_values "${stored[@]}")}"
[[ ! -e $config ]] || fail "check mode made $config"

echo "== made, thirteen CR LF lines"
expect_run "$scratch/log" 1 0 "${set_args[@]}" -e "{\"setup_values\": $given}" \
  -e "{\"expect_shell\": $([[ ${5:-} == shell ]] && echo true || echo false)}" \
  -e "{\"expect_values\": $(json_values "${stored[@]}")}"
lines "${stored[@]}" >"$scratch/expected"
cmp "$scratch/expected" "$config" || { od -c "$config" >&2; fail "the file made"; }
cp -p "$config" "$scratch/before"
before=$(stamp "$config")

echo "== the same again: changed=0, the file untouched"
expect_run "$scratch/log" 0 0 "${set_args[@]}" -e "{\"setup_values\": $given}"
untouched "$config" "$scratch/before" "$before" "a run with nothing to change"
expect_run "$scratch/log" 0 0 "${set_args[@]}" -e "{\"setup_values\": $given}" --check
untouched "$config" "$scratch/before" "$before" "check mode with nothing to change"

echo "== check mode and diff: changed, each field before and after, nothing written"
stored_after=("${stored[@]}")
stored_after[3]='1'
stored_after[7]='VT-0042-SOUTH'
change='{"setup_values": {"modem-port": "1", "terminal-id": "VT-0042-SOUTH"}}'
expect_run "$scratch/log" 1 0 "${set_args[@]}" -e "$change" --check --diff \
  -e "{\"expect_values\": $(json_values "${stored_after[@]}")}"
untouched "$config" "$scratch/before" "$before" "check mode"
for line in '-modem-port: 2' '+modem-port: 1' '-terminal-id: VT-0042-NORTH' \
  '+terminal-id: VT-0042-SOUTH' ' primary-number: 9,5551234'; do
  expect_in_log "$scratch/log" "$line"
done

echo "== the real run changes what check mode said, and says so in its diff"
expect_run "$scratch/log" 1 0 "${set_args[@]}" -e "$change" --diff \
  -e "{\"expect_values\": $(json_values "${stored_after[@]}")}"
expect_in_log "$scratch/log" '+modem-port: 1'
lines "${stored_after[@]}" >"$scratch/expected"
cmp "$scratch/expected" "$config" || { od -c "$config" >&2; fail "the file after the change"; }
cp -p "$config" "$scratch/before"
before=$(stamp "$config")

echo "== a refused value or name fails with the program's line, in check mode too; the file stays"
for check in "" --check; do
  expect_run "$scratch/log" 0 1 "${set_args[@]}" $check \
    -e '{"setup_values": {"modem-port": "3", "terminal-id": "VT-0042-EAST"}}'
  expect_in_log "$scratch/log" 'field 4, Modem Port (1 or 2): \"3\" is not 1 or 2'
  untouched "$config" "$scratch/before" "$before" "a refused value${check:+ in check mode}"
done

expect_run "$scratch/log" 0 1 "${set_args[@]}" -e '{"setup_values": {"modem-prot": "2"}}'
expect_in_log "$scratch/log" "'modem-prot' is not a field name; the names are: primary-number"
untouched "$config" "$scratch/before" "$before" "a misspelt name"

echo "== values that are not text are refused, naming the field"
# An INI inventory reads 9,5551234 as a list, YAML reads yes as a boolean.
printf 'localhost setup_primary_number=9,5551234\n' >"$scratch/terminals.ini"
expect_run "$scratch/log" 0 1 set.yml -i "$scratch/terminals.ini" -e setup_path="$config" \
  -e '{"setup_values": {"primary-number": "{{ setup_primary_number }}", "audio-monitor": true}}'
expect_in_log "$scratch/log" 'values: primary-number is a list ([9, 5551234]), not text: quote it'
expect_in_log "$scratch/log" 'values: audio-monitor is a boolean (True), not text: quote it'
untouched "$config" "$scratch/before" "$before" "a list value"

echo "== numbers written unquoted: refused for a text field, naming it; welcome for the numbers"
cp "$(dirname "$0")/numbers.yml" "$scratch/numbers.yml"
# 0123 in a YAML inventory: YAML 1.1 reads it as octal, 83.
printf 'all:\n  hosts:\n    localhost:\n      numbers_pn: 0123\n' >"$scratch/numbers-inventory.yml"
numbers=$scratch/term/numbers-config
expect_run "$scratch/log" 1 0 numbers.yml -i "$scratch/numbers-inventory.yml" -e setup_path="$numbers"
expect_in_log "$scratch/log" 'values: primary-number is a whole number (1495708), not text'
lines '05551234' '' '' '2' '1200' '' '' '0123-UNQUOTED' '' '' '' '' '' >"$scratch/expected"
cmp "$scratch/expected" "$numbers" || { od -c "$numbers" >&2; fail "the numbers' file"; }

echo "== a file whose lines end in LF alone fails, and stays as it was"
lf=$scratch/term/lf-config
printf '%s\n' "${stored[@]}" >"$lf"
cp -p "$lf" "$scratch/lf-before"
lf_before=$(stamp "$lf")
for check in "" --check; do
  expect_run "$scratch/log" 0 1 set.yml -e setup_path="$lf" $check \
    -e '{"setup_values": {"modem-port": "1"}}'
  expect_in_log "$scratch/log" "setup: $lf: "
  expect_in_log "$scratch/log" 'LF'
  untouched "$lf" "$scratch/lf-before" "$lf_before" "a run on an LF-only file${check:+ in check mode}"
done

echo "== backup: a copy beside the file when it changes, none when it does not"
expect_run "$scratch/log" 1 0 "${set_args[@]}" -e setup_backup=true \
  -e '{"setup_values": {"modem-port": "2"}}'
mapfile -t copies < <(find "$scratch/term" -name 'config.*~')
((${#copies[@]} == 1)) || fail "backups: ${copies[*]:-none}"
cmp "$scratch/before" "${copies[0]}" || fail "the backup is not the file before the change"
expect_run "$scratch/log" 0 0 "${set_args[@]}" -e setup_backup=true \
  -e '{"setup_values": {"modem-port": "2"}}'
[[ $(find "$scratch/term" -name 'config.*~' | wc -l) == 1 ]] || fail "a backup of an unchanged file"
rm -f "${copies[@]}"

echo "== create=false: a missing file fails, as lineinfile does"
expect_run "$scratch/log" 0 1 set.yml -e setup_path="$scratch/term/missing" -e setup_create=false \
  -e '{"setup_values": {"modem-port": "2"}}'
expect_in_log "$scratch/log" "Destination $scratch/term/missing does not exist !"
[[ ! -e $scratch/term/missing ]] || fail "create=false made the file"

echo "== setup_info: the values, the findings, valid; in check mode as well"
stored_after[3]='2'
expect_run "$scratch/log" 0 0 set.yml -e setup_path="$config" -e '{"setup_values": {}}' --check \
  -e "{\"expect_info\": {\"exists\": true, \"state\": \"valid\", \"values\": $(json_values "${stored_after[@]}")}}"
expect_run "$scratch/log" 0 0 set.yml -e setup_path="$lf" -e '{"setup_values": {}}' \
  -e '{"expect_info": {"exists": true, "state": "invalid"}}'
expect_run "$scratch/log" 0 0 set.yml -e setup_path="$scratch/term/missing" -e '{"setup_values": {}}' \
  -e '{"expect_info": {"exists": false, "state": "missing", "values": null}}'
[[ ! -e $scratch/term/missing ]] || fail "reading a missing file made it"

echo "PASS"
