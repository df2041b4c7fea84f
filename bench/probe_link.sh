#!/usr/bin/env bash
# Whether the probe's answers reach the shell's prompt over a slow link, as a user meets it: xterm
# (or kitty) under Xvfb runs ssh to a host whose link delays every packet, and the host runs the program with
# an Esc typed ahead (the quickest way out), then reads for three seconds whatever still arrives.
# As root; installs what it needs (Debian packages) when missing.
#
#   bench/probe_link.sh PROGRAM ROUND_TRIP_MS [TRIES [xterm|kitty]]
#
# Two network namespaces, the terminal's and the host's, joined through a third that holds the
# link: each side's bridge with a tap, vde_switch on one tap and wirefilter between it and the
# other, delaying both directions by half the round trip. Prints one line per try and a summary.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(readlink -f "$1")
rtt=$2
tries=${3:-9}
terminal=${4:-xterm}
half=$((rtt / 2))
case $terminal in
  xterm) terminal_pkg=xterm ;;
  kitty) terminal_pkg=kitty ;;
  *) echo "no such terminal: $terminal (xterm or kitty)" >&2; exit 2 ;;
esac

need=()
for pkg in vde-switch vde-wirefilter "$terminal_pkg" xvfb xdotool openssh-server openssh-client iproute2 \
  python3; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
done
if ((${#need[@]})); then
  echo "installing: ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

scratch=$(mktemp -d)
tag=pl$$
term_ns=${tag}t host_ns=${tag}h link_ns=${tag}l
pids=()
groups=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for g in "${groups[@]}"; do kill -- "-$g" 2>/dev/null || true; done
  [[ -f $scratch/vde.pid ]] && kill "$(cat "$scratch/vde.pid")" 2>/dev/null
  [[ -f $scratch/sshd.pid ]] && kill "$(cat "$scratch/sshd.pid")" 2>/dev/null
  for ns in "$term_ns" "$host_ns" "$link_ns"; do ip netns del "$ns" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# The link: 10.229.0.1 (the terminal) and 10.229.0.2 (the host), each on a bridge with a tap.
for ns in "$term_ns" "$host_ns" "$link_ns"; do ip netns add "$ns"; done
ip link add t0 netns "$term_ns" type veth peer name t1 netns "$link_ns"
ip link add h0 netns "$host_ns" type veth peer name h1 netns "$link_ns"
ip -n "$link_ns" -b - <<EOF
link set lo up
link add brt type bridge
link add brh type bridge
tuntap add tapt mode tap
tuntap add taph mode tap
link set t1 master brt
link set tapt master brt
link set h1 master brh
link set taph master brh
link set brt up
link set brh up
link set t1 up
link set h1 up
link set tapt up
link set taph up
EOF
ip -n "$term_ns" -b - <<EOF
link set lo up
addr add 10.229.0.1/24 dev t0
link set t0 up
EOF
ip -n "$host_ns" -b - <<EOF
link set lo up
addr add 10.229.0.2/24 dev h0
link set h0 up
EOF
ip netns exec "$link_ns" vde_switch --daemon --hub --tap tapt --sock "$scratch/vde" \
  --pidfile "$scratch/vde.pid" </dev/null >"$scratch/vde.log" 2>&1
ip netns exec "$link_ns" setsid -f sh -c "echo \$\$ >'$scratch/wf.pid';
  sleep infinity | wirefilter -v '$scratch/vde:tap://taph' -d $half" </dev/null \
  >"$scratch/wf.log" 2>&1
for _ in $(seq 50); do [[ -s $scratch/wf.pid ]] && break; sleep 0.1; done
groups+=("$(cat "$scratch/wf.pid")")

# The host's sshd, a key login for root.
mkdir -m 700 "$scratch/ssh"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/ssh/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/ssh/id"
cp "$scratch/ssh/id.pub" "$scratch/ssh/authorized_keys"
echo "10.229.0.2 $(cut -d' ' -f1,2 "$scratch/ssh/host_key.pub")" >"$scratch/ssh/known_hosts"
cat >"$scratch/ssh/sshd_config" <<EOF
ListenAddress 10.229.0.2:22
HostKey $scratch/ssh/host_key
PidFile $scratch/sshd.pid
AuthorizedKeysFile $scratch/ssh/authorized_keys
StrictModes no
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
PrintMotd no
PrintLastLog no
EOF
mkdir -p /run/sshd
ip netns exec "$host_ns" /usr/sbin/sshd -e -f "$scratch/ssh/sshd_config" 2>"$scratch/sshd.log"

# The round trip as measured: a TCP connect is one.
measured=$(ip netns exec "$term_ns" python3 - <<'EOF'
import socket, time
best = []
for _ in range(3):
    t = time.monotonic()
    s = socket.create_connection(("10.229.0.2", 22), timeout=30)
    best.append((time.monotonic() - t) * 1000)
    s.close()
print(f"{sorted(best)[1]:.0f}")
EOF
)

# On the host, in the pty ssh gives: wait for the Esc to be typed and to cross the link, run the
# program, then read raw for 3 s what the shell would have got.
cat >"$scratch/capture.py" <<'EOF'
import os, select, sys, termios, time
fd = 0
attrs = termios.tcgetattr(fd)
raw = list(attrs)
raw[3] &= ~(termios.ICANON | termios.ECHO)
raw[6] = list(raw[6]); raw[6][termios.VMIN] = 0; raw[6][termios.VTIME] = 0
termios.tcsetattr(fd, termios.TCSANOW, raw)  # not TCSAFLUSH: what waits is what we look for
got = b""
end = time.monotonic() + 3
while (left := end - time.monotonic()) > 0:
    if select.select([fd], [], [], left)[0]:
        got += os.read(fd, 4096)
termios.tcsetattr(fd, termios.TCSANOW, attrs)
sys.stdout.write(got.hex())
EOF
cat >"$scratch/host.sh" <<EOF
#!/bin/bash
dir=\$1
cd "\$dir"
: >ready
until [[ -e esc_sent ]]; do sleep 0.02; done
sleep $(((rtt + 500) / 1000)).$(printf '%03d' $(((rtt + 500) % 1000)))
start=\$(date +%s%N)
'$program'
echo \$? >status
echo \$(( (\$(date +%s%N) - start) / 1000000 )) >ran_ms
python3 '$scratch/capture.py' >after
: >done
EOF
chmod +x "$scratch/host.sh"

display=:$((200 + $$ % 500))
ip netns exec "$term_ns" Xvfb "$display" -nolisten tcp -screen 0 1024x768x24 \
  </dev/null >"$scratch/xvfb.log" 2>&1 &
pids+=("$!")
sleep 1

clean=0
for ((i = 1; i <= tries; i++)); do
  dir=$scratch/run$i
  mkdir "$dir"
  if [[ $terminal == kitty ]]; then
    # Software GL under Xvfb; no configuration of the machine's user.
    open_terminal=(env LIBGL_ALWAYS_SOFTWARE=1 KITTY_CONFIG_DIRECTORY="$scratch" kitty -o
      initial_window_width=80c -o initial_window_height=25c)
  else
    open_terminal=(xterm -geometry 80x25 -e)
  fi
  ip netns exec "$term_ns" env DISPLAY="$display" "${open_terminal[@]}" \
    ssh -F /dev/null -t -i "$scratch/ssh/id" -o UserKnownHostsFile="$scratch/ssh/known_hosts" \
    -o BatchMode=yes root@10.229.0.2 "$scratch/host.sh $dir" </dev/null >"$dir/terminal.log" 2>&1 &
  terminal_pid=$!
  for _ in $(seq 600); do [[ -e $dir/ready ]] && break; sleep 0.05; done
  [[ -e $dir/ready ]] || { echo "try $i: the host never ran" >&2; cat "$dir/terminal.log" "$scratch/sshd.log" >&2; exit 1; }
  ip netns exec "$term_ns" env DISPLAY="$display" sh -c \
    'xdotool windowfocus --sync "$(xdotool search --sync --class "$0" | head -1)" && xdotool key Escape' \
    "$terminal"
  : >"$dir/esc_sent"
  wait "$terminal_pid" || true
  [[ -e $dir/done ]] || { echo "try $i: no result" >&2; exit 1; }
  after=$(cat "$dir/after")
  if [[ -z $after ]]; then
    clean=$((clean + 1))
    verdict=clean
  else
    verdict="reached the prompt: $(python3 -c 'import sys; print(repr(bytes.fromhex(sys.argv[1])))' "$after")"
  fi
  echo "try $i: status $(cat "$dir/status"), ran $(cat "$dir/ran_ms") ms, $verdict"
done
echo "$terminal, round trip ${rtt} ms (measured ${measured} ms): $clean of $tries clean"
