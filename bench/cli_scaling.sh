#!/usr/bin/env bash
# Times `swardsmith grow` on the demo scene at 100,000 and 1,000,000 blades
# with LWO2 output and checks the command line's scaling targets:
#   - the time per blade at 1,000,000 is at most 1.3 times that at 100,000;
#   - peak resident memory at 1,000,000 is at most 200 bytes per output point.
# Builds a Release tree first ($BUILD_DIR, default build-release) when it is
# missing or out of date. Each size runs $RUNS times (default 3); the fastest
# wall time counts, as other load on the machine only ever adds time. The
# smaller size runs first: its runs follow each other with warm memory, which
# makes the comparison strict. The output files go to a temporary directory
# that is removed afterwards.
# Exit status: 0 when both targets pass, 1 when one fails.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
runs=${RUNS:-3}
small=100000
large=1000000
max_ratio=1.3
max_bytes_per_point=200

scratch=$(mktemp -d "${TMPDIR:-/tmp}/swardsmith-scaling-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

[[ -x /usr/bin/time ]] || "$root/scripts/setup.sh"
build_release() {
  if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$build" --target swardsmith swardsmith2
}
build_release >"$scratch/build.txt" 2>&1 || {
  cat "$scratch/build.txt" >&2
  echo "cli_scaling: the Release build in $build failed" >&2
  exit 1
}
swardsmith=$build/bin/swardsmith

# One run: prints "wall_seconds cpu_seconds peak_kilobytes output_points".
run_once() {
  local blades=$1
  /usr/bin/time -v -o "$scratch/time.txt" \
    "$swardsmith" grow --grass-count "$blades" -o "$scratch/field.lwo" 2>"$scratch/err.txt" || {
    cat "$scratch/err.txt" >&2
    echo "cli_scaling: swardsmith grow --grass-count $blades failed" >&2
    exit 1
  }
  rm -f "$scratch/field.lwo"
  local points
  points=$(sed -n 's/.*grew [0-9]* blades\{0,1\} (\([0-9]*\) points.*/\1/p' "$scratch/err.txt")
  awk -v points="$points" '
    /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + t[i] }
    /User time/ { cpu += $NF }
    /System time/ { cpu += $NF }
    /Maximum resident set size/ { rss = $NF }
    END { printf "%.2f %.2f %d %d\n", wall, cpu, rss, points }' "$scratch/time.txt"
}

# The fastest of the runs, with the largest peak memory: "wall cpu peak points".
measure() {
  local blades=$1 best="" line
  for ((k = 0; k < runs; k++)); do
    line=$(run_once "$blades")
    best=$(printf '%s\n%s\n' "$best" "$line" | awk 'NF {
      if (!seen || $1 < wall) { wall = $1; cpu = $2; points = $4 }
      if ($3 > peak) peak = $3; seen = 1 }
      END { printf "%.2f %.2f %d %d\n", wall, cpu, peak, points }')
  done
  echo "$best"
}

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "swardsmith grow on the demo scene, LWO2 output, best of $runs runs:"
small_result=$(measure $small)
large_result=$(measure $large)
read -r small_wall small_cpu small_peak small_points <<<"$small_result"
read -r large_wall large_cpu large_peak large_points <<<"$large_result"

awk -v sb=$small -v sw="$small_wall" -v sc="$small_cpu" -v sk="$small_peak" -v sp="$small_points" \
    -v lb=$large -v lw="$large_wall" -v lc="$large_cpu" -v lk="$large_peak" -v lp="$large_points" \
    -v max_ratio=$max_ratio -v max_bytes=$max_bytes_per_point '
  function row(blades, wall, cpu, kb, points) {
    printf "  %9d blades: %6.2f s wall (%6.2f s CPU), %6.2f us per blade, %9d points, peak %7.1f MB, %5.1f bytes per point\n",
      blades, wall, cpu, wall / blades * 1e6, points, kb / 1024, kb * 1024 / points
  }
  BEGIN {
    row(sb, sw, sc, sk, sp)
    row(lb, lw, lc, lk, lp)
    ratio = (lw / lb) / (sw / sb)
    bytes = lk * 1024 / lp
    time_ok = ratio <= max_ratio
    memory_ok = bytes <= max_bytes
    printf "Time per blade at %d / at %d: %.2f (target at most %.1f): %s\n", lb, sb, ratio, max_ratio, time_ok ? "PASS" : "FAIL"
    printf "Peak memory at %d: %.1f bytes per output point (target at most %d): %s\n", lb, bytes, max_bytes, memory_ok ? "PASS" : "FAIL"
    exit !(time_ok && memory_ok)
  }'
