#!/bin/sh
# The program under Weston's headless compositor: it opens its window through
# the Wayland platform plugin, announces the desktop file's name as its app id
# and carries out a query. Usage: wayland_window.sh PROGRAM
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Under another name, so that neither the app id nor the application's name
# can come from the executable's file name.
cp "$1" "$work/renamed-program"
skip() {
    echo "SKIP: $*"
    exit 77
}
# A user namespace may not unmount what the machine mounted below /dev.
[ "$(id -u)" -eq 0 ] || skip "a /dev of its own for the port's device name needs root"
unshare --mount true 2>/dev/null || skip "this machine allows no private mount namespace"
# The query goes through the accessibility tree.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "not installed: python3-pyatspi"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "not installed: at-spi2-core"
unshare --mount sh "$here/own_dev.sh" \
    /usr/bin/python3 "$here/window_query.py" --platform wayland \
    --program "$work/renamed-program" --link /dev/ttyS1
