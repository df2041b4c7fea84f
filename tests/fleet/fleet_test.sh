#!/usr/bin/env bash
# A fleet of terminals, each one a host of its own, looked after by one ansible-playbook run over
# ssh, as an administrator would run it:
#   - every host converges; a second run changes nothing, every file untouched;
#   - --check --diff with new values names exactly the hosts a real run then changes, writes
#     nothing and shows each field's value before and after;
#   - a host whose file has LF line ends and one given a refused value fail, each with the
#     program's own message, and a host that cannot be reached is reported: the others converge;
#   - hosts without Python (every fourth from the third) are looked after the same way, through
#     the shell, with the same results, check mode and diff;
#   - on a host shared with a user who may only read its file, and who holds every lock they can
#     take on it for the whole test, every run goes as on the others;
#   - the same change made with lineinfile and with copy of the whole file, timed against it, and
#     on the hosts without Python.
#
#   tests/fleet/fleet_test.sh <setup program> <collection folder> [<hosts>]
#
# Hosts: 20, or FLEET_HOSTS. Each is a network namespace of its own (with its own mount and PID
# namespaces) that runs its own sshd, with its own configuration and host key, a key login for
# root, the program as /usr/local/bin/setup and an empty home. Their veths meet on one bridge in
# the controller's network namespace, where ansible-playbook runs; the addresses exist only in
# these namespaces, and nothing touches the machine's own interfaces. Everything made here is
# removed at the end, also when the test fails or is interrupted, and then looked for.
#
# No private key is ever on disk: the controller's is made on a tmpfs in the controller's own
# mount namespace, each host's on a tmpfs in the host's; they go with the namespaces, which go
# with this script even when it is killed outright. The scratch folder then left holds public
# keys and logs alone, and the next run removes it.
#
# Needs root, and: openssh-server, openssh-client, iproute2, ansible-core, util-linux, python3.
# A missing one fails the test, naming the package. Exit 0 when it passes, 1 otherwise.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if (($# < 2 || $# > 3)) || [[ ! -x $1 || ! -f $2/galaxy.yml ]]; then
  fail "usage: $0 <setup program> <collection folder> [<hosts>]"
fi
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
collection=$(cd "$2" && pwd)
hosts=${3:-${FLEET_HOSTS:-20}}
if ! [[ $hosts =~ ^[0-9]+$ ]] || ((hosts < 4 || hosts > 240)); then
  fail "hosts: 4 to 240, not '$hosts'"
fi

# The tools, by the Debian package that has them.
missing=()
for need in /usr/sbin/sshd:openssh-server ssh:openssh-client ssh-keygen:openssh-client \
  ip:iproute2 ansible-playbook:ansible-core ansible-galaxy:ansible-core unshare:util-linux \
  nsenter:util-linux setpriv:util-linux /usr/bin/python3:python3; do
  command -v "${need%%:*}" >/dev/null || missing+=("${need#*:} (${need%%:*})")
done
((${#missing[@]} == 0)) || fail "missing: ${missing[*]}; install with tools/install-deps.sh tests"
# Skipped (status 77, ctest's SKIP_RETURN_CODE) as another user, saying why; CI runs it as root.
if (($(id -u) != 0)); then
  echo "SKIP: needs root: it makes network, mount and PID namespaces"
  exit 77
fi

# The scratch folders of earlier runs killed outright (their script no longer runs) go first.
for old in "${TMPDIR:-/tmp}"/setup-fleet.*/; do
  [[ -f $old/pid ]] || continue
  pid=$(<"$old/pid")
  grep -qsF fleet_test.sh "/proc/$pid/cmdline" || rm -rf "$old"
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/setup-fleet.XXXXXX")
echo "$$" >"$scratch/pid"
ctl_dir=$scratch/ctl
# What names this run in a command line or a mount (a mount of a folder in /tmp shows the path
# from its file system's root, which may lack /tmp).
mark=$(basename "$scratch")
holders=()   # the first process of each namespace made here: ending it ends the namespace
made_ns=()   # those namespaces' ids, looked for once everything is gone
made_user="" # the user made here, removed at the end

# What is left of this run: the processes in its namespaces or naming its folder (in their
# command line or their mounts), as process ids.
leftovers() {
  local proc ns
  for proc in /proc/[0-9]*; do
    ns=$(readlink "$proc/ns/net" 2>/dev/null) || continue
    if [[ " ${made_ns[*]} " == *" $ns "* ]] || grep -qsF "$mark" "$proc/cmdline" ||
      grep -qsF "$mark" "$proc/mountinfo"; then
      [[ ${proc#/proc/} == "$$" ]] || echo "${proc#/proc/}"
    fi
  done
}

# Nothing made here may outlive the test: end each namespace's first process (that takes its
# processes, mounts and links with it), then look for anything left, end it and fail.
cleanup() {
  local status=$? pid left=() tries=0 clean=true
  trap - EXIT INT TERM
  for pid in "${holders[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
  done
  for pid in "${holders[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  # A namespace ends with its last process; its mounts and links with it.
  while mapfile -t left < <(leftovers) && ((${#left[@]} > 0 && tries++ < 50)); do
    sleep 0.1
  done
  if ((${#left[@]} > 0)); then
    echo "FAIL: processes left behind:" >&2
    ps -o pid,args -p "$(IFS=,; echo "${left[*]}")" >&2 || true
    kill -KILL "${left[@]}" 2>/dev/null || true
    clean=false
  fi
  if grep -qsF "$mark" /proc/self/mountinfo; then
    echo "FAIL: mounts left behind: $(grep -F "$mark" /proc/self/mountinfo)" >&2
    clean=false
  fi
  if ip -o link show | grep ' fleet' >&2; then
    echo "FAIL: links left behind on the machine (above)" >&2
    clean=false
  fi
  if [[ -n $made_user ]] && ! userdel "$made_user"; then
    echo "FAIL: user $made_user left behind" >&2
    clean=false
  fi
  if $clean; then
    echo "cleanup: every namespace, link, mount and process made here is gone"
  else
    status=1
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The network namespace of a process just started through unshare, once it has its own.
own_ns() {
  local pid=$1 ns tries=0
  while ((tries++ < 200)); do
    kill -0 "$pid" 2>/dev/null || return 1
    ns=$(readlink "/proc/$pid/ns/net" 2>/dev/null) || return 1
    [[ $ns != "$(readlink /proc/$$/ns/net)" ]] && { echo "$ns"; return 0; }
    sleep 0.01
  done
  return 1
}

# Addresses (a /16 that exists only on the bridge below): the controller .0.1, host i from
# .1.1 on, and one address with no host, the fleet's unreachable terminal.
host_name() { printf 'term-%02d\n' "$1"; }
host_addr() { echo "10.213.$((($1 - 1) / 250 + 1)).$((($1 - 1) % 250 + 1))"; }
ghost_addr=10.213.0.254
lf_host=$((hosts - 1))      # its file has LF line ends
refused_host=$hosts         # it is given a Modem Port the form refuses
# Every fifth of the others is a new terminal: no file yet.
new_host() { (($1 % 5 == 0 && $1 != lf_host && $1 != refused_host)); }
all_names=()
for ((i = 1; i <= hosts; i++)); do all_names+=("$(host_name "$i")"); done
# Each host's kind, by host number, what host_init.sh makes of it: python, or shell (no Python;
# every fourth from the third, so the new terminal 15 and the LF-only 19 of 20 are among them).
host_kinds=("")
for ((i = 1; i <= hosts; i++)); do
  if ((i % 4 == 3)); then host_kinds+=(shell); else host_kinds+=(python); fi
done
# The host numbers of a kind.
kind_hosts() {
  local i
  for ((i = 1; i <= hosts; i++)); do [[ ${host_kinds[i]} != "$1" ]] || echo "$i"; done
}

echo "== the controller: a network namespace of its own with the bridge"
mkdir -p "$ctl_dir"/{home,tmp,cp,collections}
# pdeathsig: if this script is killed outright, its namespaces go with it.
setpriv --pdeathsig KILL unshare --net --mount --propagation private sleep infinity \
  </dev/null >/dev/null 2>&1 &
ctl=$!
holders+=("$ctl")
ns=$(own_ns "$ctl") || fail "the controller's namespace"
made_ns+=("$ns")
in_ctl() { nsenter -t "$ctl" -n -m "$@"; }
# The controller's private key: on a tmpfs that only the controller's namespace sees.
mkdir -m 700 "$ctl_dir/keys"
in_ctl mount -t tmpfs -o mode=0700,size=64k fleet-keys "$ctl_dir/keys"
in_ctl ip -b - <<EOF
link set lo up
link add fleet0 type bridge
addr add 10.213.0.1/16 dev fleet0
link set fleet0 up
EOF

echo "== $hosts hosts: a namespace, an sshd and a host key each"
in_ctl ssh-keygen -q -t ed25519 -N '' -C fleet-controller -f "$ctl_dir/keys/id_ed25519"
in_ctl cat "$ctl_dir/keys/id_ed25519.pub" >"$ctl_dir/id_ed25519.pub"
: >"$ctl_dir/known_hosts"
host_pids=()
for ((i = 1; i <= hosts; i++)); do
  name=$(host_name "$i")
  dir=$scratch/hosts/$name
  mkdir -p "$dir"/{home,term,ssh}
  chmod 700 "$dir/home"
  cp "$ctl_dir/id_ed25519.pub" "$dir/ssh/authorized_keys"
  cat >"$dir/ssh/sshd_config" <<EOF
ListenAddress 0.0.0.0:22
HostKey /run/fleet/host_key
PidFile /run/fleet/sshd.pid
AuthorizedKeysFile /run/fleet/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
PrintMotd no
PrintLastLog no
Subsystem sftp internal-sftp
MaxStartups 100
EOF
  setpriv --pdeathsig KILL unshare --net --mount --pid --kill-child --propagation private \
    "$here/host_init.sh" "$dir" "$program" "${host_kinds[i]}" </dev/null >"$dir/sshd.log" 2>&1 &
  host_pids+=("$!")
  holders+=("$!")
done
host_log() { cat "$scratch/hosts/$(host_name "$1")/sshd.log" >&2; }
links=()
for ((i = 1; i <= hosts; i++)); do
  pid=${host_pids[i - 1]}
  ns=$(own_ns "$pid") || { host_log "$i"; fail "$(host_name "$i")'s namespace"; }
  made_ns+=("$ns")
  links+=("link add fleet$i type veth peer name eth0 netns $pid" "link set fleet$i master fleet0 up")
done
printf '%s\n' "${links[@]}" | in_ctl ip -b -
for ((i = 1; i <= hosts; i++)); do
  nsenter -t "${host_pids[i - 1]}" -n ip -b - <<EOF
link set lo up
addr add $(host_addr "$i")/16 dev eth0
link set eth0 up
EOF
done
for ((i = 1; i <= hosts; i++)); do
  in_ctl timeout 10 bash -c "until (exec 3<>/dev/tcp/$(host_addr "$i")/22) 2>/dev/null; do sleep 0.05; done" ||
    { host_log "$i"; fail "$(host_name "$i")'s sshd does not answer"; }
  # Its key was made before its sshd started.
  echo "$(host_addr "$i") $(cut -d' ' -f1,2 "$scratch/hosts/$(host_name "$i")/ssh/host_key.pub")" \
    >>"$ctl_dir/known_hosts"
done

# The controller's own configuration alone: nothing of the caller's (ssh reads the user's
# configuration from the password file's home, not from HOME, hence -F).
cat >"$ctl_dir/ssh_config" <<EOF
Host *
  User root
  IdentityFile $ctl_dir/keys/id_ed25519
  IdentitiesOnly yes
  UserKnownHostsFile $ctl_dir/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
EOF
cat >"$ctl_dir/ansible.cfg" <<EOF
[defaults]
forks = $hosts
gathering = explicit
interpreter_python = /usr/bin/python3
retry_files_enabled = False
stdout_callback = default
callbacks_enabled = fleet_results
callback_plugins = $here/callback_plugins
nocolor = True
deprecation_warnings = False
localhost_warning = False
local_tmp = $ctl_dir/tmp
collections_path = $ctl_dir/collections

[ssh_connection]
pipelining = True
ssh_args = -F $ctl_dir/ssh_config -o ControlMaster=auto -o ControlPersist=60s
control_path_dir = $ctl_dir/cp
EOF
{
  echo "all:"
  echo "  hosts:"
  for ((i = 1; i <= hosts; i++)); do
    printf '    %s:\n      ansible_host: %s\n' "$(host_name "$i")" "$(host_addr "$i")"
    printf '      fleet_values: {terminal-id: "VT-%04d-FLEET", primary-number: "9,555%04d"}\n' "$i" "$i"
  done
  # A group for each kind, for the runs that take one kind alone.
  echo "  children:"
  for kind in python shell; do
    printf '    %s:\n      hosts:\n' "$kind"
    for i in $(kind_hosts "$kind"); do printf '        %s:\n' "$(host_name "$i")"; done
  done
} >"$ctl_dir/inventory.yml"
cat >"$ctl_dir/ghost.yml" <<EOF
all:
  hosts:
    term-ghost:
      ansible_host: $ghost_addr
      fleet_values: {terminal-id: "VT-0000-GHOST", primary-number: "9,5550000"}
EOF

# No byte code beside the callback plugin in the source tree.
ctl_env=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$ctl_dir/home" TMPDIR="$ctl_dir/tmp"
  LC_ALL=C.UTF-8 ANSIBLE_CONFIG="$ctl_dir/ansible.cfg" PYTHONDONTWRITEBYTECODE=1)
echo "== the collection: built and installed on the controller"
"${ctl_env[@]}" ansible-galaxy collection build --output-path "$ctl_dir" "$collection" \
  >"$ctl_dir/galaxy.log" 2>&1 || { cat "$ctl_dir/galaxy.log" >&2; fail "ansible-galaxy collection build"; }
"${ctl_env[@]}" ansible-galaxy collection install -p "$ctl_dir/collections" "$ctl_dir"/*.tar.gz \
  >>"$ctl_dir/galaxy.log" 2>&1 || { cat "$ctl_dir/galaxy.log" >&2; fail "ansible-galaxy collection install"; }

# ansible-playbook on the controller, timed, each host's last result in runs/<label>/.
mkdir "$scratch/runs"
playbook() {
  local label=$1 status=0
  shift
  # A PID namespace of its own: its first process measures it and ends what the run left; it
  # dies with this script, and the whole run with it.
  setpriv --pdeathsig KILL nsenter -t "$ctl" -n -m --wd="$ctl_dir" unshare --pid --fork --kill-child \
    "${ctl_env[@]}" FLEET_RESULTS="$scratch/runs/$label" /usr/bin/python3 "$here/measure.py" \
    "$scratch/runs/$label.json" ansible-playbook "$@" </dev/null >"$scratch/runs/$label.log" 2>&1 ||
    status=$?
  return "$status"
}
run_log() { cat "$scratch/runs/$1.log" >&2; }
# A run that fails only for failed or unreachable hosts: ansible-playbook's 2 and 4.
playbook_with_failures() {
  local status=0
  playbook "$@" || status=$?
  ((status == 2 || status == 4)) || { run_log "$1"; fail "$1: ansible-playbook status $status"; }
}
playbook_ok() {
  playbook "$@" || { run_log "$1"; fail "$1: ansible-playbook failed"; }
}

# Each host's result against the expected "<host> <changed|ok|failed|unreachable>" lines.
expect_results() {
  local label=$1 expected=$2 got
  shift 2
  got=$(/usr/bin/python3 "$here/fleet_results.py" status "$scratch/runs/$label" "$@")
  [[ $got == "$expected" ]] || {
    run_log "$label"
    diff <(echo "$expected") <(echo "$got") >&2 || true
    fail "$label: the hosts' results (< expected, > got)"
  }
}
# "<host> changed" for the host numbers given, "<host> failed" for the failing ones, else ok.
results() {
  local -n changed_ref=$1 failed_ref=$2
  local i
  for ((i = 1; i <= hosts; i++)); do
    if [[ " ${failed_ref[*]} " == *" $i "* ]]; then
      echo "$(host_name "$i") failed"
    elif [[ " ${changed_ref[*]} " == *" $i "* ]]; then
      echo "$(host_name "$i") changed"
    else
      echo "$(host_name "$i") ok"
    fi
  done
}
# Every host in the recap, each with changed=0.
expect_recap_unchanged() {
  local label=$1 recap
  recap=$(grep -E '^term-[a-z0-9]+ +: ' "$scratch/runs/$label.log" || true)
  (($(grep -c . <<<"$recap") == hosts + 1)) || { run_log "$label"; fail "$label: a host is missing from the recap"; }
  ! grep -v ' changed=0 ' <<<"$recap" || { run_log "$label"; fail "$label: changed on the hosts above"; }
}

# Every file of every host: name, inode, size, modification and change times, contents.
snapshot() {
  (cd "$scratch/hosts" && find . -path '*/term/*' -printf '%p %i %s %T@ %C@ ' -exec md5sum {} \; | sort)
}
# The hosts whose files differ between two snapshots, as host numbers.
changed_hosts() {
  diff <(echo "$1") <(echo "$2") | sed -n 's|^[<>] \./term-\([0-9]*\)/.*|\1|p' | sed 's/^0*//' |
    sort -nu | tr '\n' ' ' | sed 's/ $//'
}

# A stock terminal's file, as it comes out of the box: <file> <line end>.
stock_lines=('9,5550100' '9,5550199' '' '1' '2400' 'N' 'N' 'UNASSIGNED-ID' 'N' 'C:\TERM\INQUIRY.DAT'
  'C:\TERM\RESPONSE.DAT' '' '')
stock_file() { printf "%s$2" "${stock_lines[@]}" >"$1"; }
# The file of host i once it has its own values: the stock file's other lines, or none where the
# host had no file (the form's save makes the fields it was not given empty).
expected_file() {
  local lines=("${stock_lines[@]}")
  [[ ${2:-} != new ]] || lines=('' '' '' '' '' '' '' '' '' '' '' '' '')
  lines[0]=$(printf '9,555%04d' "$1")
  lines[7]=$(printf 'VT-%04d-FLEET' "$1")
  printf '%s\r\n' "${lines[@]}"
}
term() { echo "$scratch/hosts/$(host_name "$1")/term/config"; }
expect_files() { # <label> <stock|new> <host number>...: each file as expected_file says
  local label=$1 was=$2 i what
  shift 2
  for i in "$@"; do
    if new_host "$i"; then what=$was; else what=stock; fi
    cmp -s <(expected_file "$i" "$what") "$(term "$i")" ||
      { od -c "$(term "$i")" >&2; fail "$label: $(host_name "$i")'s file"; }
  done
}

# The program's own reasons for refusing a --set, without its name and the file's: what the
# failed task's msg must say.
program_reasons() { # <file> <name=value>...
  local file=$1 status=0
  shift
  cp "$file" "$scratch/probe"
  "$program" --file "$scratch/probe" --set "$@" >/dev/null 2>"$scratch/probe.err" || status=$?
  ((status == 1)) || fail "setup --set $* on a copy of $file: status $status, not a refusal"
  sed -e 's/^setup: //' -e "s|^$scratch/probe: ||" "$scratch/probe.err"
}
expect_msg() { # <label> <host number> <reasons>
  local label=$1 name msg line
  name=$(host_name "$2")
  msg=$(/usr/bin/python3 "$here/fleet_results.py" msg "$scratch/runs/$label" "$name")
  while IFS= read -r line; do
    [[ $msg == *"$line"* ]] || { run_log "$label"; fail "$label: $name's message lacks: $line"; }
  done <<<"$3"
  grep -q "^fatal: \[$name\]: FAILED!" "$scratch/runs/$label.log" ||
    { run_log "$label"; fail "$label: $name's failure is not in the output"; }
  echo "$name failed: ${msg%%$'\n'*}"
}

# The hosts whose task ran through the shell, the action plugin having found no Python there,
# against the hosts of kind shell.
expect_shell() {
  local label=$1 got want
  got=$(/usr/bin/python3 "$here/fleet_results.py" shell "$scratch/runs/$label" "${all_names[@]}")
  want=$(for i in $(kind_hosts shell); do host_name "$i"; done)
  [[ $got == "$want" ]] || {
    run_log "$label"
    diff <(echo "$want") <(echo "$got") >&2 || true
    fail "$label: the hosts run through the shell (< expected, > got)"
  }
  echo "$label: through the shell on $(echo "$got" | wc -l) hosts without Python, as their kind says"
}

# The host numbers by their part (results() takes these arrays by name).
# shellcheck disable=SC2034
all=() good=() none=()
# shellcheck disable=SC2034
failing=("$lf_host" "$refused_host")
for ((i = 1; i <= hosts; i++)); do
  all+=("$i")
  ((i == lf_host || i == refused_host)) || good+=("$i")
done

echo "== the first run: every host converges but the LF-only one, the refused one and the unreachable one"
for ((i = 1; i <= hosts; i++)); do
  if ((i == lf_host)); then
    stock_file "$(term "$i")" '\n'
  elif ! new_host "$i"; then
    stock_file "$(term "$i")" '\r\n'
  fi
done
printf '{"fleet_changes": {"%s": {"modem-port": "3"}}}\n' "$(host_name "$refused_host")" >"$ctl_dir/refused.json"
# The shared host: its stranger holds every lock they can on /opt/term and its file, from inside
# the host's mount namespace, before any run; ended with the hosts.
shared_host=2
made_user=setup-fleet-$$
useradd -M -U -s /usr/sbin/nologin "$made_user" || { made_user=""; fail "useradd"; }
chmod 0755 "$(dirname "$(term "$shared_host")")"
chmod 0644 "$(term "$shared_host")"
nsenter -t "${host_pids[shared_host - 1]}" -m -- setpriv --pdeathsig KILL --reuid="$made_user" \
  --regid="$made_user" --clear-groups /usr/bin/python3 - /opt/term <"$here/hold_locks.py" \
  >"$scratch/stranger.out" 2>&1 &
holders+=("$!")
timeout 10 bash -c "until grep -q ready '$scratch/stranger.out'; do sleep 0.05; done" ||
  { cat "$scratch/stranger.out" >&2; fail "the stranger on $(host_name "$shared_host") holds nothing"; }
echo "$(host_name "$shared_host"): shared with $made_user, who holds $(cut -d' ' -f2 "$scratch/stranger.out") locks"
lf_reasons=$(program_reasons "$(term "$lf_host")" terminal-id=VT-0000-PROBE)
refused_reasons=$(program_reasons "$(term "$refused_host")" modem-port=3)
before=$(snapshot)
playbook_with_failures first -i "$ctl_dir/inventory.yml" -i "$ctl_dir/ghost.yml" \
  -e @"$ctl_dir/refused.json" "$here/converge.yml"
expect_results first "$(results good failing && echo "term-ghost unreachable")" "${all_names[@]}" term-ghost
expect_files first new "${good[@]}"
[[ $(changed_hosts "$before" "$(snapshot)") == "${good[*]}" ]] ||
  fail "first: the files that changed: $(changed_hosts "$before" "$(snapshot)"), not ${good[*]}"
expect_msg first "$lf_host" "$lf_reasons"
expect_msg first "$refused_host" "$refused_reasons"
grep -q '^fatal: \[term-ghost\]: UNREACHABLE!' "$scratch/runs/first.log" ||
  { run_log first; fail "first: term-ghost not reported unreachable"; }
echo "term-ghost: unreachable"
expect_shell first

echo "== the second run: changed=0 on every host, every file untouched"
before=$(snapshot)
playbook_with_failures second -i "$ctl_dir/inventory.yml" -i "$ctl_dir/ghost.yml" \
  -e @"$ctl_dir/refused.json" "$here/converge.yml"
expect_results second "$(results none failing && echo "term-ghost unreachable")" "${all_names[@]}" term-ghost
expect_recap_unchanged second
[[ $(snapshot) == "$before" ]] || fail "second: files touched on $(changed_hosts "$before" "$(snapshot)")"

echo "== --check --diff with new values, then the real run"
# The odd hosts get a new Modem Speed; the refused host its own values at last.
new=()
# shellcheck disable=SC2034
lf_only=("$lf_host")
{
  printf '{"fleet_changes": {'
  for ((i = 1; i <= hosts; i += 2)); do
    ((i == 1)) || printf ', '
    printf '"%s": {"modem-speed": "1200"}' "$(host_name "$i")"
  done
  printf '}}\n'
} >"$ctl_dir/speed.json"
for ((i = 1; i <= hosts; i++)); do
  ((i != lf_host)) && ((i % 2 == 1 || i == refused_host)) && new+=("$i")
done
before=$(snapshot)
playbook_with_failures check -i "$ctl_dir/inventory.yml" -e @"$ctl_dir/speed.json" --check --diff \
  "$here/converge.yml"
expect_results check "$(results new lf_only)" "${all_names[@]}"
[[ $(snapshot) == "$before" ]] || fail "check: files written on $(changed_hosts "$before" "$(snapshot)")"
# Each changed host's diff comes just before its result line: the field before and after.
for i in "${new[@]}"; do
  if ((i == refused_host)); then
    want=("-terminal-id: UNASSIGNED-ID" "+terminal-id: $(printf 'VT-%04d-FLEET' "$i")")
  elif new_host "$i"; then
    want=("-modem-speed: " "+modem-speed: 1200")
  else
    want=("-modem-speed: 2400" "+modem-speed: 1200")
  fi
  block=$(awk -v host="[$(host_name "$i")]" '
    /^(ok|changed|fatal|failed|skipping): \[/ { if (index($0, host)) { printf "%s", text; exit } text = ""; next }
    { text = text $0 "\n" }' "$scratch/runs/check.log")
  for line in "${want[@]}"; do
    grep -qxF -- "$line" <<<"$block" || { run_log check; fail "check: $(host_name "$i")'s diff lacks '$line'"; }
  done
done
echo "check: changed on ${new[*]}; nothing written; each diff with the fields before and after"
expect_shell check
playbook_with_failures real -i "$ctl_dir/inventory.yml" -e @"$ctl_dir/speed.json" "$here/converge.yml"
expect_results real "$(results new lf_only)" "${all_names[@]}"
expect_shell real
[[ $(changed_hosts "$before" "$(snapshot)") == "${new[*]}" ]] ||
  fail "real: the files that changed: $(changed_hosts "$before" "$(snapshot)"), not ${new[*]}"
echo "real: changed on the same hosts"

echo "== the same change made three ways, each from the stock file; and on the hosts without Python"
# lineinfile and copy need Python on the host: the three ways run on the hosts with it, then
# setup_config on those without, finding that by itself, and told so by the inventory's variable.
mapfile -t python_hosts < <(kind_hosts python)
mapfile -t shell_hosts < <(kind_hosts shell)
names_of() { local i; for i in "$@"; do host_name "$i"; done; }
changed_on() { local i; for i in "$@"; do echo "$(host_name "$i") changed"; done; }
playbook_ok start -i "$ctl_dir/inventory.yml" "$here/start.yml"
ways=(converge:python lineinfile:python copy:python converge:shell converge:shell-told)
for way in "${ways[@]}"; do
  play=${way%%:*} kind=${way#*:}
  run=$play-$kind
  extra=()
  [[ $kind != shell-told ]] || { kind=shell extra=(-e netaccess_setup_python=false); }
  local_hosts=("${python_hosts[@]}")
  [[ $kind == python ]] || local_hosts=("${shell_hosts[@]}")
  for ((i = 1; i <= hosts; i++)); do stock_file "$(term "$i")" '\r\n'; done
  playbook_ok "$run" -i "$ctl_dir/inventory.yml" --limit "$kind" "${extra[@]}" "$here/$play.yml"
  mapfile -t local_names < <(names_of "${local_hosts[@]}")
  expect_results "$run" "$(changed_on "${local_hosts[@]}")" "${local_names[@]}"
  expect_files "$run" stock "${local_hosts[@]}"
done
/usr/bin/python3 "$here/fleet_report.py" "$scratch/runs" "$hosts" \
  "converge-python:setup_config:${#python_hosts[@]}" "lineinfile-python:lineinfile:${#python_hosts[@]}" \
  "copy-python:copy:${#python_hosts[@]}" \
  "converge-shell:setup_config, no Python:${#shell_hosts[@]}" \
  "converge-shell-told:the same, told:${#shell_hosts[@]}"
echo "PASS: $hosts hosts in $SECONDS s"
