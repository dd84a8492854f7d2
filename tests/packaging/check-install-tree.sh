#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR) and checks the tree as a desktop would
# read it: the desktop entry, the file type (by name and by content), the icons, the manual
# pages (rendered without warnings, naming every option the programs' help names), the
# completions, the two programs' --help and --version without a display, and the image codecs
# module of tintarium-cli where the program finds it.
# Usage: check-install-tree.sh BUILD_DIR VERSION CODEC_MODULE (the module's path under the prefix)
set -uo pipefail
build=$1
version=$2
codec_module=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need() {
    command -v "$1" >/dev/null || { echo "missing tool $1 (scripts/deps installs it)" >&2; exit 1; }
}
for tool in desktop-file-validate xmllint update-mime-database man groff mimetype; do need "$tool"; done

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install"; exit 1; }
usr=$stage/usr

# The tree: nothing missing, nothing from the build or the tests.
expected=(
    bin/tintarium bin/tintarium-cli
    share/applications/tintarium.desktop
    share/mime/packages/tintarium.xml
    share/icons/hicolor/scalable/apps/tintarium.svg
    share/man/man1/tintarium.1.gz share/man/man1/tintarium-cli.1.gz
    share/bash-completion/completions/tintarium-cli
    share/bash-completion/completions/tintarium
    share/zsh/vendor-completions/_tintarium-cli
    share/zsh/vendor-completions/_tintarium
    share/doc/tintarium/copyright share/doc/tintarium/changelog.gz
    "$codec_module"
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/tintarium.png")
done
for f in "${expected[@]}"; do [ -f "$usr/$f" ] || fail "not installed: /usr/$f"; done
(cd "$usr" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
extra=$(comm -23 "$work/installed" "$work/expected")
[ -z "$extra" ] || fail "installed but not expected: $extra"

# The desktop entry.
desktop-file-validate "$usr/share/applications/tintarium.desktop" >"$work/desktop.log" 2>&1
[ -s "$work/desktop.log" ] && { cat "$work/desktop.log" >&2; fail "desktop-file-validate"; }
grep -qx 'Exec=tintarium --desktop %f' "$usr/share/applications/tintarium.desktop" || fail "Exec line"
grep -qx 'MimeType=image/x-prn-raster;' "$usr/share/applications/tintarium.desktop" || fail "MimeType line"
# The file manager's "Inspect" action on a raster opens the inspector alone.
grep -qx 'Actions=Inspect;' "$usr/share/applications/tintarium.desktop" || fail "Actions line"
sed -n '/^\[Desktop Action Inspect\]/,$p' "$usr/share/applications/tintarium.desktop" |
    grep -qx 'Exec=tintarium --desktop --inspect %f' || fail "the Inspect action's Exec line"

# The file type: well-formed, accepted by update-mime-database, and recognising a raster by
# content while a printer-language dump named .prn stays generic.
xmllint --noout "$usr/share/mime/packages/tintarium.xml" || fail "xmllint on the MIME package"
xmllint --noout "$usr/share/icons/hicolor/scalable/apps/tintarium.svg" || fail "xmllint on the SVG icon"
mkdir -p "$work/data/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$usr/share/mime/packages/tintarium.xml" \
    "$work/data/mime/packages/"
update-mime-database -V "$work/data/mime" >"$work/mime.log" 2>&1 || fail "update-mime-database"
grep -i -E 'warning|error' "$work/mime.log" && fail "update-mime-database reported problems"
[ -f "$work/data/mime/image/x-prn-raster.xml" ] || fail "update-mime-database made no raster type"

"$usr/bin/tintarium-cli" testchart --size 120x120 --bits 1 -o "$work/job.prn" >/dev/null 2>&1 ||
    fail "writing a raster"
# A format the program does not write itself goes through the module, found from the program.
"$usr/bin/tintarium-cli" render "$work/job.prn" --composite -o "$work/job.bmp" >/dev/null 2>&1 ||
    fail "writing .bmp through the image codecs module"
cp "$work/job.prn" "$work/raster-without-extension"
printf '\033E\033&l0O\033*t300R printer-language dump\n' >"$work/dump.prn"
printf '%%!PS-Adobe-3.0\n%%%%EOF\n' >"$work/postscript.prn"
printf 'UU\0\0 a short file that ends before the header does' >"$work/short.prn"
check_type() {
    local file=$1 want=$2 got
    got=$(XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/data mimetype -b "$work/$file")
    [ "$got" = "$want" ] || fail "mimetype types $file $got, not $want"
    # GLib, which desktop file managers use, weighs name and content its own way.
    command -v gio >/dev/null || return 0
    got=$(XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/data gio info -a standard::content-type \
        "$work/$file" | sed -n 's/^ *standard::content-type: //p')
    [ "$got" = "$want" ] || fail "gio types $file $got, not $want"
}
check_type job.prn image/x-prn-raster
check_type raster-without-extension image/x-prn-raster
check_type dump.prn application/x-prn
check_type postscript.prn application/x-prn
check_type short.prn application/x-prn

# Icons: each PNG is the size its folder names.
for size in 16 22 24 32 48 64 128 256 512; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/tintarium.png
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

# Manual pages: rendered without a warning, and naming every option of the help texts.
cli=$usr/bin/tintarium-cli
for page in tintarium tintarium-cli; do
    file=$usr/share/man/man1/$page.1.gz
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" >"$work/$page.txt" 2>"$work/$page.err" ||
        fail "man -l $page"
    [ -s "$work/$page.err" ] && { cat "$work/$page.err" >&2; fail "man -l $page warned"; }
    zcat "$file" | groff -ww -z -man 2>"$work/$page.groff" || fail "groff $page"
    [ -s "$work/$page.groff" ] && { cat "$work/$page.groff" >&2; fail "groff -ww $page warned"; }
done
help_options() { grep -o -E -- '--[a-z][a-z-]*' | sort -u; }
check_options() {
    local what=$1 text=$2 option
    while read -r option; do
        grep -q -F -- "$option" "$text" || fail "$what does not name $option"
    done
}
env -u DISPLAY "$usr/bin/tintarium" --help >"$work/viewer.help"
check_options "tintarium(1)" "$work/tintarium.txt" < <(help_options <"$work/viewer.help")
"$cli" --help >"$work/cli.help"
check_options "tintarium-cli(1)" "$work/tintarium-cli.txt" < <(help_options <"$work/cli.help")
for command in info render separate import testchart diff; do
    "$cli" "$command" --help >"$work/$command.help"
    check_options "tintarium-cli(1)" "$work/tintarium-cli.txt" < <(help_options <"$work/$command.help")
    # The completions offer what the help lists.
    for completion in bash-completion/completions/tintarium-cli zsh/vendor-completions/_tintarium-cli; do
        check_options "$completion" "$usr/share/$completion" < <(help_options <"$work/$command.help")
    done
    grep -q -E "^ *$command\b" "$work/tintarium-cli.txt" || fail "tintarium-cli(1) has no $command section"
done
bash -n "$usr/share/bash-completion/completions/tintarium-cli" || fail "bash completion syntax"
bash -n "$usr/share/bash-completion/completions/tintarium" || fail "the viewer's bash completion syntax"
# The viewer's completions offer every option of its help.
for completion in bash-completion/completions/tintarium zsh/vendor-completions/_tintarium; do
    check_options "$completion" "$usr/share/$completion" < <(help_options <"$work/viewer.help")
done
# What the installed bash completion offers for a command line: the words, the first naming the
# program, the last the one being completed; the offers sorted on one line.
offered() {
    local program=$1
    (cd "$work/complete" && bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"; shift; complete_function=$1; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        "$complete_function"; printf "%s\n" "${COMPREPLY[@]}" | sort | xargs' \
        _ "$usr/share/bash-completion/completions/$program" "_${program//-/_}" "$@")
}

# The bash completion at work, in a folder with one raster and one image: each line is the
# words typed (the last one being completed) and what must be offered.
if [ -f /usr/share/bash-completion/bash_completion ]; then
    mkdir -p "$work/complete" && touch "$work/complete/job.prn" "$work/complete/photo.png"
    while IFS='|' read -r typed want; do
        got=$(offered $typed "")
        [ "$got" = "$want" ] || fail "completing '$typed ': got '$got', want '$want'"
    done <<'CASES'
tintarium-cli|--help --version diff help import info render separate testchart
tintarium-cli info|job.prn
tintarium-cli render job.prn --layers|all
tintarium-cli import photo.tif -o|job.prn
tintarium-cli separate|job.prn photo.png
tintarium-cli testchart --bits|1 2 4 8
tintarium-cli testchart -o|job.prn
tintarium-cli help|diff import info render separate testchart
tintarium|job.prn
tintarium --inspect|job.prn
CASES
    got=$(offered tintarium --i)
    [ "$got" = "--inspect" ] || fail "completing 'tintarium --i': got '$got'"
fi

# The viewer's command line needs no display for --help and --version, and refuses options it
# does not know with status 2.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/tintarium" --version) ||
    fail "tintarium --version failed"
# The version, then the vector level the kernels run at on a line of its own.
version_lines() { [ "$(sed -n 1p <<<"$1")" = "$2 $version" ] && sed -n 2p <<<"$1" | grep -q '^vector level: '; }
version_lines "$out" tintarium || fail "tintarium --version printed '$out'"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/tintarium" --help | grep -q '^Usage: tintarium' ||
    fail "tintarium --help"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/tintarium" --no-such-option 2>/dev/null
[ $? -eq 2 ] || fail "tintarium --no-such-option did not exit with status 2"
out=$("$cli" --version)
version_lines "$out" tintarium-cli || fail "tintarium-cli --version printed '$out'"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "staged installation checked"
