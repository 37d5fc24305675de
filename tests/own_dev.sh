#!/bin/sh
# Runs a command with a /dev of its own, so that it can give port device names
# to pseudo-terminals without touching the machine's. Call it as root inside
# `unshare --mount`.
set -eu
hostdev=$(mktemp -d)
mount --make-rprivate /
mount --rbind /dev "$hostdev"
mount -t tmpfs -o mode=755 dev /dev
for node in null zero full random urandom tty; do
    touch "/dev/$node"
    mount --bind "$hostdev/$node" "/dev/$node"
done
umount -R "$hostdev"
rmdir "$hostdev"
mkdir /dev/pts /dev/shm
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts /dev/pts
ln -s pts/ptmx /dev/ptmx
mount -t tmpfs -o mode=1777 shm /dev/shm
ln -s /proc/self/fd /dev/fd
# Its pseudo-terminals are numbered from 0 again: lock files of their own, so
# that they are never taken for the machine's /dev/pts/0 and its lock.
mount -t tmpfs -o mode=1777 lock /run/lock
exec "$@"
