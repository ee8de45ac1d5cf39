#!/usr/bin/env bash
# `cmake --install` into a prefix of its own, then the installed program run
# from there: it finds its module and the factory presets from its own
# directory, and the manual page is in place.
# Arguments: the build directory, the install's bin and man directories.
set -euo pipefail
build=$1 bindir=$2 mandir=$3
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
fail() { echo "install_tree_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/$bindir/swardsmith
[ -x "$program" ] || fail "no program at $program"
[ -f "$prefix/$mandir/man1/swardsmith.1" ] || fail "no manual page under $prefix/$mandir"
[ -f "$prefix/share/doc/swardsmith2/README.md" ] || fail "no README under $prefix/share/doc"

cd "$work"
export XDG_DATA_HOME=$work/data  # an empty user shelf
"$program" --version | grep -q "swardsmith 2" || fail "--version"
"$program" grow -o lawn.lwo --grass-count 20 --preset tufts -q || fail "grow with a factory preset"
"$program" info -q lawn.lwo || fail "info -q of what grow wrote"
listed=$("$program" preset list 2>&1)
for name in short-lawn tall-grass tufts wild-meadow; do
  grep -q "$name" <<<"$listed" || fail "preset list does not name the factory preset $name: $listed"
done
if "$program" preset delete tufts 2>/dev/null; then fail "a factory preset was deleted"; fi
[ -f "$prefix/share/swardsmith/presets/tufts.preset" ] || fail "the factory preset is gone"
MANWIDTH=80 man -l "$prefix/$mandir/man1/swardsmith.1" 2>&1 | grep -q "grow grass blades" ||
  fail "man cannot show the installed page"
echo "installed into $prefix and ran from there"
