#!/usr/bin/env bash
# The fleet test leaves nothing behind, looked for from outside it: no process, namespace or mount
# of its own once it has failed, or once it was killed outright (SIGKILL, as a test runner's time
# limit may do) while its playbook ran; a killed run's scratch folder holds no private key, and the
# next run removes it.
#
#   tests/fleet/fleet_cleanup_test.sh <setup program> <collection folder>
#
# Needs what fleet_test.sh needs. Exit 0 when it passes, 1 otherwise, 77 (skipped) when not root.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if (($# != 2)) || [[ ! -x $1 || ! -d $2 ]]; then
  fail "usage: $0 <setup program> <collection folder>"
fi
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
collection=$(cd "$2" && pwd)
# fleet_test.sh's own reason, as another user: skipped (status 77), since CI runs it as root.
if (($(id -u) != 0)); then
  echo "SKIP: needs root: the fleet makes network, mount and PID namespaces"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/setup-fleet-cleanup.XXXXXX")
trap 'rm -rf "$work"' EXIT
mark=$(basename "$work")

# The processes that name the fleet's folder in their command line or their mounts (those of its
# namespaces, whose hosts see their folders mounted). This script's own are not among them.
leftovers() {
  local proc
  for proc in /proc/[0-9]*; do
    [[ ${proc#/proc/} != "$$" ]] || continue
    if grep -qsF "$mark" "$proc/cmdline" || grep -qsF "$mark" "$proc/mountinfo"; then
      echo "${proc#/proc/}"
    fi
  done
}
expect_nothing_left() {
  local left=() tries=0
  while mapfile -t left < <(leftovers) && ((${#left[@]} > 0 && tries++ < 50)); do
    sleep 0.1
  done
  if ((${#left[@]} > 0)); then
    ps -o pid,args -p "$(IFS=,; echo "${left[*]}")" >&2 || true
    kill -KILL "${left[@]}" 2>/dev/null || true
    fail "$1: processes left behind (above)"
  fi
  ! ip -o link show | grep ' fleet' >&2 || fail "$1: links left on the machine (above)"
  echo "$1: nothing left"
}

# Any private key (ssh's or PEM's armour) under a folder, by file name.
private_keys() { grep -rlsE -- '-----BEGIN ([A-Z]+ )?PRIVATE KEY-----' "$1" || true; }

echo "== a run killed outright while its playbook runs"
mkdir "$work/runs"
TMPDIR=$work/runs "$here/fleet_test.sh" "$program" "$collection" 4 </dev/null >"$work/killed.log" 2>&1 &
run=$!
for ((tries = 0; tries < 300; tries++)); do
  kill -0 "$run" 2>/dev/null || break
  grep -q '^== the first run' "$work/killed.log" && pgrep -f "ansible-playbook.*$mark" >/dev/null && break
  sleep 0.1
done
pgrep -f "ansible-playbook.*$mark" >/dev/null || { cat "$work/killed.log" >&2; fail "no playbook ran"; }
kill -KILL "$run"
wait "$run" 2>/dev/null || true
expect_nothing_left "killed"
killed=$(ls -A "$work/runs")
[[ -n $killed ]] || fail "the killed run left no scratch folder: nothing to look into"
keys=$(private_keys "$work/runs")
[[ -z $keys ]] || fail "the killed run left private keys: $keys"
echo "killed: its scratch folder holds no private key"

echo "== the next run, one that fails (every host's --set refused), in the same folder"
status=0
TMPDIR=$work/runs "$here/fleet_test.sh" /bin/false "$collection" 4 </dev/null >"$work/failing.log" 2>&1 || status=$?
if ((status != 1)) || ! grep -q '^FAIL: first: ' "$work/failing.log" ||
  ! grep -q '^cleanup: every namespace, link, mount and process made here is gone$' "$work/failing.log"; then
  cat "$work/failing.log" >&2
  fail "the failing run: status $status"
fi
[[ -z $(ls -A "$work/runs") ]] || fail "left after the next run: $(ls -A "$work/runs") (the killed run's was $killed)"
echo "failing: the killed run's folder and its own are gone"
expect_nothing_left "failing"
echo "PASS"
