#!/bin/sh
# sample-program-send on a network port whose host name goes to a name server
# that never answers: in a network and mount namespace of its own, with a
# resolv.conf that names a silent server on 127.0.0.1 and lets the resolver
# wait minutes. The run must end by the exchange's deadline, tell the lookup,
# and exit 75. Usage: silent_nameserver.sh SEND_PROGRAM
set -eu
as_root=
[ "$(id -u)" -eq 0 ] || as_root=--map-root-user
if ! unshare --net --mount $as_root true 2>/dev/null; then
    echo "SKIP: this machine allows no private network and mount namespace (unshare --net --mount $as_root)"
    exit 77
fi
if [ "${1:-}" != --inside ]; then
    exec unshare --net --mount $as_root sh "$0" --inside "$1"
fi
program=$2
scratch=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$scratch"' EXIT
ip link set lo up
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:5\n' > "$scratch/resolv.conf"
mount --bind "$scratch/resolv.conf" /etc/resolv.conf
# hosts and the rest stay out of the way: only DNS is asked.
printf 'hosts: dns\n' > "$scratch/nsswitch.conf"
mount --bind "$scratch/nsswitch.conf" /etc/nsswitch.conf
python3 -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 53))
open(sys.argv[1], "w").close()
while True:
    s.recvfrom(512)
' "$scratch/bound" &
server=$!
# Not before it listens: a closed port would answer the lookup at once.
tries=0
until [ -e "$scratch/bound" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || { echo "FAIL: the silent name server did not start"; exit 1; }
    sleep 0.1
done
start=$(date +%s)
status=0
"$program" --device rfc2217://lab.example:4001 'MOVE 10' 2> "$scratch/err" || status=$?
took=$(( $(date +%s) - start ))
cat "$scratch/err"
fail() { echo "FAIL: $*"; exit 1; }
[ "$status" -eq 75 ] || fail "status $status, not 75"
grep -q 'The host name "lab.example" could not be looked up: the name server did not answer' "$scratch/err" \
    || fail "the lookup is not told"
# The resolver alone would wait minutes here; the exchange's deadline is 5 s.
[ "$took" -lt 20 ] || fail "the run took $took s"
echo "PASS: told as the lookup after $took s"
