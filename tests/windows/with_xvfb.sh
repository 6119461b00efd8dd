#!/bin/sh
# Runs a command on an X server of its own: Xvfb on a free display, stopped afterwards. Exit
# code 77 (a skipped test) when no X server can be started here.
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed"; exit 77; }
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
server=$!
i=0
while [ ! -s "$displayfile" ] && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done
display=$(cat "$displayfile")
rm -f "$displayfile"
if [ -z "$display" ]; then
    kill "$server" 2>/dev/null
    echo "Xvfb did not start"
    exit 77
fi
# The keyboard library of the X connection reads its strings past their end in a way that the
# address sanitizer's strict string checks report; the program's own strings keep those checks.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
    export ASAN_OPTIONS
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
