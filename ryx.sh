#!/usr/bin/env bash
# RYX: set-up, build, run and test in one place.
#   ./ryx.sh run [file.ini]   install what is missing, build, start the program
#   ./ryx.sh test             install what is missing, build, run every test headless
#   ./ryx.sh build            build only
#   ./ryx.sh fuzz [seconds]   run the INI/object-file fuzz target
#   ./ryx.sh package          build the Debian package (build/ryx_*.deb, build/ryx-dbgsym_*.ddeb)
#   ./ryx.sh install          install under /usr/local (or PREFIX=...)
#   ./ryx.sh catalog          make resources/catalog again from its two Debian packages
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

# What every command needs: the compiler, Qt, ERFA (sidereal time, places of the
# date), libnova (the planets' and the Moon's series), libindi's client (the
# telescope), Qt's Japanese translation (built into the program) and the Japanese face.
BUILD_PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
                libgl-dev liberfa-dev libnova-dev libindi-dev fonts-ipafont-gothic)
# CPack's Debian generator: dpkg-shlibdeps finds the library dependencies, file
# tells it which files are programs (and which to strip for the debug package).
PACKAGE_PACKAGES=(dpkg-dev file)
# The sanitizer and fuzz builds, the package check's tools (Debian's, the
# desktop's and AppStream's validators, man, strace), GNOME's Adwaita styles for Qt,
# under which the window test opens every window (the program needs none), and the
# Swiss Ephemeris with its files: the tests' independent oracle for the solar
# system, never linked into the program; KStars' Japanese translation (kstars-data)
# and gettext's msgunfmt to read it, against which the Japanese names are checked;
# INDI's server and telescope simulator, a real mount for the telescope's tests,
# started in a network namespace of their own (iproute2 brings its loopback up); an X
# server of the tests' own (Xvfb, with Qt's xcb platform plugin), on which night mode
# is grabbed as a person sees it.
TEST_PACKAGES=(clang libclang-rt-14-dev strace locales "${PACKAGE_PACKAGES[@]}"
               lintian appstream desktop-file-utils man-db adwaita-qt6 libswe-dev swe-basic-data
               kstars-data gettext indi-bin iproute2 xvfb qt6-qpa-plugins)
JOBS=$(nproc 2>/dev/null || echo 2)
# The built-in catalogue is made from these, downloaded and unpacked, never installed:
# the Swiss Ephemeris star list (CC0-1.0) and OpenNGC as KStars ships it (CC-BY-SA-4.0).
CATALOG_SOURCES=(swe-basic-data kstars-data)

# Runs a command as root: as it is for root, through sudo for anyone else.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

can_be_root() {
  [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1
}

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "ryx.sh: installing ${missing[*]}"
  if ! can_be_root; then
    echo "ryx.sh: please install these Debian packages as root, then run again:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Downloads the catalogue's source packages into a scratch folder, unpacks them and
# makes resources/catalog/stars.txt and ngc.txt from them.
make_catalog() {
  local scratch p deb
  scratch=$(mktemp -d)
  trap "rm -rf '$scratch'" EXIT
  # apt downloads as its own user where it can write.
  [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1 && chown _apt "$scratch"
  # Without package lists apt finds nothing to download: they are fetched once then.
  if ! (cd "$scratch" && apt-get download "${CATALOG_SOURCES[@]}"); then
    can_be_root || { echo "ryx.sh: please run 'apt-get update' as root, then run again" >&2; exit 1; }
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    (cd "$scratch" && apt-get download "${CATALOG_SOURCES[@]}")
  fi
  local args=()
  for p in "${CATALOG_SOURCES[@]}"; do
    deb=$(ls "$scratch"/"${p}"_*.deb)
    dpkg-deb -x "$deb" "$scratch/$p"
    args+=("$scratch/$p" "$(dpkg-deb -f "$deb" Version)")
  done
  /usr/bin/python3 tools/make-catalog.py --verbose --out resources/catalog \
    --swe "${args[0]}" --swe-version "${args[1]}" --kstars "${args[2]}" --kstars-version "${args[3]}"
  git diff --stat -- resources/catalog 2>/dev/null || true
}

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$JOBS"
}

cmd=${1:-run}
[ $# -gt 0 ] && shift
case "$cmd" in
  run)
    install_missing "${BUILD_PACKAGES[@]}"
    build build -DRYX_BUILD_TESTS=OFF
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "ryx.sh: built build/bin/ryx, but there is no display to show it on." >&2
      echo "  Start it from a desktop session, or under a virtual one: xvfb-run -a build/bin/ryx" >&2
      exit 1
    fi
    exec build/bin/ryx "$@"
    ;;
  build)
    install_missing "${BUILD_PACKAGES[@]}"
    build build
    ;;
  fuzz)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    exec fuzz/run.sh "${1:-60}"
    ;;
  package)
    install_missing "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    build build
    (cd build && cpack -G DEB)
    ;;
  install)
    install_missing "${BUILD_PACKAGES[@]}"
    build build -DRYX_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX="${PREFIX:-/usr/local}"
    if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then
      sudo cmake --install build
    else
      cmake --install build
    fi
    ;;
  test)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    export QT_QPA_PLATFORM=offscreen
    # The whole suite once more with AddressSanitizer and UndefinedBehaviorSanitizer.
    echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    build build-asan -DRYX_BUILD_TESTS=ON -DRYX_SANITIZE=ON
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
       LSAN_OPTIONS=suppressions="$PWD/../tests/lsan-indi.supp" ctest --output-on-failure -j"$JOBS" -E '^package$')
    echo "== the telescope's tests under ThreadSanitizer"
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYX_BUILD_TESTS=ON -DRYX_TSAN=ON >/dev/null
    cmake --build build-tsan -j"$JOBS" --target test_mount test_scope_sim
    # The tests start the INDI server and the program from a process that already has
    # threads; the child only execs, so forking there is allowed. What libindi does
    # among its own threads is the library's (tests/tsan-indi.supp).
    (cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions="$PWD/../tests/tsan-indi.supp" \
       ctest --output-on-failure -R '^test_(mount|scope_sim)$')
    echo "== fuzzing the INI reader and the object-file open"
    fuzz/run.sh 20
    echo "== tests"
    build build -DRYX_BUILD_TESTS=ON
    cd build
    ctest --output-on-failure -j"$JOBS"
    ;;
  bench)
    # Start-up, memory, real-time CPU and storage timings against a bare Qt program of
    # the same shape, under Xvfb (bench/README.md). Never part of the tests.
    install_missing "${BUILD_PACKAGES[@]}" xvfb xauth xdotool x11-utils libx11-dev libxdamage-dev indi-bin iproute2 \
                    clang libclang-rt-14-dev
    exec bench/run.sh "$@"
    ;;
  catalog)
    install_missing python3
    make_catalog
    ;;
  *)
    echo "usage: $0 run [file] | test | build | fuzz [seconds] | package | install | bench | catalog" >&2
    exit 2
    ;;
esac
