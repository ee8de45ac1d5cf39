#!/usr/bin/env bash
# Installs the add-on into a scratch scripts folder and runs the headless
# Blender test against the command line, or with "ui" the test of the
# interface in a Blender window under Xvfb. Exit 77 (skipped) without blender
# (or, for "ui", without xvfb-run).
#   run_blender_addon_test.sh BUILD_DIR SWARDSMITH_EXE [ui]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1
exe=$2
mode=${3:-headless}
if ! command -v blender >/dev/null; then
  echo "SKIPPED: blender is not installed (Debian package \"blender\"; scripts/setup.sh installs it)"
  exit 77
fi
if [ "$mode" = ui ] && ! command -v xvfb-run >/dev/null; then
  echo "SKIPPED: xvfb-run is not installed (Debian package \"xvfb\"; scripts/setup.sh installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/install-blender-addon.sh" --build "$build" --target "$work/scripts/addons" >/dev/null
log=$work/blender.log
status=0
if [ "$mode" = ui ]; then
  BLENDER_USER_SCRIPTS=$work/scripts XDG_DATA_HOME=$work/data \
    xvfb-run -a -s "-screen 0 1280x800x24" \
    blender --factory-startup -noaudio --enable-event-simulate --window-geometry 0 0 1280 800 \
    --python "$here/blender_ui_test.py" >"$log" 2>&1 || status=$?
else
  BLENDER_USER_SCRIPTS=$work/scripts XDG_DATA_HOME=$work/data \
    blender -b --factory-startup --python "$here/blender_addon_test.py" -- "$exe" "$work" >"$log" 2>&1 || status=$?
fi
grep -E "^(PASS|FAIL|Traceback|  File|[A-Za-z]*Error)|equal \(" "$log" || true
if [ "$status" -ne 0 ] || ! grep -q "^PASS" "$log"; then
  echo "blender exited with $status; its output:"
  cat "$log"
  exit 1
fi
