#!/bin/bash
# Runs a window-test program on a virtual X display of its own: an Xvfb on the first free display
# number (the server picks it and says which), ended with the program. Listing the tests needs no
# display. The screen is as large as the main frame's toolbars need.
set -u
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
xvfb=${TOVRA_XVFB:-Xvfb}
dir=$(mktemp -d "${TMPDIR:-/tmp}/tovra-display-XXXXXX") || exit 1
"$xvfb" -displayfd 3 -screen 0 "${TOVRA_XVFB_SCREEN:-1600x1000x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
server=$!
number=
for _ in $(seq 1 400); do
    number=$(head -n 1 "$dir/display" 2>/dev/null)
    [ -n "$number" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$number" ]; then
    echo "own-display.sh: the virtual display did not start:" >&2
    cat "$dir/server.log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$dir"
    exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
