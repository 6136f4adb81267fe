#!/bin/sh
# Runs a test in a private D-Bus session whose Secret Service is a GNOME
# Keyring, unlocked for the test and kept in a throwaway home folder: the
# user's own keyring is never touched. The test finds that home folder in
# PHONEBOOK_TEST_KEYRING. The keyring ends with the session.
#
#   with_keyring.sh COMMAND [ARGUMENT...]
set -eu
home=$(mktemp -d /tmp/phonebook-keyring.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" PHONEBOOK_TEST_KEYRING="$home"
# The keyring is chosen by the desktop; these tests want the Secret Service.
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_KEYRING_CONTROL
status=0
dbus-run-session -- sh -c 'printf %s unlocked-for-tests | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
    exec "$@"' with_keyring "$@" || status=$?
exit "$status"
