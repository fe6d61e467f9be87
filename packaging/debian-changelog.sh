#!/bin/sh
# Turns the change history (docs/ryx_History.txt) into the changelog of the Debian
# package. The newest version becomes a Debian changelog entry, its points as the
# entry's items; the older versions were never Debian packages and carry no dates,
# so they follow unchanged after "Old Changelog:", where Debian's tools stop reading.
# Usage: debian-changelog.sh HISTORY VERSION "NAME <ADDRESS>" YYYY-MM-DD OUTPUT
set -eu
trap 'rm -f "$output.new"' EXIT

history=$1 version=$2 maintainer=$3 day=$4 output=$5
date=$(LC_ALL=C date -u -R -d "$day")

LC_ALL=C awk -v version="$version" -v maintainer="$maintainer" -v date="$date" '
  # Headings read "■ Version 2.8.5.0（...）"; bullets "  ・" with continuation
  # lines indented by four, the same layout as a Debian entry with "  * ".
  /^■ Version / {
    v = $0
    sub(/^■ Version /, "", v)
    sub(/[^0-9.].*$/, "", v)
    versions++
    if (versions == 1) {
      if (v != version) {
        printf "debian-changelog.sh: the change history starts with version %s, the build is %s\n", v, version > "/dev/stderr"
        failed = 1
        exit 1
      }
      printf "ryx (%s) unstable; urgency=medium\n\n", v
      next
    }
    if (versions == 2)
      printf "\n -- %s  %s\n\nOld Changelog:\n\n", maintainer, date
  }
  versions == 0 { next }
  versions == 1 {
    if ($0 ~ /^[ \t]*$/) next
    sub(/^  ・/, "  * ")
    print
    next
  }
  { print }
  END {
    if (failed) exit 1
    if (versions == 0) {
      print "debian-changelog.sh: no version heading in the change history" > "/dev/stderr"
      exit 1
    }
    if (versions == 1)
      printf "\n -- %s  %s\n", maintainer, date
  }
' "$history" > "$output.new"
mv "$output.new" "$output"
