#!/usr/bin/env bash
# ryx --scope --status and --abort against Debian's telescope simulator (indi-bin), each
# timed from start to exit with the shell's clock. Run inside a network namespace of
# its own (tests/netns.sh): indiserver binds every address, so it meets nothing else
# on the machine. The server is started here, with a home of its own, and stopped by
# its process id.
#
#   tests/netns.sh bench/scope_bench.sh FOLDER RUNS
#
# FOLDER holds ryx (and a ryx.ini). Prints "status_ms=M abort_ms=M" (medians of RUNS
# runs each, after one warm-up), or "error=WHY".
set -euo pipefail

folder=$1
runs=$2
port=7624

if ! command -v indiserver >/dev/null || ! command -v indi_simulator_telescope >/dev/null; then
    echo "error=indi-bin_not_installed"
    exit 0
fi

home=$(mktemp -d /tmp/ryx-scope-bench.XXXXXX)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
HOME=$home indiserver -p "$port" indi_simulator_telescope >/dev/null 2>&1 &
server=$!

scope() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$folder/ryx" --scope "127.0.0.1:$port" "$@"; }

# Ready once a status comes back; the first also connects the driver to its mount.
ready=
for _ in $(seq 1 100); do
    if scope --status >/dev/null 2>&1; then
        ready=yes
        break
    fi
    sleep 0.2
done
if [ -z "$ready" ]; then
    echo "error=the_simulator_does_not_answer"
    exit 0
fi

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
time_runs() { # command...; one warm-up, then $runs timed runs, milliseconds each
    scope "$@" >/dev/null 2>&1 || true
    for _ in $(seq 1 "$runs"); do
        local t0 t1
        t0=$EPOCHREALTIME
        scope "$@" >/dev/null 2>&1 || { echo "failed"; return; }
        t1=$EPOCHREALTIME
        awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'
    done
}
status=$(time_runs --status | median)
abort=$(time_runs --abort | median)
echo "status_ms=$status abort_ms=$abort"
