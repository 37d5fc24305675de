#!/bin/sh
# Proves the Debian package on a system that has nothing else on it: builds the
# package, installs it with apt into a fresh minimal Debian 12 chroot (so its
# dependencies come from Debian's archive, not from this machine), and there
# has a member of dialout carry out one query through the program's window, on
# X11 (Xvfb) and on Wayland (headless Weston).
#
# Usage: clean_system.sh BUILD_DIR STAGE
# The base system (with the test's own tools, none of which brings anything the
# program loads) and the downloaded packages are cached in
# $SAMPLE_PROGRAM_TEST_CACHE, /var/cache/sample-program-test by default.
set -eu
build_dir=$1
stage=$2
here=$(cd "$(dirname "$0")" && pwd)
cache=${SAMPLE_PROGRAM_TEST_CACHE:-/var/cache/sample-program-test}
sources=/etc/apt/sources.list.d/debian.sources
tools=xvfb,xdotool,weston,python3-pyatspi,at-spi2-core,dbus-daemon,passwd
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
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$stage/deb" >/dev/null
deb=$(ls "$stage"/deb/*.deb)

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
mkdir -p "$root/opt/test"
cp "$deb" "$here/window_query.py" "$root/opt/test/"
elapsed "base system unpacked"

# Everything mounted here lives in a private mount namespace and goes with it,
# so removing the stage afterwards cannot reach into the machine's own files.
cat >"$stage/inside.sh" <<'EOF'
set -eu
root=$1
cache=$2
mount --make-rprivate /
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
apt_get() {
    in_root apt-get -o APT::Sandbox::User=root -o Dpkg::Use-Pty=0 -q "$@" >"$root/tmp/apt.log" \
        || { cat "$root/tmp/apt.log"; return 1; }
    grep -E '^(Need to get|[0-9]+ upgraded)' "$root/tmp/apt.log" || true
}
apt_get update
# Depends alone first: they must be enough for X11.
apt_get install -y --no-install-recommends "/opt/test/$(cd "$root/opt/test" && ls ./*.deb)"
in_root dpkg-query -W -f='installed: ${Package} ${Version}\n' sample-program
# The fonts the window asks for are there: its own sans serif, the label's
# serif face, and the angle brackets of the codes for hidden characters.
serif=$(in_root fc-match -f '%{family[0]} %{style[0]}' 'Times New Roman:bold:italic')
echo "Times New Roman, bold italic: $serif"
[ "$serif" = "Liberation Serif Bold Italic" ]
sans=$(in_root fc-match -f '%{family[0]}' 'Liberation Sans')
echo "Liberation Sans: $sans"
[ "$sans" = "Liberation Sans" ]
brackets=$(in_root fc-list -f '%{family[0]}\n' ':charset=27e8-27e9')
echo "angle brackets: $brackets"
[ -n "$brackets" ]
in_root python3 /opt/test/window_query.py --platform x11 --user tester \
    --program /usr/bin/sample-program --link /dev/ttyS1
rm "$root/dev/ttyS1"

# Then what the package recommends, which brings Wayland; this time port 2 is
# an administrator's alias, as a udev rule makes one for a USB adapter.
recommends=$(in_root dpkg-query -W -f='${Recommends}' sample-program | tr -d ,)
echo "recommended: $recommends"
# shellcheck disable=SC2086 # one word a package
apt_get install -y --no-install-recommends $recommends
in_root python3 /opt/test/window_query.py --platform wayland --user tester \
    --program /usr/bin/sample-program --link /dev/com2
EOF
status=0
unshare --mount --pid --fork --kill-child sh "$stage/inside.sh" "$root" "$cache" || status=$?
elapsed "done"
rm -rf "$root"
exit $status
