#!/usr/bin/env bash
# The Debian package as a packager and a software centre see it: made with CPack from this
# build, passed by lintian (no error, no warning but the one a first package cannot avoid),
# its metainfo and desktop entry valid, its manual pages rendered without a warning, its
# icons drawn at their sizes on a clear background, and its programs running from its tree.
#
#   check_package.sh BUILD_DIR COMBINATIONS_CLI
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR COMBINATIONS_CLI" >&2
    exit 2
fi
build_dir=$(realpath "$1")
built_cli=$(realpath "$2")

for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate man identify; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (./dev test installs it)"
        exit 1
    fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/combinations-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

echo "== cpack"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || {
    cat "$tmp/cpack.log"
    fail "cpack -G DEB"
    exit 1
}
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { fail "expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}
echo "$(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends

echo "== lintian"
# A first package closes no bug: that warning stays until it enters a distribution.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" ||
    fail "lintian"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
id=$(cd "$root/usr/share/metainfo" && ls -- *.metainfo.xml)
id=${id%.metainfo.xml}

echo "== appstreamcli validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
appstreamcli validate-tree --no-net "$root" || fail "the tree's AppStream data"

echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" ||
    fail "the desktop entry names another icon than $id"

echo "== manual pages"
for program in "$root"/usr/bin/*; do
    page=$root/usr/share/man/man1/$(basename "$program").1.gz
    if [ ! -f "$page" ]; then
        fail "no manual page for $(basename "$program")"
        continue
    fi
    # As lintian renders them, with every groff warning shown.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || fail "man -l $page"
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES EXAMPLES; do
        LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -qx "$section" ||
            fail "$(basename "$page") has no $section"
    done
done
# Every option that the companion's --help lists is in its manual page.
for option in $("$built_cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man1/combinations-cli.1.gz" 2>/dev/null |
        grep -q -- "$option" || fail "combinations-cli(1) does not document $option"
done

echo "== icons"
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [ ! -f "$png" ]; then
        fail "no $size px icon"
        continue
    fi
    # Its size, an alpha channel, and a clear corner.
    read -r w h alpha corner < <(identify -format '%w %h %A %[fx:p{0,0}.a]\n' "$png")
    [ "$w x $h" = "$size x $size" ] || fail "$png is $w x $h"
    [ "$alpha" != "Undefined" ] && [ "$alpha" != "False" ] || fail "$png has no alpha channel"
    [ "$corner" = 0 ] || fail "$png is not clear at its corner (alpha $corner)"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

echo "== the programs from the package's tree"
# The listing without its report line, whose time may differ between two runs.
if ! cmp <("$root/usr/bin/combinations-cli" 6 | head -n -1) <("$built_cli" 6 | head -n -1); then
    fail "the packaged companion writes other bytes than the built one"
fi
for program in "$root"/usr/bin/*; do
    if ldd "$program" | grep 'not found'; then
        fail "$(basename "$program") misses libraries"
    fi
done
if [ -x "$root/usr/bin/combinations" ]; then
    # The window starts and stays up until it is told to end.
    status=0
    QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/combinations" >"$tmp/window.log" 2>&1 ||
        status=$?
    [ $status -eq 124 ] || { cat "$tmp/window.log"; fail "the window ended by itself (status $status)"; }
fi

if [ $failed -ne 0 ]; then
    exit 1
fi
echo "PASS: the package"
