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
as_root=
[ "$(id -u)" -eq 0 ] || as_root=--map-root-user
if ! unshare --mount $as_root true 2>/dev/null; then
    echo "SKIP: this machine allows no private mount namespace (unshare --mount $as_root)"
    exit 77
fi
unshare --mount $as_root sh "$here/own_dev.sh" \
    /usr/bin/python3 "$here/window_query.py" --platform wayland \
    --program "$work/renamed-program" --link /dev/ttyS1
