#!/bin/sh
# Installs the Debian 12 packages needed to build, test and run the phone book.
# Only packages that are missing are installed.
set -eu

PACKAGES="qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev qt6-translations-l10n
cmake ninja-build g++ pkgconf libzip-dev zipcmp zipmerge ziptool libxkbcommon-dev
xvfb xauth xdotool x11-apps x11-utils x11-xkb-utils imagemagick trayer fonts-farsiweb fonts-noto-core fonts-dejavu-core
xdg-utils sqlite3 libsqlite3-dev libicu-dev dbus dbus-bin dbus-daemon at-spi2-core python3 python3-pyatspi libbenchmark-dev libsimpleini-dev
libpq-dev libxxhash-dev libqt6sql6-psql postgresql-15 postgresql-client-15 qtkeychain-qt6-dev libsecret-1-0 gnome-keyring
librsvg2-bin appstream desktop-file-utils dpkg-dev file clang libclang-rt-14-dev poppler-utils
mdbtools-dev mdbtools nodejs weston qt6-wayland lintian orca procps"
# npm fetches the second Access reader the tests compare with; some nodejs
# builds carry it already (and conflict with Debian's npm package).
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
