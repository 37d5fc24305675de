#!/usr/bin/env bash
# Installs what the build needs from Debian when it is missing, builds, then
# runs what was asked for:
#   ./setup.sh demo    the window on two simulated devices
#   ./setup.sh test    the whole suite, then again built with AddressSanitizer
#                      and UndefinedBehaviorSanitizer
#   ./setup.sh bench   the benchmark, on a virtual X server
#   ./setup.sh deb     the Debian package, in build/
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ pkg-config dpkg-dev
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins libxcb1-dev
  xvfb xauth fonts-liberation2 fonts-symbola desktop-file-utils
)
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

build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DBUILD_BENCHMARK=ON

case "${1:-}" in
  demo)
    exec build/sample-program-demo
    ;;
  test)
    ctest --test-dir build --output-on-failure
    sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
      "-DCMAKE_CXX_FLAGS=${sanitize[*]}" "-DCMAKE_EXE_LINKER_FLAGS=${sanitize[*]}"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-sanitize --output-on-failure
    ;;
  bench)
    xvfb-run -a -s "-screen 0 1280x1024x24" build/sample-program-bench
    ;;
  deb)
    (cd build && cpack -G DEB)
    ;;
  "") ;;
  *) echo "usage: $0 [demo|test|bench|deb]" >&2; exit 2 ;;
esac
