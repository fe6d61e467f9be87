#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and checks that it
# holds the installed program whole, stripped, with its debug symbols in a
# package of their own, that Debian's and the desktop's own checkers find
# nothing wrong, and that the program, started through the link on the PATH,
# finds its own folder.
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$build"

fail() { echo "package check: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null 2>&1 || fail "$1 is missing (Debian package $2; ./ryx.sh test installs it)"; }
need lintian lintian
need appstreamcli appstream
need desktop-file-validate desktop-file-utils
need readelf binutils
need file file

# The package is made from an optimised build without sanitizers.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' CMakeCache.txt)
case "$build_type" in
  Release|RelWithDebInfo|MinSizeRel) ;;
  *) fail "the package must come from an optimised build, this one is '${build_type}'" ;;
esac
grep -q '^RYX_SANITIZE:BOOL=ON$' CMakeCache.txt && fail "the package must not come from a sanitizer build"
grep -q '^RYX_TSAN:BOOL=ON$' CMakeCache.txt && fail "the package must not come from a sanitizer build"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' CMakeCache.txt)
arch=$(dpkg --print-architecture)
rm -f "ryx_${version}_${arch}.deb" "ryx-dbgsym_${version}_${arch}.ddeb"
cpack -G DEB >/dev/null
deb=$build/ryx_${version}_${arch}.deb
dbgsym=$build/ryx-dbgsym_${version}_${arch}.ddeb
[ -f "$deb" ] || fail "no $(basename "$deb")"
[ -f "$dbgsym" ] || fail "no debug symbol package $(basename "$dbgsym")"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
mkdir "$root/dbgsym"
dpkg -x "$dbgsym" "$root/dbgsym"

for f in usr/lib/ryx/ryx usr/lib/ryx/ryx.txt usr/lib/ryx/ryx_History.txt usr/lib/ryx/ryx.installed usr/bin/ryx \
         usr/share/applications/ryx.desktop usr/share/icons/hicolor/scalable/apps/ryx.svg \
         usr/share/icons/hicolor/32x32/apps/ryx.png usr/share/icons/hicolor/256x256/apps/ryx.png \
         usr/share/doc/ryx/copyright usr/share/doc/ryx/changelog.gz usr/share/man/man1/ryx.1.gz; do
  [ -e "$root/$f" ] || fail "missing $f"
done
[ -L "$root/usr/bin/ryx" ] || fail "usr/bin/ryx is not a link"
[ "$(readlink -f "$root/usr/bin/ryx")" = "$root/usr/lib/ryx/ryx" ] || fail "usr/bin/ryx does not lead to usr/lib/ryx/ryx"
grep -q '^Categories=Education;Science;Astronomy;' "$root/usr/share/applications/ryx.desktop" || fail "desktop categories"
grep -q '^Name\[ja\]=' "$root/usr/share/applications/ryx.desktop" || fail "no Japanese name in the desktop entry"

depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6gui6 libqt6core6 liberfa1 libnova-0.16-0 libindiclient1 fonts-ipafont-gothic; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# The executable is stripped; its symbols are in the debug package under its build id.
exe=$root/usr/lib/ryx/ryx
sections=$(readelf -S --wide "$exe")
grep -Eq '\.debug_info|\.symtab' <<<"$sections" && fail "usr/lib/ryx/ryx is not stripped"
build_id=$(readelf -n "$exe" | sed -n 's/^ *Build ID: *//p')
[ -n "$build_id" ] || fail "usr/lib/ryx/ryx has no build id"
symbols=$root/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[ -f "$symbols" ] || fail "the debug package has no symbols for build id $build_id"
grep -q '\.debug_info' <<<"$(readelf -S --wide "$symbols" 2>/dev/null)" || fail "the debug package's file holds no debug information"
[ "$(dpkg-deb -f "$dbgsym" Build-Ids)" = "$build_id" ] || fail "the debug package names another build id"
[ -z "$(dpkg-deb -c "$deb" | grep '/usr/lib/debug/')" ] || fail "debug symbols in the main package"

# The Swiss Ephemeris is the tests' oracle for the solar system, nothing of the program's.
grep -q 'libswe' <<<"$(readelf -d "$exe")" && fail "usr/lib/ryx/ryx needs the Swiss Ephemeris (libswe)"
grep -q 'libswe' <<<"$depends" && fail "the package depends on the Swiss Ephemeris: $depends"

# The telescope's client is Debian's shared libindiclient, found by the package's
# library dependencies; the INDI server and its simulator are the tests' alone.
grep -q 'NEEDED.*libindiclient\.so' <<<"$(readelf -d "$exe")" || fail "usr/lib/ryx/ryx does not use the shared libindiclient"
grep -q 'indi-bin' <<<"$depends" && fail "the package depends on indi-bin: $depends"

# The changelog is a Debian changelog whose newest entry is this version.
first=$(zcat "$root/usr/share/doc/ryx/changelog.gz" | sed -n 1p)
[ "$first" = "ryx ($version) unstable; urgency=medium" ] || fail "changelog starts with: $first"
[ "$(sed -n 1p "$root/usr/share/doc/ryx/copyright")" = \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] || fail "copyright is not machine-readable"

# The planets' and the Moon's series come from libnova, named with their licence in
# the copyright file and the manual page.
for line in 'VSOP87' 'ELP2000' 'libnova' 'LGPL-2+'; do
  grep -qF "$line" "$root/usr/share/doc/ryx/copyright" || fail "the copyright file lacks '$line'"
  zgrep -qF "$line" "$root/usr/share/man/man1/ryx.1.gz" || fail "the manual page lacks '$line'"
done

# The built-in catalogue's data keeps its own licences, each in a stanza of its own,
# CC-BY-SA-4.0 with its full text.
for line in 'Files: resources/catalog/stars.txt' 'Files: resources/catalog/ngc.txt' \
            'Files: resources/catalog/japanese.txt' 'License: CC0-1.0' \
            'Attribution-ShareAlike 4.0 International Public License'; do
  grep -qF "$line" "$root/usr/share/doc/ryx/copyright" || fail "the copyright file lacks '$line'"
done

# The manual page is found by man's own search, under the package's root.
man -M "$root/usr/share/man" -w ryx >/dev/null || fail "man does not find ryx(1)"

# The desktop entry and the AppStream metadata, by the desktop's own validators:
# errors and warnings fail, hints pass (the entry names both Education and
# Science, as astronomy programs do, so it may be listed under both).
report=$(desktop-file-validate "$root/usr/share/applications/ryx.desktop" 2>&1) ||
  fail "desktop-file-validate: $report"
grep -E ': (error|warning):' <<<"$report" && fail "desktop-file-validate warns"
[ -n "$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null)" ] || fail "no AppStream metadata"
appstreamcli validate-tree --no-net "$root" >&2 || fail "appstreamcli validate-tree"

# Debian's own package checker: any error or warning fails.
lintian --fail-on error,warning --display-level '>=warning' "$deb" "$dbgsym" >&2 ||
  fail "lintian found problems"

# Started through the link, the program finds its real folder, sees there that it is
# installed, and keeps its settings in the user's folder, never in usr/lib/ryx.
if command -v strace >/dev/null 2>&1; then
  trace="$root/trace.log"
  HOME="$root/home" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen timeout -s KILL 5 \
    strace -f -qq -e trace=%file -o "$trace" "$root/usr/bin/ryx" >/dev/null 2>&1 || true
  grep -q "$root/usr/lib/ryx/ryx.installed" "$trace" || fail "the program did not look for its mark in usr/lib/ryx"
  grep -q "$root/home/.config/RYX/ryx.ini" "$trace" || fail "the program did not look for its settings in ~/.config/RYX"
  grep -q "$root/usr/lib/ryx/ryx.ini" "$trace" && fail "the installed program looked for its settings in usr/lib/ryx"
fi
echo "package check: $(basename "$deb") and $(basename "$dbgsym") ok"
