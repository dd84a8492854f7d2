#!/usr/bin/env bash
# Times `tintarium-cli render --composite --fit 1024x1024` against a general-purpose image tool
# making the same preview (a fitted 1024 x 1024 colour image) from an 8-bit CMYK TIFF of the same
# job, and prints both times from this one run. The TIFF is written by `render --separated`, so
# both start from the same dots; the image tool converts CMYK to RGB its own way, so the pictures
# may differ in colour, not in work.
#
# Usage: bench/compare.sh [JOB.prn]
#   Without JOB.prn a 4 x 12000 x 9000 1-bit test form is made for the run.
#   TINTARIUM_CLI names the tintarium-cli to time (default: build/release/cli/tintarium-cli, else
#   the one on PATH). Each command runs three times; the best time counts.
# The script installs nothing: it names the tools it does not find and times those it finds
# (vipsthumbnail from libvips-tools, gm from graphicsmagick, magick or convert from imagemagick).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cli=${TINTARIUM_CLI:-}
if [[ -z $cli ]]; then
    if [[ -x $here/build/release/cli/tintarium-cli ]]; then
        cli=$here/build/release/cli/tintarium-cli
    else
        cli=$(command -v tintarium-cli || true)
    fi
fi
if [[ -z $cli || ! -x $cli ]]; then
    echo "compare.sh: no tintarium-cli: build it (cmake --build --preset release) or set TINTARIUM_CLI" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tintarium-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

job=${1:-}
if [[ -z $job ]]; then
    job=$work/job.prn
    echo "making a 4 x 12000 x 9000 1-bit job ..."
    "$cli" testchart --size 12000x9000 --bits 1 -o "$job"
fi
echo "writing its 8-bit CMYK TIFF ..."
"$cli" render "$job" --separated -o "$work/job.tif"

# The best of three wall-clock times of a command, in milliseconds.
best_ms() {
    local best=""
    for _ in 1 2 3; do
        local start end ms
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || return 1
        end=$(date +%s%N)
        ms=$(((end - start) / 1000000))
        if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
    done
    echo "$best"
}

report() {
    if [[ $2 =~ ^[0-9]+$ ]]; then
        printf '%-58s %8s ms\n' "$1" "$2"
    else
        printf '%-58s %8s\n' "$1" "$2"
    fi
}

echo
report "tintarium-cli render --composite --fit 1024x1024 (.prn)" \
    "$(best_ms "$cli" render "$job" --composite --fit 1024x1024 -o "$work/tintarium.png")"

found=0
if command -v vipsthumbnail >/dev/null; then
    found=1
    report "vipsthumbnail --size 1024x1024 (CMYK TIFF)" \
        "$(best_ms vipsthumbnail "$work/job.tif" --size 1024x1024 -o "$work/vips.png" || echo "failed (run it by hand to see why)")"
else
    echo "not found: vipsthumbnail (Debian package libvips-tools)"
fi
if command -v gm >/dev/null; then
    found=1
    report "gm convert -resize 1024x1024 (CMYK TIFF)" \
        "$(best_ms gm convert "$work/job.tif" -resize 1024x1024 "$work/gm.png" || echo "failed (run it by hand to see why)")"
else
    echo "not found: gm (Debian package graphicsmagick)"
fi
magick=$(command -v magick || command -v convert || true)
# Only the real ImageMagick: another program may take the name convert.
if [[ -n $magick ]] && ! "$magick" -version 2>/dev/null | grep -q ImageMagick; then
    echo "not ImageMagick: $magick"
    magick=""
fi
if [[ -n $magick ]]; then
    found=1
    report "$(basename "$magick") -resize 1024x1024 (CMYK TIFF)" \
        "$(best_ms "$magick" "$work/job.tif" -resize 1024x1024 "$work/magick.png" || echo "failed (run it by hand to see why)")"
else
    echo "not found: magick or convert (Debian package imagemagick)"
fi
if [[ $found -eq 0 ]]; then
    echo "no general-purpose image tool found to compare with; install one of the packages above"
fi
