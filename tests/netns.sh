#!/bin/sh
# Runs a test in a network namespace of its own, where only loopback exists: a server
# the test starts there (Debian's indiserver binds every address and an abstract
# socket) is reachable from the test alone, and meets nothing else on the machine.
# root gets the namespace directly; any other user through a user namespace of its
# own, where it is root over that namespace only. Loopback starts down there.
set -e
if [ "$(id -u)" -eq 0 ]; then
  flags=-n
else
  flags=-rn
fi
ip=$(command -v ip || echo /usr/sbin/ip)
exec unshare $flags sh -c '"$0" link set lo up && shift && exec "$@"' "$ip" sh "$@"
