#!/bin/sh
# The program itself under a Wayland compositor (run through
# tests/support/with_weston.sh): a fresh program folder, the program started,
# its main window shown (a titled toplevel with a drawn buffer, read from the
# Wayland protocol log), then the session's end, which the program answers
# with a clean exit.
#
#   wayland_start.sh PROGRAM DATABASE
set -eu
folder=$(mktemp -d /tmp/phonebook-wayland.XXXXXX)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/DataBase"
cp "$1" "$folder/phonebook"
cp "$2" "$folder/DataBase/DataB.db"

WAYLAND_DEBUG=client "$folder/phonebook" 2>"$folder/protocol.log" &
program=$!
shown=no
for _ in $(seq 1 200); do
    if grep -q 'xdg_toplevel@[0-9]*\.set_title("نرم افزار دفترچه تلفن کلواد' "$folder/protocol.log" &&
        grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$folder/protocol.log"; then
        shown=yes
        break
    fi
    kill -0 $program 2>/dev/null || break
    sleep 0.1
done
kill -TERM $program 2>/dev/null || true
status=0
wait $program || status=$?
if [ $shown != yes ]; then
    echo "the main window was not shown under Wayland; the program said:" >&2
    grep -v '^\[' "$folder/protocol.log" >&2 || true
    exit 1
fi
if [ $status -ne 0 ]; then
    echo "the program ended with status $status at the session's end" >&2
    exit 1
fi
echo "shown under Wayland, ended cleanly"
