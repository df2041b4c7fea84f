#!/bin/sh
# One host of the fleet: the first process of its own network, mount and PID namespaces (started by
# fleet_test.sh through unshare). It makes the host's own view of the machine, then becomes its
# sshd; when it ends, the view and everything the host ran go with it.
#
#   host_init.sh <host folder> <setup program>
#
# The view: the program as /usr/local/bin/setup (the only file there), an empty home for root
# (the machine's own start-up files would run for every ssh command), /opt/term from the host
# folder, and a /proc and a /run of its own.
set -eu
dir=$1
program=$2

# A /proc of the host's own PID namespace: a program that reads its own entries there (the leak
# checker of a sanitizer build does) finds them.
mount -t proc -o nosuid,nodev,noexec fleet-proc /proc
mount -t tmpfs -o mode=0755,size=1m fleet-run /run
mkdir -m 0755 /run/sshd /run/fleet
# sshd refuses an authorized_keys file in a folder others may write to: a copy in the host's /run.
cp "$dir/ssh/authorized_keys" /run/fleet/authorized_keys

mount -t tmpfs -o mode=0755,size=64k fleet-bin /usr/local/bin
: >/usr/local/bin/setup
mount --bind -o ro "$program" /usr/local/bin/setup

mount --bind "$dir/home" ~root

mount -t tmpfs -o mode=0755,size=64k fleet-opt /opt
mkdir /opt/term
mount --bind "$dir/term" /opt/term

exec /usr/sbin/sshd -D -e -f "$dir/ssh/sshd_config"
