#!/bin/sh
# Runs a command on a virtual X server of its own: own_x_server.sh WxHxD command...
# Xvfb takes a free display number itself and tells it through a pipe, so that
# tests started side by side never race for one, as xvfb-run -a can.
set -eu
screen=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
read -r number <"$dir/display" || true
if [ -z "${number:-}" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
fi
status=0
DISPLAY=:$number "$@" || status=$?
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
exit "$status"
