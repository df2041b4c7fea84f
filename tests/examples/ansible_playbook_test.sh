#!/usr/bin/env bash
# Runs the Ansible example (examples/ansible) with ansible-playbook against a scratch directory on
# this machine (connection local) and the built program:
#   - a new terminal: the template lands, thirteen CR LF lines as the template says;
#   - templates with a bad value, written over that file: validate (setup --check) refuses each
#     and the old file stays byte for byte;
#   - the whole playbook: the template leaves the existing file alone, the --set task reports
#     changed, and the fact setup_values holds every value;
#   - the same again: the --set task reports ok and the file is untouched (inode, mtime).
# Everything Ansible keeps (its home, temporary files, configuration) is in the scratch
# directory; no terminal, no standard input, no HOME of the caller's.
#
#   tests/examples/ansible_playbook_test.sh <examples/ansible folder> <setup program>
#
# Exit 0 when it passes, 77 when ansible-playbook is missing (the test is skipped), 1 otherwise.
set -euo pipefail

if (($# != 2)) || [[ ! -f $1/playbook.yml || ! -x $2 ]]; then
  echo "usage: $0 <examples/ansible folder> <setup program>" >&2
  exit 1
fi
example=$(cd "$1" && pwd)
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

if ! command -v ansible-playbook >/dev/null; then
  echo "skipped: ansible-playbook not found (Debian package ansible-core)"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The example as a user would copy it, and beside it a play that checks what it left behind.
cp -R "$example" "$scratch/play"
cat >"$scratch/play/checked.yml" <<'EOF'
- import_playbook: playbook.yml
- name: What the example left behind
  hosts: all
  gather_facts: false
  tasks:
    - name: The --set task's result and the fact
      ansible.builtin.assert:
        that:
          - (setup_set is changed) == (expect_changed | bool)
          - setup_values == expected_values
        fail_msg: "changed: {{ setup_set is changed }}; setup_values: {{ setup_values | to_json }}"
        quiet: true
EOF
mkdir "$scratch/home" "$scratch/tmp" "$scratch/term"
: >"$scratch/ansible.cfg"
config=$scratch/term/config

# A clean environment: no configuration, collections or temporary files of the caller's.
playbook() {
  local log=$1
  shift
  local status=0
  (cd "$scratch/play" && env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    LC_ALL=C.UTF-8 ANSIBLE_CONFIG="$scratch/ansible.cfg" ANSIBLE_HOME="$scratch/home/.ansible" \
    ANSIBLE_LOCAL_TEMP="$scratch/tmp/local" ANSIBLE_REMOTE_TEMP="$scratch/tmp/remote" \
    ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 ANSIBLE_HOST_KEY_CHECKING=False \
    ANSIBLE_PYTHON_INTERPRETER=auto_silent ANSIBLE_RETRY_FILES_ENABLED=False \
    ANSIBLE_LOCALHOST_WARNING=False ANSIBLE_DEPRECATION_WARNINGS=False \
    ANSIBLE_STDOUT_CALLBACK=default \
    ansible-playbook -i localhost, -c local -e setup_dir="$scratch/term" \
    -e setup_program="$program" "$@" </dev/null >"$log" 2>&1) || status=$?
  return $status
}

# ok, changed or failed: what the default output says for the task of that name.
task_status() {
  awk -v task="TASK [$2] " '
    index($0, task) == 1 { found = 1; next }
    found && /^(ok|changed|fatal|failed|skipping): / { sub(/:.*/, ""); print; exit }
  ' "$1"
}

expect_task() {
  local got
  got=$(task_status "$1" "$2")
  [[ $got == "$3" ]] || { cat "$1" >&2; fail "task '$2': ${got:-not run}, expected $3"; }
}

# The template's defaults, as the file must hold them, CR LF after every line.
template_values=('9,5550100' '9,5550199' '' '1' '2400' 'N' 'N' 'UNASSIGNED-ID' 'N'
  'C:\VORN\INQUIRY.DAT' 'C:\VORN\RESPONSE.DAT' '' '')
lines() { printf '%s\r\n' "$@"; }

echo "== a new terminal: the template lands"
playbook "$scratch/new.log" playbook.yml --tags template || { cat "$scratch/new.log" >&2; fail "ansible-playbook"; }
expect_task "$scratch/new.log" "Give a new terminal its config" changed
lines "${template_values[@]}" >"$scratch/expected"
cmp "$scratch/expected" "$config" || {
  od -c "$config" >&2
  fail "config is not the template's thirteen CR LF lines"
}
"$program" --check --file "$config" || fail "setup --check refuses the file the template wrote"
cp -p "$config" "$scratch/before"

echo "== templates with a bad value: refused by validate, the old file stays"
# the template's values | what setup --check says of them (Ansible shows its standard error)
bad_templates=(
  '{"setup_config": {"modem-port": "3"}}|field 4, Modem Port (1 or 2): \"3\" is not 1 or 2'
  '{"setup_config": {"terminal-id": "SHORT"}}|field 8, Terminal ID: \"SHORT\" is shorter'
  '{"setup_config": {"audio-monitor": "y"}}|field 6, Audio Monitor (Y/N): \"y\" is not'
)
for bad in "${bad_templates[@]}"; do
  values=${bad%%|*}
  if playbook "$scratch/bad.log" playbook.yml --tags template -e setup_config_replace=true \
    -e "$values"; then
    cat "$scratch/bad.log" >&2
    fail "a template with $values was written"
  fi
  expect_task "$scratch/bad.log" "Give a new terminal its config" fatal
  grep -q '"msg": "failed to validate"' "$scratch/bad.log" && grep -qF "${bad#*|}" "$scratch/bad.log" ||
    { cat "$scratch/bad.log" >&2; fail "not refused by validate with: ${bad#*|}"; }
  cmp "$scratch/before" "$config" || fail "a refused template with $values changed config"
  [[ $(ls -A "$scratch/term") == config ]] || fail "left beside config: $(ls -A "$scratch/term")"
  echo "refused: $values"
done

# The terminal's own values, the ID in lower case as an operator might type it: it is stored in
# capitals, and the second run must see it as already there.
set_values=(-e setup_terminal_id=vt-0042-north -e 'setup_primary_number=9,5551234')
field_names=(primary-number secondary-number tertiary-number modem-port modem-speed audio-monitor
  call-progress-monitor terminal-id display-transactions inquiry-path response-path line-12 line-13)
expected_values=("${template_values[@]}")
expected_values[0]='9,5551234'
expected_values[7]='VT-0042-NORTH'
python3 - "$scratch/expected.json" "${field_names[@]}" -- "${expected_values[@]}" <<'PY'
import json, sys
args = sys.argv[2:]
cut = args.index("--")
names, values = args[:cut], args[cut + 1:]
with open(sys.argv[1], "w") as f:
    json.dump({"expected_values": dict(zip(names, values))}, f)
PY
lines "${expected_values[@]}" >"$scratch/expected"

echo "== the whole playbook: --set changes two values, the fact holds them all"
playbook "$scratch/first.log" checked.yml "${set_values[@]}" -e expect_changed=true \
  -e @"$scratch/expected.json" || { cat "$scratch/first.log" >&2; fail "ansible-playbook"; }
expect_task "$scratch/first.log" "Give a new terminal its config" ok
expect_task "$scratch/first.log" "Set the terminal's own ID and telephone number" changed
expect_task "$scratch/first.log" "The --set task's result and the fact" ok
cmp "$scratch/expected" "$config" || { od -c "$config" >&2; fail "config after --set"; }
stamp=$(stat -c '%i %y' "$config")

echo "== and again: nothing to change"
playbook "$scratch/second.log" checked.yml "${set_values[@]}" -e expect_changed=false \
  -e @"$scratch/expected.json" || { cat "$scratch/second.log" >&2; fail "ansible-playbook"; }
expect_task "$scratch/second.log" "Give a new terminal its config" ok
expect_task "$scratch/second.log" "Set the terminal's own ID and telephone number" ok
expect_task "$scratch/second.log" "The --set task's result and the fact" ok
cmp "$scratch/expected" "$config" || fail "config changed on the second run"
[[ $(stat -c '%i %y' "$config") == "$stamp" ]] || fail "config was rewritten on the second run"
grep -q 'changed=0 ' "$scratch/second.log" || { cat "$scratch/second.log" >&2; fail "the second run changed something"; }

echo "PASS"
