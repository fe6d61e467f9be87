#!/usr/bin/env bash
# Shows that ./ryx.sh sets itself up on a minimal Debian 12: builds a minbase
# tree with debootstrap from the Debian mirror this machine's apt uses, copies
# the committed sources (git archive HEAD) into it, and runs inside it, with
# chroot, the README's test command (./ryx.sh test) and ./ryx.sh run, which has
# to build and then say that there is no display. Everything mounted into the
# tree is unmounted again on the way out, however the script ends.
# Needs root and debootstrap. Takes a long while (a full set-up and test run).
# Usage: packaging/check-minbase.sh [work-folder]   (default /var/tmp/ryx-minbase)
# The log is <work-folder>/check.log; the tree stays for a look afterwards.
set -euo pipefail

repo=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
work=$(readlink -m "${1:-/var/tmp/ryx-minbase}")
root=$work/root
suite=bookworm

say() { echo "check-minbase: $*"; }
die() { echo "check-minbase: $*" >&2; exit 2; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, mount, chroot)"
command -v debootstrap >/dev/null || die "needs debootstrap (apt-get install debootstrap)"
[ "$work" != / ] || die "work folder must not be /"

# Anything still mounted under the work folder (from a run that was killed) would
# be removed through, so refuse rather than guess.
mounted_under() { findmnt -rn -o TARGET | grep -E "^$(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')(/|$)" || true; }
[ -z "$(mounted_under "$work")" ] || die "something is still mounted under $work: $(mounted_under "$work" | tr '\n' ' ')"

# The mirror apt on this machine is set up with for Debian 12: the first URI
# that serves the suite itself (not -security or -updates), in either the
# one-line or the deb822 form of the sources.
mirror_from_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" '$1 == "deb" {
        i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) { print $i; exit } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" } {
        types = uris = suites = enabled = ""
        for (n = 1; n <= NF; n++) {
          if ($n ~ /^Types:/) types = " " substr($n, 7) " "
          if ($n ~ /^URIs:/) uris = substr($n, 6)
          if ($n ~ /^Suites:/) suites = " " substr($n, 8) " "
          if ($n ~ /^Enabled:/) enabled = $n
        }
        gsub(/[ \t]+/, " ", types); gsub(/[ \t]+/, " ", suites)
        if (types ~ / deb / && suites ~ (" " suite " ") && enabled !~ /no/) {
          split(uris, u, " "); print u[1]; exit
        } }' "$f"
  done
}
mirror=$(mirror_from_sources | head -n 1)
[ -n "$mirror" ] || die "no Debian mirror for $suite in /etc/apt/sources.list or sources.list.d"

mounts=()
cleanup() {
  local status=$? m pid i
  # Processes left inside the tree (a daemon an install started) hold its mounts.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill "$pid" 2>/dev/null || true
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    m=${mounts[i]}
    mountpoint -q "$m" && { umount "$m" || { sleep 2; umount "$m"; } || say "could not unmount $m"; }
  done
  if [ -n "$(mounted_under "$work")" ]; then
    say "still mounted: $(mounted_under "$work" | tr '\n' ' ')"
    [ "$status" -ne 0 ] || status=2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

rm -rf "$work"
mkdir -p "$work"
exec > >(tee "$work/check.log") 2>&1

say "minbase $suite from $mirror into $root"
debootstrap --variant=minbase "$suite" "$root" "$mirror"
cp /etc/resolv.conf "$root/etc/resolv.conf"

say "sources of $(git -C "$repo" rev-parse --short HEAD) into /root/ryx"
mkdir -p "$root/root/ryx"
git -C "$repo" archive --format=tar HEAD | tar -x -C "$root/root/ryx"

mount -t proc proc "$root/proc"; mounts+=("$root/proc")
mount --bind /dev "$root/dev"; mounts+=("$root/dev")
mount --bind /sys "$root/sys"; mounts+=("$root/sys")

# A login's plain environment: no display, nothing of this machine's.
inside() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/ryx && $1"
}

say "./ryx.sh test"
test_status=0
inside './ryx.sh test' || test_status=$?
say "./ryx.sh test exited with $test_status"

say "./ryx.sh run"
run_status=0
inside './ryx.sh run' > "$work/run.log" 2>&1 || run_status=$?
cat "$work/run.log"
say "./ryx.sh run exited with $run_status"

failed=0
[ "$test_status" -eq 0 ] || { say "FAIL: ./ryx.sh test"; failed=1; }
if [ "$run_status" -ne 0 ] && grep -q 'no display' "$work/run.log" && [ -x "$root/root/ryx/build/bin/ryx" ]; then
  say "ok: ./ryx.sh run built the program and said there is no display"
else
  say "FAIL: ./ryx.sh run should build and then stop, saying there is no display"; failed=1
fi
[ "$failed" -eq 0 ] && say "minimal Debian 12: all well"
exit "$failed"
