#!/usr/bin/env bash
# Grass grown on a ground that Blender exported (FBX, default options), written
# as .glb, .obj and .lwo, then imported by Blender run headless and checked
# there (check_import.py). Exits 77, which CTest counts as skipped, where
# Blender is not installed.
#   blender_import_test.sh SWARDSMITH_EXECUTABLE
set -euo pipefail

swardsmith=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if ! command -v blender >/dev/null; then
  echo "blender is not installed: skipping the Blender import test (scripts/setup.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_blender() {
  blender -b --factory-startup --python-exit-code 1 --python "$@" >"$work/blender.log" 2>&1 || {
    cat "$work/blender.log"
    echo "blender failed running $1"
    exit 1
  }
}

run_blender "$here/make_ground.py" -- "$work/ground.fbx"

settings=(--grass-count 40 --random-seed 7 -q)
for output in lawn.glb lawn.obj lawn.lwo; do
  "$swardsmith" grow "$work/ground.fbx" -o "$work/$output" "${settings[@]}"
done

status=0
"$root/scripts/validate-gltf.sh" "$work/lawn.glb" >"$work/validator.log" 2>&1 || status=$?
if ((status == 1)); then
  cat "$work/validator.log"
  echo "the glTF validator rejects lawn.glb"
  exit 1
fi
((status == 2)) && echo "note: the glTF validator is not available here"

# "layer 1 [1]: 524 points, ..." for every layer.
points=$("$swardsmith" info "$work/lawn.lwo" | sed -n 's/.*\]: \([0-9]*\) points.*/\1/p' |
  awk '{ total += $1 } END { print total + 0 }')
if ((points == 0)); then
  echo "swardsmith info found no points in lawn.lwo"
  exit 1
fi

run_blender "$here/check_import.py" -- "$work/lawn.glb" "$work/lawn.obj" "$points"
grep -E "^(note|FAILED):" "$work/blender.log" || true
grep "^Blender imported" "$work/blender.log"
