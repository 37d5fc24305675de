#!/bin/sh
# Runs a command as root in an unpacked Debian system, as on a machine of its
# own: /proc, a /dev with pseudo-terminals of its own, and a fresh /tmp, /run
# and /dev/shm. Everything is mounted in a private mount namespace and goes with
# it, so that removing the system afterwards cannot reach into the machine's
# own files.
#   in_system.sh ROOT [--bind HOST_DIR INSIDE_DIR]... -- COMMAND...
set -eu
if [ "${1:-}" != --inside ]; then
    exec unshare --mount --pid --fork --kill-child sh "$0" --inside "$@"
fi
root=$2
shift 2
mount --make-rprivate /
# A mount point of its own, so that tests can make private mounts in it.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=755 dev "$root/dev"
for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
done
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
ln -s /proc/self/fd "$root/dev/fd"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
mount -t tmpfs -o mode=1777 tmp "$root/tmp"
mount -t tmpfs -o mode=755 run "$root/run"
mkdir -m 1777 "$root/run/lock"
while [ "$1" = --bind ]; do
    mkdir -p "$root$3"
    mount --bind "$2" "$root$3"
    shift 3
done
[ "$1" = -- ] && shift
exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
