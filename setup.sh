#!/usr/bin/env bash
# Installs what the build needs from Debian when it is missing, builds, then
# runs what was asked for:
#   ./setup.sh demo    the window on two simulated devices
#   ./setup.sh test    the whole suite, then again built with AddressSanitizer
#                      and UndefinedBehaviorSanitizer
#   ./setup.sh bench   the benchmark, on a virtual X server
#   ./setup.sh deb     the Debian package, in build/deb/
set -euo pipefail
cd "$(dirname "$0")"

# The Debian package's Build-Depends, one name a line (debhelper-compat is
# debhelper's), so that the two lists cannot drift apart.
build_depends() {
  sed -n '/^Build-Depends:/,/^[^ ]/{s/^Build-Depends://p;/^ /p}' debian/control |
    tr ',' '\n' | sed -e 's/[(<[|].*//' -e 's/[[:space:]]//g' -e 's/^debhelper-compat$/debhelper/' |
    grep -v '^$'
}
# What every build needs, and what each command needs on top of it: the
# compiler, and the window's fonts for the demo.
mapfile -t packages < <(build_depends)
packages+=(g++ fonts-liberation2 fonts-dejavu-core)
testing=OFF
benchmark=OFF
case "${1:-}" in
  test)
    testing=ON
    packages+=(
      xvfb xauth dpkg-dev desktop-file-utils appstream lintian blhc devscripts clang-format clang-tidy
      mmdebstrap weston qt6-wayland python3-pyatspi at-spi2-core dbus-daemon dbus-bin
      qemu-system-x86 qemu-utils e2fsprogs
      openbox x11-utils clang libclang-rt-14-dev xdotool
      qt6-translations-l10n locales libc-l10n ser2net python3-serial
      orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng perl
    )
    ;;
  bench)
    benchmark=ON
    packages+=(xvfb xauth)
    ;;
  deb) packages+=(dpkg-dev) ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The German runs of the window tests need the system's German, for the
# reasons it gives (strerror) as much as for Qt's texts.
german_locale() {
  locale -a | grep -qx 'de_DE.utf8' && return
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'de_DE.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  "${as_root[@]}" locale-gen >/dev/null
}
[ "${1:-}" = test ] && german_locale

# The builds are CMakePresets.json's: "plain" in build/, "sanitize" in build-sanitize/.
build() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset"
}

build plain -DBUILD_TESTING=$testing -DBUILD_BENCHMARK=$benchmark

case "${1:-}" in
  demo)
    exec build/sample-program-demo
    ;;
  test)
    # Every skipped check and why, from the full output ctest keeps of each test.
    skipped() {
      local log=$1/Testing/Temporary/LastTest.log
      echo "Skipped checks in $1: $(grep -c '^SKIP *:' "$log" || true)"
      grep '^SKIP *:' "$log" || true
    }
    ctest --preset plain -j"$(nproc)"
    skipped build
    build sanitize
    ctest --preset sanitize -j"$(nproc)"
    skipped build-sanitize
    ;;
  bench)
    xvfb-run -a -s "-screen 0 1280x1024x24" build/sample-program-bench
    ;;
  deb)
    cmake -DSOURCE_DIR="$PWD" -DSTAGE="$PWD/build/deb" -P tools/build_deb.cmake
    ;;
  "") ;;
  *) echo "usage: $0 [demo|test|bench|deb]" >&2; exit 2 ;;
esac
