#!/usr/bin/env bash
# Makes the Debian package from a build folder, installs it with dpkg, runs both programs from
# /usr/bin, checks the file type and the default application, and purges the package again.
# Needs root; leaves a machine that already has a tintarium package installed alone.
# Usage: check-deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "check-deb.sh: needs root" >&2
    exit 1
fi
if dpkg-query -W -f='${Status}' tintarium 2>/dev/null | grep -q 'install ok installed'; then
    echo "skipped: a tintarium package is installed on this machine; it is left as it is" >&2
    exit 0
fi

rm -rf "$build/package"
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
deb=$(ls "$build"/package/tintarium_*.deb)
work=$(mktemp -d)
cleanup() {
    dpkg --purge tintarium >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; exit 1; }
/usr/bin/tintarium-cli --version
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/tintarium --help >/dev/null
man -w tintarium-cli >/dev/null

# The file type by content and the viewer as its default application.
/usr/bin/tintarium-cli testchart --size 120x120 -o "$work/job.prn" >/dev/null 2>&1
if command -v xdg-mime >/dev/null && command -v mimetype >/dev/null; then
    type=$(cd "$work" && xdg-mime query filetype job.prn)
    [ "$type" = "image/x-prn-raster" ] || { echo "job.prn is typed '$type'" >&2; exit 1; }
    app=$(xdg-mime query default image/x-prn-raster)
    [ "$app" = "tintarium.desktop" ] || { echo "the default for the type is '$app'" >&2; exit 1; }
fi
# The image codecs are a module the installed program loads from its private library folder,
# for the formats it does not write itself (.bmp) and for the images `separate` reads.
/usr/bin/tintarium-cli render "$work/job.prn" --composite -o "$work/job.bmp"
/usr/bin/tintarium-cli separate "$work/job.bmp" -o "$work/again.prn" >/dev/null 2>&1

dpkg --purge tintarium >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; exit 1; }
for f in /usr/bin/tintarium /usr/bin/tintarium-cli /usr/share/applications/tintarium.desktop \
    /usr/share/mime/packages/tintarium.xml /usr/lib/*/tintarium; do
    [ ! -e "$f" ] || { echo "$f is left after purging" >&2; exit 1; }
done
echo "package installed, run and purged"
