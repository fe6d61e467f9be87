#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/ at the
# repository root and runs them for a bounded time in all: some half of it reading INI
# files, the rest writing them, the --at value, TZ, the command line, list files,
# horizon files and what an INDI server sends.
# Exits non-zero on any crash, leak, sanitizer report or property violation.
# Usage: fuzz/run.sh [seconds]        (default 20)
#        fuzz/run.sh speed [seconds]  the INI reading target alone from its seeds, for
#                                     the bench: prints its executions a second
set -eu

speed=
if [ "${1:-}" = speed ]; then
    speed=1
    shift
fi
seconds=${1:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build-fuzz"

cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
    echo "fuzz/run.sh: clang++ not found" >&2
    exit 2
fi

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ -n "$speed" ]; then
    cmake --build "$build" -j2 >/dev/null
else
    cmake --build "$build" -j2
fi

# Each target: its share of the time. New inputs go to a working corpus inside the
# build folder; the seeds stay as they are.
# Inputs up to 2,200 bytes: the program's files are well under a kilobyte, and a value
# of more than 2,047 bytes, which a read cuts, still fits.
share() { # $1 target, $2 seeds (fuzz/corpus/$2), $3 seconds
    mkdir -p "$build/corpus/$1" "$build/artifacts"
    echo "== $1: $3 s"
    # A smaller quarantine and no filling of new blocks: freed memory is reused
    # sooner, so a run touches fewer new pages; use after free is still caught.
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:quarantine_size_mb=16:max_malloc_fill_size=0" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    "$build/$1" \
        -max_total_time="$3" \
        -timeout=10 \
        -rss_limit_mb=2048 \
        -max_len=2200 \
        -artifact_prefix="$build/artifacts/$1-" \
        -print_final_stats=1 \
        "$build/corpus/$1" "$here/corpus/$2"
}

if [ -n "$speed" ]; then
    rm -rf "$build/corpus/fuzz_ini"
    share fuzz_ini ini "$seconds" 2>&1 | sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\)/exec\/s \1/p'
    exit 0
fi

# Some half of the time for reading INI files, the rest shared.
part=$(( seconds / 10 ))
[ "$part" -ge 1 ] || part=1
share fuzz_at at "$part"
share fuzz_tz tz "$part"
share fuzz_cli cli "$part"
share fuzz_list list "$part"
share fuzz_horizon horizon "$part"
share fuzz_indi indi "$part"
share fuzz_ini_write ini "$(( part * 2 ))"
share fuzz_ini ini "$(( seconds - 8 * part > 1 ? seconds - 8 * part : 1 ))"
