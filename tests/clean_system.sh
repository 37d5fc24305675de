#!/bin/sh
# Proves the Debian package on a system that has nothing else on it: in a fresh
# minimal chroot of this machine's Debian release, autopkgtest installs the package with apt (so its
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
. /etc/os-release
[ -n "${VERSION_CODENAME:-}" ] || skip "this machine does not say its Debian release"

start=$(date +%s)
elapsed() { echo "[$(($(date +%s) - start)) s] $*"; }

rm -rf "$stage"
mkdir -p "$stage" "$cache/archives/partial"
deb=$(ls "$deb_dir"/sample-program_*.deb)

# One base per set of tools, user and sources. Two runs at once take turns:
# they share the base and apt's download cache, which apt locks.
key=$( (echo "$tools $user_hook"; cat "$sources") | sha256sum | cut -c1-16)
base=$cache/$VERSION_CODENAME-$key.tar
exec 9>"$cache/lock"
flock 9
if [ ! -f "$base" ]; then
    rm -f "$cache/partial.tar" "$cache/$VERSION_CODENAME"-*.tar # bases for other tools or sources
    elapsed "building the base system (cached as $base)"
    # Without the descriptors this script got (ctest 3.31 passes on its log) or
    # holds: mmdebstrap has apt hand it a descriptor numbered past them, and
    # Debian's sh cannot name one above 9 ("Bad fd number").
    mmdebstrap --quiet --variant=apt --include="$tools" \
        --customize-hook="$user_hook" \
        "$VERSION_CODENAME" "$cache/partial.tar" "$sources" 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-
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

# autopkgtest installs the package and each test's Depends, without what they
# recommend, through apt; as root, since the download cache is the machine's.
echo 'APT::Sandbox::User "root";' >"$root/etc/apt/apt.conf.d/90test-sandbox"
status=0
sh "$(dirname "$0")/in_system.sh" "$root" --bind "$cache/archives" /var/cache/apt/archives -- \
    sh -c 'apt-get -q -o Dpkg::Use-Pty=0 update >/dev/null &&
           autopkgtest --user tester /opt/test/*.deb /opt/test/source/ -- null' || status=$?
elapsed "done"
rm -rf "$root"
exit $status
