#!/bin/sh
# Builds the INI fuzz target with clang (libFuzzer, ASan, UBSan) into build-fuzz/ at
# the repository root and runs it for a bounded time. Exits non-zero on any crash,
# leak, sanitizer report or property violation.
# Usage: fuzz/run.sh [seconds]   (default 20)
set -eu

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
cmake --build "$build" -j2

# New inputs go to a working corpus inside the build folder; the seeds stay as they are.
mkdir -p "$build/corpus" "$build/artifacts"

ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
"$build/fuzz_ini" \
    -max_total_time="$seconds" \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -max_len=16384 \
    -artifact_prefix="$build/artifacts/" \
    -print_final_stats=1 \
    "$build/corpus" "$here/corpus"
