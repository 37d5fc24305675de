#!/bin/sh
# The suite on another Debian release than this machine's: a system of that
# release made with mmdebstrap from Debian's archive, with what the test
# command installs, in which the sources are built and the plain pass runs as
# on a machine of that release, the package tests and the clean-system test of
# that release among them. The VM tests are left to the machine: their guest
# is of the machine's own release.
#
# Usage: release_system.sh SOURCE_DIR RELEASE STAGE
#   RELEASE is a Debian version, 12 or 13. STAGE/source holds the copy of the
#   sources and, in its build/, what was built and tested there.
# The system is cached in $SAMPLE_PROGRAM_TEST_CACHE
# (/var/cache/sample-program-test by default), keyed on its packages and
# sources: a first run builds it (about 2 minutes), later ones unpack it.
set -eu
source_dir=$(cd "$1" && pwd)
release=$2
stage=$3
cache=${SAMPLE_PROGRAM_TEST_CACHE:-/var/cache/sample-program-test}
here=$(dirname "$0")

skip() {
    echo "SKIP: $*"
    exit 77
}
case $release in
12) codename=bookworm ;;
13) codename=trixie ;;
*) echo "release_system.sh: no such release: $release" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || skip "building a Debian $release system needs root"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed"
unshare --mount --pid --fork true 2>/dev/null || skip "this machine allows no private mount namespace"
# The machine's own sources, for the other release.
sources=/etc/apt/sources.list.d/debian.sources
[ -r "$sources" ] || sources=/etc/apt/sources.list
[ -r "$sources" ] || skip "no Debian sources in /etc/apt/sources.list.d/debian.sources or $sources"
. /etc/os-release
[ -n "${VERSION_CODENAME:-}" ] || skip "this machine does not say its Debian release"

start=$(date +%s)
elapsed() { echo "[$(($(date +%s) - start)) s] $*"; }

mkdir -p "$stage" "$cache"
release_sources=$stage/$codename.sources
sed "s/\b$VERSION_CODENAME\b/$codename/g" "$sources" >"$release_sources"
# The test command's packages; German, which the German runs need, made at once.
packages=$(cd "$source_dir" && ./setup.sh packages test | paste -sd, -)
locale_hook='sed -i "s/^# *\(de_DE.UTF-8 UTF-8\)/\1/" "$1/etc/locale.gen" && chroot "$1" locale-gen'
# The sources where a Debian install keeps them, for the tests that read them.
sources_hook='mv "$1"/etc/apt/sources.list.d/*.sources "$1/etc/apt/sources.list.d/debian.sources"'
key=$( (echo "$packages $locale_hook $sources_hook"; cat "$release_sources") | sha256sum | cut -c1-16)
base=$cache/suite-$codename-$key.tar
exec 9>"$cache/suite.lock"
flock 9
if [ ! -f "$base" ]; then
    rm -f "$cache/suite-partial.tar" "$cache/suite-$codename"-*.tar # other packages or sources
    elapsed "building the Debian $release system (cached as $base)"
    mmdebstrap --quiet --variant=apt --include="$packages" \
        --aptopt='APT::Install-Recommends "false"' --customize-hook="$locale_hook" --customize-hook="$sources_hook" \
        "$codename" "$cache/suite-partial.tar" "$release_sources"
    mv "$cache/suite-partial.tar" "$base"
fi
flock -u 9

root=$stage/root
rm -rf "$root" "$stage/source"
mkdir -p "$root" "$stage/source"
tar -C "$root" --numeric-owner -xpf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The sources as they stand, without the machine's own builds.
(cd "$source_dir" && find . -mindepth 1 -maxdepth 1 ! -name '.git' ! -name 'build*' -exec cp -a {} "$stage/source/" \;)
elapsed "Debian $release system unpacked"

status=0
sh "$here/in_system.sh" "$root" --bind "$stage/source" /src --bind "$cache" /var/cache/sample-program-test -- \
    sh -c 'cd /src && cmake --preset plain -DBUILD_TESTING=ON -DBUILD_BENCHMARK=ON >/dev/null &&
           cmake --build --preset plain && ctest --preset plain -j"$(nproc)" -LE vm' || status=$?
elapsed "done"
rm -rf "$root"
exit $status
