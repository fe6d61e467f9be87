#!/usr/bin/env bash
# RYX against a bare Qt Widgets program of the same shape (bare/main.cpp), under
# Xvfb with the real xcb platform, plus the storage, catalogue, sky and night
# micro-benchmarks.
#
#   bench/run.sh            build into build-bench/, then measure and print the table
#
# Settings through the environment:
#   RYX_BENCH_RUNS=7        start-ups of each program (alternating, after one warm-up each)
#   RYX_BENCH_SECONDS=60    length of the real-time measurement
#   RYX_BENCH_BEFORE=FOLDER an earlier build's bin/ folder (with ryx and its documents): the
#                           real-time run with every window open is then made against it
#
# It reports and never fails on a missed target: a miss is printed as MISS. It exits
# non-zero only when something could not be measured at all.
set -euo pipefail

here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
root=$(dirname "$here")
out="$root/build-bench"
runs=${RYX_BENCH_RUNS:-7}
seconds=${RYX_BENCH_SECONDS:-60}

if [ -z "${RYX_BENCH_UNDER_X:-}" ]; then
    jobs=$(nproc 2>/dev/null || echo 2)
    echo "== building RYX (RelWithDebInfo, no tests) and the benchmarks into build-bench/"
    cmake -S "$root" -B "$out/ryx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYX_BUILD_TESTS=OFF >/dev/null
    cmake --build "$out/ryx" -j"$jobs" >/dev/null
    cmake -S "$here" -B "$out/bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$out/bench" -j"$jobs" >/dev/null
    # One X server of our own for the whole run, on a free display, 24-bit colour.
    exec env RYX_BENCH_UNDER_X=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

bin="$out/bench"
ryx_bin="$out/ryx/bin"
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI 2>/dev/null || true

work=$(mktemp -d /tmp/ryx-bench.XXXXXX)
started=()
cleanup() {
    local p
    for p in "${started[@]}"; do
        kill "$p" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
# Qt wants a private runtime folder; both programs get the same one.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# A program folder of RYX's own: the executable, its documents and a settings file.
# $1 folder, $2 settings text (UTF-8 here, stored as CP932 with CR LF line ends).
program_folder() {
    mkdir -p "$1"
    cp "$ryx_bin/ryx" "$ryx_bin/ryx.txt" "$ryx_bin/ryx_History.txt" "$1/"
    printf '%s' "$2" | sed 's/$/\r/' | iconv -f UTF-8 -t CP932 >"$1/ryx.ini"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "nan" }'; }
pair_ratios() { paste "$1" "$2" | awk '$2 > 0 { printf "%.6f\n", $1 / $2 }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { if (r == "nan") print "n/a"; else if (r <= t) print "ok"; else print "MISS" }'; }

echo "== machine"
model=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
qt=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo '?')
echo "nproc $(nproc), ${model:-unknown CPU}, Debian $(cat /etc/debian_version), Qt $qt, X server: Xvfb $DISPLAY"

# --- Start-up and peak memory ---------------------------------------------------------
# A typical settings file: an object with a memo, a point of one's own, five recent
# files. Real-time mode is off, as after most sessions.
typical=$'[LST(0)]\nHour=06\nMin1=41\nMin2=23\nAuto=1\n[RA]\nHour=05\nMin1=35\nMin2=29\nSec=0\n[Dec]\nMark=0\nDeg=05\nMin=23\n[HA]\nRealTime=0\n[Point]\nLongitude=139.7447\nLatitude=35.6581\n[Data]\nPath=/tmp/\nDandD=1\nMemo=M42 オリオン大星雲\nRecent0=\nRecent1=\nRecent2=\nRecent3=\nRecent4=\n'
program_folder "$work/start" "$typical"

echo "== start-up: $runs runs each, alternating, after one warm-up each"
measure_start() { # $1 ryx|bare
    if [ "$1" = ryx ]; then
        "$bin/mapwatch" --timeout 30 'RYX v' -- "$work/start/ryx"
    else
        "$bin/mapwatch" --timeout 30 'Bare v' -- "$bin/bare_ryx"
    fi
}
measure_start ryx >/dev/null
measure_start bare >/dev/null
: >"$work/ryx.start"
: >"$work/bare.start"
for i in $(seq 1 "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then order="ryx bare"; else order="bare ryx"; fi
    for p in $order; do
        line=$(measure_start "$p")
        echo "$line" >>"$work/$p.start"
        printf '  run %d %-4s %s\n' "$i" "$p" "$line"
    done
done

# The command line computes once and prints, with no window and no display: it is
# timed from the shell's clock (microseconds, no extra process) over as many runs,
# against the window's start-up above.
echo "== ryx --print: $runs runs, no display"
: >"$work/print.ms"
print_ok=yes
for i in $(seq 0 "$runs"); do
    t0=$EPOCHREALTIME
    if ! env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/start/ryx" --print >"$work/print.out" 2>&1; then
        print_ok=no
        break
    fi
    t1=$EPOCHREALTIME
    # The first run warms the caches, as for the start-ups.
    [ "$i" -gt 0 ] && awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }' >>"$work/print.ms"
done
[ "$print_ok" = yes ] && sed 's/^/  /' "$work/print.out" | head -3

# Night mode: the same start-up and settings with [Option] NightMode=1, against the
# start-up folder's RYX without it, alternating which goes first.
program_folder "$work/night" "$typical"$'[Option]\nNightMode=1\n'
echo "== night mode: $runs start-ups each with [Option] NightMode=1 and without, alternating"
measure_night() { "$bin/mapwatch" --timeout 30 'RYX v' -- "$work/$1/ryx"; }
measure_night night >/dev/null
: >"$work/nighton.start"
: >"$work/nightoff.start"
for i in $(seq 1 "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then order="night start"; else order="start night"; fi
    for f in $order; do
        line=$(measure_night "$f")
        if [ "$f" = night ]; then p=nighton; else p=nightoff; fi
        echo "$line" >>"$work/$p.start"
        printf '  run %d %-8s %s\n' "$i" "$p" "$line"
    done
done

for k in map_ms paint_ms hwm_map_kb hwm_paint_kb; do
    for p in ryx bare nighton nightoff; do
        field "$k" <"$work/$p.start" >"$work/$p.$k"
    done
done

# --- Real-time mode -----------------------------------------------------------------
echo "== real-time mode: ${seconds} s of ticks, both programs at once, RYX with its altitude/azimuth window"
# Starts RYX from a folder of its own with the settings given, in the background;
# its process id goes to $last_pid.
start_ryx() { # $1 folder name, $2 settings text
    program_folder "$work/$1" "$2"
    "$work/$1/ryx" >"$work/$1.log" 2>&1 &
    last_pid=$!
    started+=("$last_pid")
}
start_ryx rt $'[HA]\nRealTime=1\n'
ryx_pid=$last_pid
# The same with LST(0) from the date, whose every tick asks ERFA for the sidereal time.
start_ryx rtdate $'[HA]\nRealTime=1\n[Option]\nLst0FromDate=1\n'
date_pid=$last_pid
# Every option of the places of the date at once: J2000 coordinates taken to the
# place of the date and the observed altitude, with LST(0) from the date.
start_ryx rtall $'[RA]\nHour=05\nMin1=35\nMin2=17\nSec=1\n[Dec]\nMark=0\nDeg=05\nMin=23\n[HA]\nRealTime=1\n[Option]\nLst0FromDate=1\nJ2000=1\nRefraction=1\n'
all_pid=$last_pid
# The Moon linked: its place of the date at every tick, the rows refilled.
start_ryx rtmoon $'[HA]\nRealTime=1\n[Object]\nName=月\n'
moon_pid=$last_pid
# A planet linked: its place of the date from VSOP87 at every tick, through the cache.
start_ryx rtplanet $'[HA]\nRealTime=1\n[Object]\nName=木星\n'
planet_pid=$last_pid
"$bin/bare_ryx" >"$work/bare.log" 2>&1 &
bare_pid=$!
started+=("$bare_pid")

# Two RYX windows of the same title: the first mapped is the one started first.
sleep 1
wids=$(timeout 30 xdotool search --sync --onlyvisible --name '^RYX v' || true)
wid=$(xdotool search --onlyvisible --pid "$ryx_pid" --name '^RYX v' 2>/dev/null | head -1 || true)
date_wid=$(xdotool search --onlyvisible --pid "$date_pid" --name '^RYX v' 2>/dev/null | head -1 || true)
[ -n "$wid" ] || wid=$(echo "$wids" | head -1)
bare_wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Bare v' | head -1 || true)
# Both windows open in the screen's centre; the yardstick moves aside so that
# neither covers the other.
[ -n "$bare_wid" ] && xdotool windowmove --sync "$bare_wid" 40 40 || true
altaz_open=no
altaz_title='^高度・方位角 \(RYX\)$'
if [ -n "$wid" ]; then
    # There is no window manager: the window gets the keyboard focus from us, and
    # Ctrl+E goes to it as a user types it (through XTEST).
    xdotool windowfocus --sync "$wid" || true
    sleep 0.5
    xdotool key ctrl+e || true
    if timeout 5 xdotool search --sync --onlyvisible --name "$altaz_title" >/dev/null; then
        altaz_open="yes, by Ctrl+E"
    else
        # The entry field that has the focus at start-up may keep Ctrl+E for itself
        # (end of line); Tab moves the focus to the sign buttons, out of the fields.
        echo "  Ctrl+E with the focus in the first entry field opened nothing: trying again from the sign button"
        xdotool key Tab Tab Tab Tab Tab Tab || true
        sleep 0.3
        xdotool key ctrl+e || true
        if timeout 5 xdotool search --sync --onlyvisible --name "$altaz_title" >/dev/null; then
            altaz_open="yes, by Ctrl+E from the sign button (MISS: not from the entry field)"
        fi
    fi
    # The programs with options get their altitude/azimuth windows the same way, so
    # each differs from the first in its options alone.
    x=860
    for pid in "$date_pid" "$all_pid" "$moon_pid" "$planet_pid"; do
        other=$(xdotool search --onlyvisible --pid "$pid" --name '^RYX v' 2>/dev/null | head -1 || true)
        [ -n "$other" ] || continue
        xdotool windowmove --sync "$other" "$x" 40 || true
        x=$((x - 200))
        xdotool windowfocus --sync "$other" || true
        sleep 0.5
        xdotool key ctrl+e || true
        sleep 1
    done
    # Neither window keeps the focus, so neither shows a blinking text cursor.
    xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/ { print $4 }')" 2>/dev/null || true
fi
echo "  RYX main window: ${wid:-NOT FOUND}; altitude/azimuth window open: $altaz_open"
# Ten seconds first, so that every digit of the seconds has been drawn once and
# its glyphs are cached, in both programs.
sleep 10

# CPU time of a process: utime + stime from /proc/PID/stat, in clock ticks (10 ms
# steps, too coarse for a minute of a quiet program), and the run time the scheduler
# counts for each of its threads, in nanoseconds, summed.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
hz=$(getconf CLK_TCK)
tick_ms=$(awk -v hz="$hz" 'BEGIN { print 1000 / hz }')
# The span is cut into slices of about ten seconds; each slice gives one RYX/bare
# ratio, and their median is the figure, as for the start-up runs.
slices=$(( seconds >= 20 ? seconds / 10 : 1 ))
slice_s=$(awk -v s="$seconds" -v n="$slices" 'BEGIN { print s / n }')
t0=$(date +%s.%N)
r0=$(cpu_ticks "$ryx_pid"); rn0=$(cpu_ns "$ryx_pid"); dn0=$(cpu_ns "$date_pid")
an0=$(cpu_ns "$all_pid"); mn0=$(cpu_ns "$moon_pid"); pn0=$(cpu_ns "$planet_pid")
b0=$(cpu_ticks "$bare_pid"); bn0=$(cpu_ns "$bare_pid")
: >"$work/rt.slices"
: >"$work/date.slices"
: >"$work/all.slices"
: >"$work/moon.slices"
: >"$work/planet.slices"
rp=$rn0; bp=$bn0; dp=$dn0; ap=$an0; mp=$mn0; pp=$pn0
for i in $(seq 1 "$slices"); do
    sleep "$slice_s"
    rc=$(cpu_ns "$ryx_pid"); bc=$(cpu_ns "$bare_pid"); dc=$(cpu_ns "$date_pid")
    ac=$(cpu_ns "$all_pid"); mc=$(cpu_ns "$moon_pid"); pc=$(cpu_ns "$planet_pid")
    echo "$((rc - rp)) $((bc - bp))" >>"$work/rt.slices"
    echo "$((dc - dp)) $((rc - rp))" >>"$work/date.slices"
    echo "$((ac - ap)) $((rc - rp))" >>"$work/all.slices"
    echo "$((mc - mp)) $((rc - rp))" >>"$work/moon.slices"
    echo "$((pc - pp)) $((rc - rp))" >>"$work/planet.slices"
    ap=$ac; mp=$mc; pp=$pc
    printf '  slice %d: RYX %.2f ms, bare %.2f ms of CPU in %s s\n' "$i" "$(awk -v v=$((rc - rp)) 'BEGIN { print v / 1e6 }')" \
        "$(awk -v v=$((bc - bp)) 'BEGIN { print v / 1e6 }')" "$slice_s"
    rp=$rc; bp=$bc; dp=$dc
done
t1=$(date +%s.%N)
r1=$(cpu_ticks "$ryx_pid"); rn1=$rp; dn1=$dp
b1=$(cpu_ticks "$bare_pid"); bn1=$bp
rthreads=$(ls /proc/"$ryx_pid"/task | wc -l)
bthreads=$(ls /proc/"$bare_pid"/task | wc -l)
# A screenshot of the screen as it was, for a look by eye at what was measured.
command -v import >/dev/null && import -window root "$out/realtime.png" 2>/dev/null || true
kill "$ryx_pid" "$bare_pid" "$date_pid" "$all_pid" "$moon_pid" "$planet_pid" 2>/dev/null || true
wait "$ryx_pid" "$bare_pid" "$date_pid" "$all_pid" "$moon_pid" "$planet_pid" 2>/dev/null || true
started=()
per_minute() { awk -v a="$1" -v b="$2" -v unit="$3" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", (b - a) * unit * 60 / (t1 - t0) }'; }
ryx_rt=$(per_minute "$rn0" "$rn1" 1e-6)
bare_rt=$(per_minute "$bn0" "$bn1" 1e-6)
ryx_rt_ticks=$(per_minute "$r0" "$r1" "$tick_ms")
bare_rt_ticks=$(per_minute "$b0" "$b1" "$tick_ms")
rt_ratio=$(awk '$2 > 0 { printf "%.6f\n", $1 / $2 }' "$work/rt.slices" | median)
date_rt=$(per_minute "$dn0" "$dn1" 1e-6)
date_ratio=$(awk '$2 > 0 { printf "%.6f\n", $1 / $2 }' "$work/date.slices" | median)
all_rt=$(per_minute "$an0" "$ap" 1e-6)
all_ratio=$(awk '$2 > 0 { printf "%.6f\n", $1 / $2 }' "$work/all.slices" | median)
moon_rt=$(per_minute "$mn0" "$mp" 1e-6)
moon_ratio=$(awk '$2 > 0 { printf "%.6f\n", $1 / $2 }' "$work/moon.slices" | median)
planet_rt=$(per_minute "$pn0" "$pp" 1e-6)
planet_ratio=$(awk '$2 > 0 { printf "%.6f\n", $1 / $2 }' "$work/planet.slices" | median)

# --- Every window open --------------------------------------------------------------
# RYX calculating in real time with LST(0) from the date, its altitude/azimuth, polar
# and chart windows open (Ctrl+E, Ctrl+K, Ctrl+T), every window following the one
# clock; against the same program of an earlier build when RYX_BENCH_BEFORE names one,
# else against RYX above without options. One after the other, each alone on the
# screen in the same place: a window another program's covers paints nothing, so two
# at once would measure which lies on top.
echo "== real-time with every window open: ${seconds} s each"
windows_ini=$'[RA]\nHour=05\nMin1=35\nMin2=17\nSec=1\n[Dec]\nMark=0\nDeg=05\nMin=23\n[HA]\nRealTime=1\n[Point]\nLongitude=139.77\nLatitude=35.68\n[Option]\nLst0FromDate=1\n'
open_every_window() { # $1 pid, $2 x of the main window
    local w
    w=$(timeout 30 xdotool search --sync --onlyvisible --pid "$1" --name '^RYX v' | head -1 || true)
    [ -n "$w" ] || return 0
    xdotool windowmove --sync "$w" "$2" 40 || true
    for key in ctrl+e ctrl+k ctrl+t; do
        xdotool windowfocus --sync "$w" || true
        sleep 0.5
        xdotool key "$key" || true
        sleep 1
    done
}
# $1 pid, $2 name: opens its windows, lets it settle, and measures it through the span;
# sets mapped_count and span_rt (CPU ms a minute).
measure_windows() {
    open_every_window "$1" 40
    xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/ { print $4 }')" 2>/dev/null || true
    mapped_count=$(xdotool search --onlyvisible --pid "$1" --name '.' 2>/dev/null | wc -l)
    sleep 10
    local c0 c1 t0_ t1_
    c0=$(cpu_ns "$1"); t0_=$(date +%s.%N)
    sleep "$seconds"
    c1=$(cpu_ns "$1"); t1_=$(date +%s.%N)
    command -v import >/dev/null && import -window root "$out/windows-$2.png" 2>/dev/null || true
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    span_rt=$(awk -v a="$c0" -v b="$c1" -v t0="$t0_" -v t1="$t1_" 'BEGIN { printf "%.1f", (b - a) * 1e-6 * 60 / (t1 - t0) }')
}
start_ryx windows "$windows_ini"
sleep 1
measure_windows "$last_pid" now
windows_rt=$span_rt
windows_count=$mapped_count
if [ -n "${RYX_BENCH_BEFORE:-}" ] && [ -x "$RYX_BENCH_BEFORE/ryx" ]; then
    mkdir -p "$work/before"
    cp "$RYX_BENCH_BEFORE/ryx" "$RYX_BENCH_BEFORE/ryx.txt" "$RYX_BENCH_BEFORE/ryx_History.txt" "$work/before/"
    printf '%s' "$windows_ini" | sed 's/$/\r/' | iconv -f UTF-8 -t CP932 >"$work/before/ryx.ini"
    "$work/before/ryx" >"$work/before.log" 2>&1 &
    last_pid=$!
else
    start_ryx windowsplain $'[HA]\nRealTime=1\n'
fi
sleep 1
measure_windows "$last_pid" before
before_rt=$span_rt
before_count=$mapped_count
started=()
windows_ratio=$(ratio "$windows_rt" "$before_rt")

# --- Peak memory with tonight's altitude open ------------------------------------------
# RYX from the start-up folder, its chart opened with Ctrl+T and drawn: its peak memory
# then against the bare program's at its first paint.
echo "== peak memory with tonight's altitude open"
"$work/start/ryx" >"$work/chart.log" 2>&1 &
chart_pid=$!
started+=("$chart_pid")
chart_hwm=
if wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$chart_pid" --name '^RYX v' | head -1) && [ -n "$wid" ]; then
    xdotool windowfocus --sync "$wid" || true
    sleep 0.5
    xdotool key ctrl+t || true
    if timeout 10 xdotool search --sync --onlyvisible --name '^今夜の高度$' >/dev/null; then
        sleep 2
        chart_hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$chart_pid/status")
    fi
fi
kill "$chart_pid" 2>/dev/null || true
wait "$chart_pid" 2>/dev/null || true
started=()

# --- Storage ------------------------------------------------------------------------
echo "== storage micro-benchmarks"
mkdir -p "$work/disk"
shm_dir=$(mktemp -d /dev/shm/ryx-bench.XXXXXX 2>/dev/null || true)
"$bin/storage_bench" "$work/disk" ${shm_dir:+"$shm_dir"} >"$work/storage.txt"
[ -n "$shm_dir" ] && rm -rf "$shm_dir"

# --- Catalogue ----------------------------------------------------------------------
echo "== built-in catalogue: first use, parsing, one search per keystroke"
"$bin/catalog_bench" >"$work/catalog.txt"

# --- Places of the date -------------------------------------------------------------
echo "== places of the date (sky_bench)"
"$bin/sky_bench" >"$work/sky.txt"

# --- Tonight's altitude ------------------------------------------------------------
echo "== tonight's altitude (night_bench)"
"$bin/night_bench" >"$work/night.txt"

# --- Fuzzing speed ------------------------------------------------------------------
# The INI target alone, from its seeds, as ./ryx.sh test runs it: inputs a second.
echo "== fuzzing speed: the INI target, 10 s from its seeds"
fuzz_rate=$("$root/fuzz/run.sh" speed 10 2>/dev/null | sed -n 's/^exec\/s //p' || true)

# --- The telescope from the command line -------------------------------------------
# --status and --abort against Debian's telescope simulator, in a network namespace of
# their own as the tests run it (indiserver binds every address): start to exit.
echo "== ryx --scope --status and --abort against the INDI simulator: $runs runs each"
scope_line=$("$root/tests/netns.sh" "$here/scope_bench.sh" "$work/start" "$runs" 2>/dev/null || echo "error=no_network_namespace")
scope_status=$(echo "$scope_line" | field status_ms)
scope_abort=$(echo "$scope_line" | field abort_ms)
scope_error=$(echo "$scope_line" | field error)

# --- Table --------------------------------------------------------------------------
row() { # name ryx-file bare-file scale target
    local r b q
    r=$(median <"$2")
    b=$(median <"$3")
    q=$(pair_ratios "$2" "$3" | median)
    printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "$1" "$(awk -v v="$r" -v s="$4" 'BEGIN { print v / s }')" \
        "$(awk -v v="$b" -v s="$4" 'BEGIN { print v / s }')" "$(awk -v q="$q" 'BEGIN { printf "%.3f", q }')" \
        "${5:--}" "$([ -n "${5:-}" ] && verdict "$q" "${5#<=}" || echo '(info)')"
}
echo
echo "== results (medians of $runs runs; ratio = median of the pairwise RYX/bare ratios)"
printf '%-30s %10s %10s %8s %8s   %s\n' "" "RYX" "bare" "ratio" "target" "verdict"
row "start-up to mapped window, ms" "$work/ryx.map_ms" "$work/bare.map_ms" 1 "<=1.2"
row "start-up to first paint, ms" "$work/ryx.paint_ms" "$work/bare.paint_ms" 1 ""
row "peak memory at map, MiB" "$work/ryx.hwm_map_kb" "$work/bare.hwm_map_kb" 1024 "<=1.15"
row "peak memory at paint, MiB" "$work/ryx.hwm_paint_kb" "$work/bare.hwm_paint_kb" 1024 ""
row "night mode: start-up, ms" "$work/nighton.map_ms" "$work/nightoff.map_ms" 1 "<=1.05"
row "night mode: first paint, ms" "$work/nighton.paint_ms" "$work/nightoff.paint_ms" 1 ""
row "night mode: memory at map, MiB" "$work/nighton.hwm_map_kb" "$work/nightoff.hwm_map_kb" 1024 "<=1.05"
row "night mode: memory, paint, MiB" "$work/nighton.hwm_paint_kb" "$work/nightoff.hwm_paint_kb" 1024 ""
echo "  (night mode: RYX with [Option] NightMode=1 against RYX with the same settings without it;"
echo "   the second column here is RYX without night mode)"
q=$(awk -v q="$rt_ratio" 'BEGIN { printf "%.3f", q }')
printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "real-time CPU, ms per minute" "$ryx_rt" "$bare_rt" "$q" "<=1.5" "$(verdict "$q" 1.5)"
echo "  (real-time: ${seconds} s, both at once, CPU from the threads' scheduler run time; the ratio is the"
echo "   median of $slices slices, the whole span's ratio is $(ratio "$ryx_rt" "$bare_rt"); utime+stime"
echo "   of /proc/PID/stat, in ${tick_ms} ms steps: RYX $ryx_rt_ticks, bare $bare_rt_ticks ms per minute;"
echo "   threads: RYX $rthreads, bare $bthreads; altitude/azimuth window open: $altaz_open)"
q=$(awk -v q="$date_ratio" 'BEGIN { printf "%.3f", q }')
printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "real-time, LST(0) from date" "$date_rt" "$ryx_rt" "$q" "<=1.5" "$(verdict "$q" 1.5)"
echo "  (the same slices: RYX with [Option] Lst0FromDate=1 against RYX without it, both with"
echo "   their altitude/azimuth windows; the second column here is RYX without the option)"
q=$(awk -v q="$all_ratio" 'BEGIN { printf "%.3f", q }')
printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "real-time, date+J2000+refr." "$all_rt" "$ryx_rt" "$q" "<=1.5" "$(verdict "$q" 1.5)"
q=$(awk -v q="$moon_ratio" 'BEGIN { printf "%.3f", q }')
printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "real-time, the Moon linked" "$moon_rt" "$ryx_rt" "$q" "<=2.0" "$(verdict "$q" 2.0)"
q=$(awk -v q="$planet_ratio" 'BEGIN { printf "%.3f", q }')
printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "real-time, a planet linked" "$planet_rt" "$ryx_rt" "$q" "<=1.5" "$(verdict "$q" 1.5)"
echo "  (the same slices against RYX without options: LST(0) from the date, J2000 and refraction"
echo "   all on; the Moon linked, its place and the rows each second; and Jupiter linked)"
q=$(awk -v q="$windows_ratio" 'BEGIN { printf "%.3f", q }')
if [ -n "${RYX_BENCH_BEFORE:-}" ]; then
    printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "real-time, every window open" "$windows_rt" "$before_rt" "$q" "<=1.0" "$(verdict "$q" 1.0)"
    echo "  (RYX with LST(0) from the date and its altitude/azimuth, polar and chart windows open"
    echo "   ($windows_count windows mapped), then the earlier build in $RYX_BENCH_BEFORE likewise ($before_count mapped),"
    echo "   each alone for ${seconds} s)"
else
    printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "real-time, every window open" "$windows_rt" "$before_rt" "$q" "" "(info)"
    echo "  (RYX with LST(0) from the date and its altitude/azimuth, polar and chart windows open"
    echo "   ($windows_count windows mapped), then RYX without options and its windows ($before_count mapped),"
    echo "   each alone for ${seconds} s)"
fi
if [ "$print_ok" = yes ]; then
    pm=$(median <"$work/print.ms")
    sm=$(median <"$work/ryx.map_ms")
    q=$(ratio "$pm" "$sm")
    printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "ryx --print vs window, ms" "$pm" "$sm" "$q" "<=0.5" "$(verdict "$q" 0.5)"
    echo "  (wall time of ryx --print from start to exit, median of $runs runs, against RYX's own start-up"
    echo "   to its mapped window above; the second column here is RYX's start-up)"
else
    echo "ryx --print: did not run ($(head -1 "$work/print.out"))"
fi
if [ -n "$chart_hwm" ]; then
    bare_paint=$(median <"$work/bare.hwm_paint_kb")
    q=$(ratio "$chart_hwm" "$bare_paint")
    printf '%-30s %10.1f %10.1f %8s %8s   %s\n' "peak memory, chart open, MiB" "$(awk -v v="$chart_hwm" 'BEGIN { print v / 1024 }')" \
        "$(awk -v v="$bare_paint" 'BEGIN { print v / 1024 }')" "$q" "<=1.3" "$(verdict "$q" 1.3)"
    echo "  (RYX with 今夜の高度 opened by Ctrl+T and drawn, against the bare program at its first paint)"
else
    echo "peak memory with the chart open: could not be measured (the window did not open)"
fi
if [ -z "$scope_error" ]; then
    for r in "--status:$scope_status" "--abort:$scope_abort"; do
        ms=${r#*:}
        printf '%-30s %10.1f %10s %8s %8s   %s\n' "ryx --scope ${r%%:*}, ms" "$ms" "" "" "<300" \
            "$(awk -v v="$ms" 'BEGIN { print (v < 300 ? "ok" : "MISS") }')"
    done
    echo "  (wall time from start to exit against indi_simulator_telescope on loopback, median of $runs runs"
    echo "   after one warm-up; --abort until the mount has answered the abort)"
else
    echo "ryx --scope: could not be measured (${scope_error//_/ })"
fi
if [ -n "$fuzz_rate" ]; then
    printf '%-30s %10s %10s %8s %8s   %s\n' "fuzzing, INI target, exec/s" "$fuzz_rate" "" "" ">=5000" \
        "$([ "$fuzz_rate" -ge 5000 ] && echo ok || echo MISS)"
    echo "  (fuzz/run.sh speed 10: libFuzzer with ASan and UBSan on the INI reading target, from its seeds)"
else
    echo "fuzzing speed: could not be measured (fuzz/run.sh speed failed)"
fi
case "$altaz_open" in
    "yes, by Ctrl+E") ctrl_e=ok ;;
    no) ctrl_e="MISS (the window did not open at all)" ;;
    *) ctrl_e="MISS (the entry field keeps the key; it works from the sign button)" ;;
esac
echo "Ctrl+E opens the altitude/azimuth window with the focus in an entry field: $ctrl_e"
echo
sed -n '/^operation/,$p' "$work/storage.txt"
grep -E '^(sparse|non-object file at the cap)' "$work/storage.txt"
echo
cat "$work/catalog.txt"
cat "$work/sky.txt"
echo
cat "$work/night.txt"
echo
echo "A MISS is a target missed; see bench/README.md for what the figures mean."
