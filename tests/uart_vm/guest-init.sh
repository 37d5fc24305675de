#!/bin/sh
# The guest's first process: mounts what the test needs, hands the serial ports
# to dialout as udev would, runs the test from the host's share with its output
# on the virtio console, and powers the machine off.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
mount -t proc proc /proc
mount -t sysfs sys /sys
mountpoint -q /dev || mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm /mnt/io
mount -t devpts -o ptmxmode=0666,mode=0620,gid=5 devpts /dev/pts
mount -t tmpfs -o mode=1777 shm /dev/shm
mount -t tmpfs -o mode=1777 tmp /tmp
mount -t tmpfs -o mode=755 run /run
mkdir -m 1777 /run/lock
modprobe virtio_console
# The console's node comes a moment after the driver.
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -e /dev/hvc0 ] && break; sleep 0.2; done
modprobe 9pnet_virtio
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 io /mnt/io
chown root:dialout /dev/ttyS*
chmod 0660 /dev/ttyS*
hostname guest
status=1
if [ -e /dev/hvc0 ]; then
    python3 /mnt/io/guest.py >/dev/hvc0 2>&1
    status=$?
fi
echo "$status" >/mnt/io/status
sync
echo o >/proc/sysrq-trigger
sleep 60
