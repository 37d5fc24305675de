#!/usr/bin/env bash
# Installs what the build needs from Debian when it is missing, builds, then
# runs what was asked for:
#   ./setup.sh demo      the window on two simulated devices
#   ./setup.sh test      the whole suite, then again built with AddressSanitizer
#                        and UndefinedBehaviorSanitizer, then in a system of the
#                        other Debian release (13 on a Debian 12 machine, 12 on 13)
#   ./setup.sh test 12   the suite on Debian 12 alone (13 likewise): both passes
#                        on a machine of that release, else in a system made for it
#   ./setup.sh bench     the benchmark, on a virtual X server
#   ./setup.sh deb       the Debian package, in build/deb/
#   ./setup.sh packages COMMAND   what COMMAND installs, one name a line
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
# compiler and the rest that any package build takes for granted, and the
# window's fonts for the demo.
mapfile -t packages < <(build_depends)
packages+=(build-essential fonts-liberation2 fonts-dejavu-core)
testing=OFF
benchmark=OFF
command=${1:-}
[ "$command" = packages ] && command=${2:-}
case "$command" in
  test)
    # The benchmark too: the style check reads its compile commands.
    testing=ON
    benchmark=ON
    packages+=(
      xvfb xauth dpkg-dev desktop-file-utils appstream lintian blhc devscripts clang-format clang-tidy
      mmdebstrap weston qt6-wayland python3-pyatspi at-spi2-core dbus-daemon dbus-bin mount
      qemu-system-x86 qemu-utils e2fsprogs
      openbox x11-utils clang libclang-rt-dev xdotool
      qt6-translations-l10n locales libc-l10n ser2net python3-serial iproute2
      orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng perl
    )
    ;;
  bench)
    benchmark=ON
    packages+=(xvfb xauth)
    ;;
  deb) packages+=(dpkg-dev) ;;
esac
if [ "${1:-}" = packages ]; then
  printf '%s\n' "${packages[@]}"
  exit
fi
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
    # The passes asked for: a release of this machine's is both its passes,
    # another one the plain pass in a system of that release.
    this_release=$(cut -d. -f1 /etc/debian_version)
    other_release=$((this_release == 12 ? 13 : 12))
    passes=()
    for release in "${@:2}"; do
      case $release in
        "$this_release") passes+=(plain sanitize) ;;
        "$other_release") passes+=("$other_release") ;;
        *) echo "usage: $0 test [12|13]..." >&2; exit 2 ;;
      esac
    done
    ((${#passes[@]})) || passes=(plain sanitize "$other_release")
    results=() reasons=()
    failed=0 passed=0 skipped=0
    # One pass through ctest, its output kept in LOG for the summary, and every
    # skipped check and why from the full output ctest keeps in BUILD_DIR.
    run_pass() {
      local name=$1 log=$2 build_dir=$3
      shift 3
      local status=0
      "$@" 2>&1 | tee "$log" || status=$?
      if ((status == 77)); then # a pass that cannot run here, and why
        results+=("$name: skipped, $(grep -m1 '^SKIP: ' "$log")")
        skipped=$((skipped + 1))
        return
      fi
      local summary total failures skips
      summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
      skips=$(grep -c '(Skipped)$' "$log" || true)
      echo "Skipped checks in $name: $skips"
      grep '^SKIP *:' "$build_dir/Testing/Temporary/LastTest.log" 2>/dev/null || true
      if [ -n "$summary" ]; then
        read -r failures total < <(echo "$summary" | sed -E 's/.*, ([0-9]+) tests failed out of ([0-9]+).*/\1 \2/')
        passed=$((passed + total - failures - skips)) skipped=$((skipped + skips))
        failed=$((failed + failures))
      fi
      ((status == 0)) || ((failed)) || failed=1
      results+=("$name: ${summary:-no result (exit status $status)}, $skips skipped")
      # Why each test failed, from the full output, for the summary's end.
      # The Loc: line printed is a failure's own, not a warning's.
      reasons+=("$(awk '/^(FAIL!|FAIL:)/ { print; failed = 1; next }
        failed && /^   Loc: / { print; failed = 0 } /^[A-Z]+ *: / { failed = 0 }' \
        "$build_dir/Testing/Temporary/LastTest.log" 2>/dev/null |
        cut -c1-300 | head -n 40 | sed "s|^|  $name: |" || true)")
    }
    for pass in "${passes[@]}"; do
      case $pass in
        plain) run_pass "Debian $this_release" build/pass.log build ctest --preset plain -j"$(nproc)" ;;
        sanitize)
          build sanitize
          run_pass "Debian $this_release, sanitized" build-sanitize/pass.log build-sanitize \
            ctest --preset sanitize -j"$(nproc)"
          ;;
        *)
          mkdir -p "build-debian$pass"
          run_pass "Debian $pass, in build-debian$pass/" "build-debian$pass/pass.log" \
            "build-debian$pass/source/build" sh tests/release_system.sh . "$pass" "build-debian$pass"
          ;;
      esac
    done
    echo "Summary:"
    printf '  %s\n' "${results[@]}"
    if ((failed)); then
      echo "Why:"
      printf '%s\n' "${reasons[@]}" | grep -v '^$' || true
    fi
    echo "Total: $passed passed, $failed failed, $skipped skipped"
    ((failed == 0))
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
