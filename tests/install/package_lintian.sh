#!/bin/sh
# The Debian package of the build passes lintian without an error or a
# warning, and the latest entry of its changelog is the package's version.
# The package is made as make package makes it (cpack on the build, stripped),
# into a folder of its own.
# Usage: package_lintian.sh CPACK BUILD_DIR CHANGELOG
set -eu
cpack=$1
build=$2
changelog=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
deb=$(find "$out" -maxdepth 1 -name '*.deb')
version=$(dpkg-deb --field "$deb" Version)
latest=$(dpkg-parsechangelog --file "$changelog" --show-field Version)
if [ "$version" != "$latest" ]; then
    echo "the changelog's latest entry is $latest, the package's version $version: add an entry to $changelog"
    exit 1
fi
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
