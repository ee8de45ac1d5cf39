#!/usr/bin/env bash
# Installs the add-on into a scratch scripts folder and runs the headless
# Blender test against the command line. Exit 77 (skipped) without blender.
#   run_blender_addon_test.sh BUILD_DIR SWARDSMITH_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1
exe=$2
if ! command -v blender >/dev/null; then
  echo "SKIPPED: blender is not installed (Debian package \"blender\"; scripts/setup.sh installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/install-blender-addon.sh" --build "$build" --target "$work/scripts/addons" >/dev/null
log=$work/blender.log
status=0
BLENDER_USER_SCRIPTS=$work/scripts XDG_DATA_HOME=$work/data \
  blender -b --factory-startup --python "$here/blender_addon_test.py" -- "$exe" "$work" >"$log" 2>&1 || status=$?
grep -E "^(PASS|FAIL|Traceback|  File|[A-Za-z]*Error)|equal \(" "$log" || true
if [ "$status" -ne 0 ] || ! grep -q "^PASS" "$log"; then
  echo "blender exited with $status; its output:"
  cat "$log"
  exit 1
fi
