#!/bin/sh
# Runs a test on an X server of its own: Xvfb, on a display number it chooses itself
# (so that tests run side by side never meet), listening on no network, with Qt's xcb
# platform. What such a test grabs from the server is what a person would see.
command -v Xvfb >/dev/null 2>&1 || {
  echo "xvfb.sh: Xvfb is not installed (Debian package xvfb, which ./ryx.sh test installs)" >&2
  exit 1
}
dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
# Xvfb writes its display number once it takes connections.
tries=0
until [ -s "$dir/display" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 200 ]; then
    echo "xvfb.sh: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")" QT_QPA_PLATFORM=xcb "$@"
