#!/bin/sh
# One host of the fleet: the first process of its own network, mount and PID namespaces (started by
# fleet_test.sh through unshare). It makes the host's own view of the machine, then becomes its
# sshd; when it ends, the view and everything the host ran go with it.
#
#   host_init.sh <host folder> <setup program> <kind>
#
# The view: the program as /usr/local/bin/setup (the only file there), an empty home for root
# (the machine's own start-up files would run for every ssh command), /opt/term from the host
# folder, and a /proc and a /run of its own. The host key is made in that /run, which exists only
# in the host's mount namespace: no private key of the host is ever on disk, and it goes with the
# host. Only its public half is written to the host folder, for the controller's known_hosts.
#
# Kinds: python, a host with the machine's Python; shell, a host without Python (the machine's
# /usr/bin without python*, so that running it is "not found", as where it was never installed).
set -eu
dir=$1
program=$2
kind=$3

# A /proc of the host's own PID namespace: a program that reads its own entries there (the leak
# checker of a sanitizer build does) finds them.
mount -t proc -o nosuid,nodev,noexec fleet-proc /proc
mount -t tmpfs -o mode=0755,size=1m fleet-run /run
mkdir -m 0755 /run/sshd /run/fleet
# sshd refuses an authorized_keys file in a folder others may write to: a copy in the host's /run.
cp "$dir/ssh/authorized_keys" /run/fleet/authorized_keys
ssh-keygen -q -t ed25519 -N '' -C "$(basename "$dir")" -f /run/fleet/host_key
cp /run/fleet/host_key.pub "$dir/ssh/host_key.pub"

mount -t tmpfs -o mode=0755,size=64k fleet-bin /usr/local/bin
: >/usr/local/bin/setup
mount --bind -o ro "$program" /usr/local/bin/setup

mount --bind "$dir/home" ~root

mount -t tmpfs -o mode=0755,size=64k fleet-opt /opt
mkdir /opt/term
mount --bind "$dir/term" /opt/term

case $kind in
  python) ;;
  shell)
    # The machine's /usr/bin stays reachable at /run/fleet/usr-bin; /usr/bin becomes a folder of
    # links to each of its files but python*, made while /usr/bin is still the machine's.
    bin=/run/fleet/usr-bin
    mkdir "$bin" /run/fleet/bin-view
    mount --bind /usr/bin "$bin"
    mount -t tmpfs -o mode=0755,size=4m fleet-usr-bin /run/fleet/bin-view
    # A link of the machine's as it is (a relative one still resolves from /usr/bin); a file by
    # a link to it.
    find "$bin" -mindepth 1 -maxdepth 1 -type l -exec cp -P -t /run/fleet/bin-view {} +
    find "$bin" -mindepth 1 -maxdepth 1 ! -type l ! -type d -exec cp -s -t /run/fleet/bin-view {} +
    rm -f /run/fleet/bin-view/python*
    mount --bind /run/fleet/bin-view /usr/bin
    ;;
  *)
    echo "host_init.sh: unknown kind $kind" >&2
    exit 2
    ;;
esac

exec /usr/sbin/sshd -D -e -f "$dir/ssh/sshd_config"
