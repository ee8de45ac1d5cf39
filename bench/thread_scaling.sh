#!/usr/bin/env bash
# Times `swardsmith grow` on the demo scene with one thread (--threads 1, the
# plain blade loop) and with every core (no --threads), and checks that both
# write the same file byte for byte, in each format asked for.
#   COUNT    blades per run (default 1000000)
#   FORMATS  output formats (default "lwo obj glb")
#   RUNS     runs per thread count, alternating (default 2); the fastest counts
# Builds a Release tree first ($BUILD_DIR, default build-release) when it is
# missing or out of date. The outputs go to a temporary directory that is
# removed afterwards.
# Exit status: 0 when every pair of files is identical, 1 when one differs or
# a run fails.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
count=${COUNT:-1000000}
formats=${FORMATS:-lwo obj glb}
runs=${RUNS:-2}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/swardsmith-threads-XXXXXX")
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
  echo "thread_scaling: the Release build in $build failed" >&2
  exit 1
}
swardsmith=$build/bin/swardsmith

# One run into $scratch/NAME.FORMAT; prints "wall_seconds cpu_seconds".
run_once() {
  local name=$1 format=$2
  shift 2
  /usr/bin/time -f '%e %U %S' -o "$scratch/time.txt" \
    "$swardsmith" grow -q --random-seed 1 --grass-count "$count" \
    -o "$scratch/$name.$format" "$@" 2>"$scratch/err.txt" || {
    cat "$scratch/err.txt" >&2
    echo "thread_scaling: swardsmith grow $* to .$format failed" >&2
    exit 1
  }
  awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$scratch/time.txt"
}

# The fastest of two wall times with its CPU time.
faster() { printf '%s\n%s\n' "$1" "$2" | awk 'NF' | sort -n | head -1; }

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "swardsmith grow on the demo scene, $count blades, one thread against every core, best of $runs:"
status=0
for format in $formats; do
  one="" all=""
  for ((k = 0; k < runs; k++)); do
    one=$(faster "$one" "$(run_once one "$format" --threads 1)")
    all=$(faster "$all" "$(run_once all "$format")")
  done
  if cmp -s "$scratch/one.$format" "$scratch/all.$format"; then same="identical"; else same="DIFFER"; status=1; fi
  read -r one_wall one_cpu <<<"$one"
  read -r all_wall all_cpu <<<"$all"
  awk -v f="$format" -v ow="$one_wall" -v oc="$one_cpu" -v aw="$all_wall" -v ac="$all_cpu" -v same="$same" 'BEGIN {
    printf "  .%-4s one thread %6.2f s wall (%6.2f s CPU); every core %6.2f s wall (%6.2f s CPU); %.2fx; files %s\n",
      f, ow, oc, aw, ac, ow / aw, same }'
  rm -f "$scratch/one.$format" "$scratch/all.$format"
done
exit $status
