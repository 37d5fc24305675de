#!/bin/sh
# Instructions the program and the bare window each run until their window is
# mapped, counted by callgrind: unlike wall time, the same on a busy machine.
#   bench/startup_instructions.sh BUILD_DIR
# Prints lines `name: value unit`, as the benchmark does. Needs valgrind and
# xdotool; runs on a virtual X server of its own.
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in valgrind xdotool Xvfb; do
    if ! command -v "$tool" >/dev/null; then
        echo "startup_instructions: not measured ($tool is missing)"
        exit 0
    fi
done
if [ -z "${DISPLAY:-}" ]; then
    exec sh "$here/../tests/own_x_server.sh" 1024x768x24 sh "$0" "$build"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Millions of instructions until `program`'s window is mapped and painted.
count() {
    valgrind --tool=callgrind --callgrind-out-file="$dir/out" "$1" >/dev/null 2>"$dir/log" &
    pid=$!
    # Qt names the process in _NET_WM_PID: valgrind runs it under its own pid.
    timeout 300 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
    # Mapped, it is painted next: a window killed at once may be cut short of it.
    sleep 1
    { kill -TERM "$pid" && wait "$pid"; } 2>/dev/null || true
    awk '/^summary:/ { printf "%.2f", $2 / 1e6 }' "$dir/out"
}

program=$(count "$build/sample-program")
bare=$(count "$build/sample-program-bare-window")
echo "startup_instructions: $program M"
echo "bare_window_startup_instructions: $bare M"
echo "startup_instructions_ratio: $(awk -v a="$program" -v b="$bare" 'BEGIN { printf "%.3f", a / b }')"
