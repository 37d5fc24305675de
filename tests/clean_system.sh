#!/bin/sh
# Proves the Debian package on a system that has nothing else on it: in a fresh
# minimal Debian 12 chroot, autopkgtest installs the package with apt (so its
# dependencies come from Debian's archive, not from this machine) and runs its
# installed-package tests (debian/tests), in which a member of dialout carries
# out one query through the program's window, on X11 (Xvfb) and on Wayland
# (headless Weston).
#
# Usage: clean_system.sh SOURCE_DIR DEB_DIR STAGE
# The base system (with the test's own tools, none of which brings anything the
# program loads) and the downloaded packages are cached in
# $SAMPLE_PROGRAM_TEST_CACHE, /var/cache/sample-program-test by default.
set -eu
source_dir=$1
deb_dir=$2
stage=$3
cache=${SAMPLE_PROGRAM_TEST_CACHE:-/var/cache/sample-program-test}
sources=/etc/apt/sources.list.d/debian.sources
tools=autopkgtest,xvfb,xdotool,weston,python3-pyatspi,at-spi2-core,dbus-daemon,fontconfig,desktop-file-utils,appstream,passwd
user_hook='chroot "$1" useradd --create-home --groups dialout tester'

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "building a chroot needs root"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed"
# A Debian 12 install keeps its sources in the classic file, container images
# in the newer one.
[ -r "$sources" ] || sources=/etc/apt/sources.list
[ -r "$sources" ] || skip "no Debian sources in /etc/apt/sources.list.d/debian.sources or $sources"
unshare --mount --pid --fork true 2>/dev/null || skip "this machine allows no private mount namespace"

start=$(date +%s)
elapsed() { echo "[$(($(date +%s) - start)) s] $*"; }

rm -rf "$stage"
mkdir -p "$stage" "$cache/archives/partial"
deb=$(ls "$deb_dir"/sample-program_*.deb)

# One base per set of tools, user and sources. Two runs at once take turns:
# they share the base and apt's download cache, which apt locks.
key=$( (echo "$tools $user_hook"; cat "$sources") | sha256sum | cut -c1-16)
base=$cache/bookworm-$key.tar
exec 9>"$cache/lock"
flock 9
if [ ! -f "$base" ]; then
    rm -f "$cache/partial.tar" "$cache"/bookworm-*.tar # bases for other tools or sources
    elapsed "building the base system (cached as $base)"
    mmdebstrap --quiet --variant=apt --include="$tools" \
        --customize-hook="$user_hook" \
        bookworm "$cache/partial.tar" "$sources"
    mv "$cache/partial.tar" "$base"
fi

root=$stage/root
mkdir "$root"
tar -C "$root" --numeric-owner -xpf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The tests and what they run, from the sources; the package, as built.
mkdir -p "$root/opt/test/source"
cp -r "$source_dir/debian" "$source_dir/tests" "$root/opt/test/source/"
cp "$deb" "$root/opt/test/"
elapsed "base system unpacked"

# Everything mounted here lives in a private mount namespace and goes with it,
# so removing the stage afterwards cannot reach into the machine's own files.
cat >"$stage/inside.sh" <<'EOF'
set -eu
root=$1
cache=$2
mount --make-rprivate /
# A mount point of its own, so that the tests can make private mounts in it.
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
mount --bind "$cache/archives" "$root/var/cache/apt/archives"

in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
# autopkgtest installs the package and each test's Depends, without what they
# recommend, through apt; as root, since the download cache is the machine's.
echo 'APT::Sandbox::User "root";' >"$root/etc/apt/apt.conf.d/90test-sandbox"
in_root apt-get -q -o Dpkg::Use-Pty=0 update >/dev/null
in_root sh -c 'autopkgtest --user tester /opt/test/*.deb /opt/test/source/ -- null'
EOF
status=0
unshare --mount --pid --fork --kill-child sh "$stage/inside.sh" "$root" "$cache" || status=$?
elapsed "done"
rm -rf "$root"
exit $status
