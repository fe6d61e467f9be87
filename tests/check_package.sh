#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and checks that it
# holds the installed program whole and that the program, started through the
# link on the PATH, finds its own folder.
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$build"
cpack -G DEB >/dev/null
deb=$(ls -t "$build"/ryx_*.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

fail() { echo "package check: $*" >&2; exit 1; }

for f in usr/lib/ryx/ryx usr/lib/ryx/ryx.txt usr/lib/ryx/ryx_History.txt usr/bin/ryx \
         usr/share/applications/ryx.desktop usr/share/icons/hicolor/scalable/apps/ryx.svg \
         usr/share/icons/hicolor/32x32/apps/ryx.png usr/share/icons/hicolor/256x256/apps/ryx.png; do
  [ -e "$root/$f" ] || fail "missing $f"
done
[ -L "$root/usr/bin/ryx" ] || fail "usr/bin/ryx is not a link"
[ "$(readlink -f "$root/usr/bin/ryx")" = "$root/usr/lib/ryx/ryx" ] || fail "usr/bin/ryx does not lead to usr/lib/ryx/ryx"
grep -q '^Categories=Education;Science;Astronomy;' "$root/usr/share/applications/ryx.desktop" || fail "desktop categories"
grep -q '^Name\[ja\]=' "$root/usr/share/applications/ryx.desktop" || fail "no Japanese name in the desktop entry"

depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6gui6 libqt6core6 fonts-ipafont-gothic; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# Started through the link, the program looks for its settings in its real folder.
if command -v strace >/dev/null 2>&1; then
  trace="$root/trace.log"
  HOME="$root/home" QT_QPA_PLATFORM=offscreen timeout -s KILL 5 \
    strace -f -qq -e trace=%file -o "$trace" "$root/usr/bin/ryx" >/dev/null 2>&1 || true
  grep -q "$root/usr/lib/ryx/ryx.ini" "$trace" || fail "the program did not look for its settings in usr/lib/ryx"
fi
echo "package check: $(basename "$deb") ok"
