#!/usr/bin/env bash
# Renders docs/blender-addon.png: Blender with the add-on's sidebar tab and
# grown grass, in a window under Xvfb. Needs a build (scripts/build.sh).
#   scripts/blender-addon-screenshot.sh [OUTPUT.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:-$root/docs/blender-addon.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/install-blender-addon.sh" --target "$work/scripts/addons" >/dev/null
BLENDER_USER_SCRIPTS=$work/scripts XDG_DATA_HOME=$work/data \
  xvfb-run -a -s "-screen 0 1600x1000x24" \
  blender --factory-startup -noaudio --enable-event-simulate --window-geometry 0 0 1600 1000 \
  --python "$root/blender/screenshot_scene.py" -- "$output" >"$work/log" 2>&1 || true
if [ ! -s "$output" ]; then
  cat "$work/log" >&2
  echo "blender-addon-screenshot.sh: no picture made" >&2
  exit 1
fi
echo "wrote $output"
