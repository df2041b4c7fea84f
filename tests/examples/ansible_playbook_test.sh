#!/usr/bin/env bash
# Runs the Ansible example (examples/ansible) as its README says, on this machine (connection
# local), with the collection built and installed from its tarball and with the built program:
#   - the first run makes the directory and the file, thirteen CR LF lines;
#   - the second changes nothing (changed=0; the file's inode and mtime as they were);
#   - --check --diff with a new value says changed, shows the field before and after and
#     writes nothing; the real run then changes it;
#   - the YAML inventory keeps 9,5551234 as text, and its host converges with its own values;
#   - ansible.cfg is read from the example's directory, with pipelining on.
# Everything Ansible keeps (its home, the collection, temporary files) is in the scratch
# directory; no terminal, no standard input, no HOME of the caller's.
#
#   tests/examples/ansible_playbook_test.sh <examples/ansible folder> <collection> <setup program>
#
# Exit 0 when it passes, 1 otherwise (also when ansible-core is missing).
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if (($# != 3)) || [[ ! -f $1/playbook.yml || ! -f $2/galaxy.yml || ! -x $3 ]]; then
  fail "usage: $0 <examples/ansible folder> <collection> <setup program>"
fi
example=$(cd "$1" && pwd)
collection=$(cd "$2" && pwd)
program=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
for tool in ansible-playbook ansible-galaxy ansible-inventory ansible-config; do
  command -v "$tool" >/dev/null || fail "$tool not found (Debian package ansible-core)"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home" "$scratch/tmp" "$scratch/dist"
cp -R "$example" "$scratch/play"
term=$scratch/term
config=$term/config

# A clean environment, run in the example's directory so that its ansible.cfg is read.
in_example() {
  (cd "$scratch/play" && env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    LC_ALL=C.UTF-8 ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 ANSIBLE_PYTHON_INTERPRETER=auto_silent \
    ANSIBLE_RETRY_FILES_ENABLED=False ANSIBLE_LOCALHOST_WARNING=False \
    ANSIBLE_DEPRECATION_WARNINGS=False ANSIBLE_STDOUT_CALLBACK=default "$@" </dev/null)
}
# The README's recipe for one machine, and the recap it must end with.
# shellcheck disable=SC2054 # "localhost," is one argument: an inventory of one host
recipe=(ansible-playbook playbook.yml -i localhost, -c local -e setup_dir="$term"
  -e setup_terminal_id=vt-0001-local -e setup_primary_number=9,5551234
  -e setup_program="$program")
expect_run() { # log, changed, then the command
  local log=$1 changed=$2
  shift 2
  in_example "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "$*"; }
  grep -Eq "^[a-z0-9-]+ +: ok=[0-9]+ +changed=$changed +unreachable=0 +failed=0 " "$log" ||
    { cat "$log" >&2; fail "expected changed=$changed: $*"; }
}
lines() { printf '%s\r\n' "$@"; }
stamp() { stat -c '%i %y %s' "$1"; }

echo "== the collection built and installed as the README says"
in_example ansible-galaxy collection build "$collection" --output-path "$scratch/dist" \
  >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "ansible-galaxy collection build"; }
in_example ansible-galaxy collection install "$scratch"/dist/netaccess-setup-*.tar.gz \
  >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "ansible-galaxy collection install"; }

echo "== ansible.cfg of the example: pipelining on"
in_example ansible-config dump --only-changed >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "ansible-config"; }
grep -q '^ANSIBLE_PIPELINING(.*ansible.cfg) = True' "$scratch/log" || { cat "$scratch/log" >&2; fail "pipelining"; }

echo "== --check on a new terminal: the directory and the file would be made, neither is"
expect_run "$scratch/log" 2 "${recipe[@]}" --check
[[ ! -e $term ]] || fail "check mode made $term"

echo "== the first run makes the directory and the file"
expect_run "$scratch/log" 2 "${recipe[@]}"
site=('9,5550199' '' '1' '2400' 'N' 'N')
paths=('C:\VORN\INQUIRY.DAT' 'C:\VORN\RESPONSE.DAT' '' '')
lines '9,5551234' "${site[@]}" 'VT-0001-LOCAL' 'N' "${paths[@]}" >"$scratch/expected"
cmp "$scratch/expected" "$config" || { od -c "$config" >&2; fail "the file made"; }
before=$(stamp "$config")

echo "== the second changes nothing"
expect_run "$scratch/log" 0 "${recipe[@]}"
cmp "$scratch/expected" "$config" || fail "the second run changed the file"
[[ $(stamp "$config") == "$before" ]] || fail "the second run rewrote the file"

echo "== --check --diff with a new value: changed, the field before and after, nothing written"
faster='{"setup_config": {"modem-speed": 1200}}'
expect_run "$scratch/log" 1 "${recipe[@]}" -e "$faster" --check --diff
for line in '-modem-speed: 2400' '+modem-speed: 1200'; do
  grep -qx -- "$line" "$scratch/log" || { cat "$scratch/log" >&2; fail "not in the diff: $line"; }
done
cmp "$scratch/expected" "$config" || fail "check mode changed the file"
[[ $(stamp "$config") == "$before" ]] || fail "check mode rewrote the file"
expect_run "$scratch/log" 1 "${recipe[@]}" -e "$faster"
site[3]='1200'
lines '9,5551234' "${site[@]}" 'VT-0001-LOCAL' 'N' "${paths[@]}" >"$scratch/expected"
cmp "$scratch/expected" "$config" || { od -c "$config" >&2; fail "the file after the change"; }

echo "== the YAML inventory: a number with a comma stays text"
in_example ansible-inventory --host term-0043 >"$scratch/host.json" 2>"$scratch/log" ||
  { cat "$scratch/log" >&2; fail "ansible-inventory"; }
grep -q '"setup_primary_number": "9,5551235"' "$scratch/host.json" ||
  { cat "$scratch/host.json" >&2; fail "setup_primary_number is not the text 9,5551235"; }
expect_run "$scratch/log" 2 ansible-playbook playbook.yml --limit term-0043 -c local -e ansible_become=false \
  -e setup_dir="$scratch/term-0043" -e setup_program="$program"
site=('9,5550199' '' '2' '2400' 'N' 'N')
lines '9,5551235' "${site[@]}" 'VT-0043-NORTH' 'N' "${paths[@]}" >"$scratch/expected"
cmp "$scratch/expected" "$scratch/term-0043/config" || { od -c "$scratch/term-0043/config" >&2; fail "term-0043"; }
expect_run "$scratch/log" 0 ansible-playbook playbook.yml --limit term-0043 -c local -e ansible_become=false \
  -e setup_dir="$scratch/term-0043" -e setup_program="$program"

echo "PASS"
