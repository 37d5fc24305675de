#!/bin/sh
# Runs a window test under openbox, a real window manager that frames the
# window, on the X server the test was given: openbox first, the test once it
# manages the screen, then openbox ends with the test.
#   openbox_window.sh TEST [ARGS...]
set -u
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$manager" 2>/dev/null; then
    echo "openbox did not start" >&2
    kill "$manager" 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
TEST_WINDOW_MANAGER=openbox QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$manager"
wait "$manager" 2>/dev/null
exit "$status"
