#!/usr/bin/env bash
# Grows 100,000 blades (COUNT) on a flat 20 m ground and writes OBJ, once with
# `swardsmith grow` and once with Blender's Geometry Nodes (Poisson points, one
# blade instanced per point, realised, exported with UVs; the blade is the one
# swardsmith grows, and the Poisson spacing is set for the same count, so both
# files hold the same geometry). Each side's wall time is its whole process,
# from start to written file, best of RUNS (default 3); Blender's own time for
# evaluation and export alone is shown beside it. The speed-up of the whole
# processes is checked against the goal of at least 8x.
# Needs Blender (installed by scripts/setup.sh on Debian). Exit 0 on PASS.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
runs=${RUNS:-3}
count=${COUNT:-100000}
goal=8

command -v blender >/dev/null || { echo "blender_comparison: blender is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
source "$root/bench/release_build.sh"
build_release "$build" swardsmith swardsmith2
swardsmith=$build/bin/swardsmith

scratch=$(mktemp -d "${TMPDIR:-/tmp}/swardsmith-blender-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A 20 m square ground of 32 x 32 quads, Y up.
awk 'BEGIN {
  n = 32; size = 20
  for (j = 0; j <= n; j++) for (i = 0; i <= n; i++)
    printf "v %.6f 0 %.6f\n", -size / 2 + size * i / n, -size / 2 + size * j / n
  for (j = 0; j < n; j++) for (i = 0; i < n; i++) {
    a = j * (n + 1) + i + 1
    printf "f %d %d %d %d\n", a, a + n + 1, a + n + 2, a + 1
  }
}' >"$scratch/ground.obj"
"$swardsmith" grow -q "$scratch/ground.obj" --grass-count 1 --grass-only -o "$scratch/blade.obj"

points_per_blade=$(grep -c '^v ' "$scratch/blade.obj")

seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'; }

# Prints "wall_seconds" for one swardsmith run.
run_ours() {
  local start
  start=$(date +%s.%N)
  "$swardsmith" grow -q "$scratch/ground.obj" --grass-count "$count" -o "$scratch/swardsmith.obj"
  seconds_since "$start"
  echo
}

# Prints "wall_seconds inner_seconds points" for one Blender run.
run_blender() {
  local start inner
  start=$(date +%s.%N)
  inner=$(blender -b --factory-startup --python "$root/bench/blender_geometry_nodes.py" -- \
    "$scratch/ground.obj" "$scratch/blade.obj" "$count" "$scratch/blender.obj" 2>/dev/null |
    sed -n 's/^blender_seconds \([0-9.]*\) points \([0-9]*\)$/\1 \2/p')
  [[ -n $inner ]] || { echo "blender_comparison: the Blender run printed no timing" >&2; exit 1; }
  echo "$(seconds_since "$start") $inner"
}

for ((k = 0; k < runs; k++)); do run_ours; done | sort -n | head -1 >"$scratch/ours.txt"
for ((k = 0; k < runs; k++)); do run_blender; done | sort -n | head -1 >"$scratch/blender.txt"

read -r ours <"$scratch/ours.txt"
read -r theirs inner blender_points <"$scratch/blender.txt"
awk -v ours="$ours" -v theirs="$theirs" -v inner="$inner" -v count="$count" \
    -v points="$blender_points" -v per_blade="$points_per_blade" -v goal=$goal '
  BEGIN {
    speedup = theirs / ours
    printf "%d blades to OBJ on a flat 20 m ground, best of the runs, whole processes:\n", count
    printf "  swardsmith grow          %7.3f s\n", ours
    printf "  Blender Geometry Nodes   %7.3f s (%.3f s of it evaluation and export; %d blades)\n",
      theirs, inner, points / per_blade
    printf "Speed-up: %.1fx (goal at least %dx): %s\n", speedup, goal, (speedup >= goal ? "PASS" : "FAIL")
    exit !(speedup >= goal)
  }'
