#!/bin/sh
# The real program ended by termination signals in the midst of an exchange,
# in a /dev of its own. Usage: signal_exit.sh PROGRAM
set -eu
here=$(cd "$(dirname "$0")" && pwd)
as_root=
[ "$(id -u)" -eq 0 ] || as_root=--map-root-user
if ! unshare --mount $as_root true 2>/dev/null; then
    echo "SKIP: this machine allows no private mount namespace (unshare --mount $as_root)"
    exit 77
fi
exec unshare --mount $as_root sh "$here/own_dev.sh" \
    /usr/bin/python3 "$here/signal_exit.py" --program "$1" --link /dev/ttyS1
