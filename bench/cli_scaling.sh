#!/usr/bin/env bash
# Times `swardsmith grow` on the demo scene and checks the command line's
# goals, each printed beside its limit:
#   - at 1,000,000 blades, the wall time for each of LWO2, OBJ and GLB against
#     the time `dd ... conv=fdatasync` takes to write a file of the same size
#     in the same folder (at most 1.5x, 1.3x and 2x);
#   - peak resident memory at most 80 bytes per output point in every format;
#   - the time per blade at 1,000,000 at most 1.3 times that at 100,000;
#   - every output identical byte for byte to a run on one thread
#     (SWARDSMITH_THREADS=1).
# Builds a Release tree first ($BUILD_DIR, default build-release) when it is
# missing or out of date. Each measurement runs $RUNS times (default 3); the
# fastest wall time counts, as other load on the machine only ever adds time.
# Outputs go to $SCRATCH_DIR (default a temporary folder under $TMPDIR), which
# should be on the disk a user would write to; it is removed afterwards.
# Exit status: 0 when every goal passes, 1 when one fails.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
runs=${RUNS:-3}
small=100000
large=${LARGE:-1000000}
max_ratio=1.3
max_bytes_per_point=80
declare -A disk_limit=([lwo]=1.5 [obj]=1.3 [glb]=2)

scratch=$(mktemp -d "${SCRATCH_DIR:-${TMPDIR:-/tmp}}/swardsmith-scaling-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

[[ -x /usr/bin/time ]] || "$root/scripts/setup.sh"
source "$root/bench/release_build.sh"
build_release "$build" swardsmith swardsmith2
swardsmith=$build/bin/swardsmith

wall_of() { awk '/Elapsed \(wall clock\)/ { n = split($NF, t, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + t[i]; printf "%.2f", w }' "$1"; }

# One run: prints "wall_seconds peak_kilobytes output_points file_bytes" and
# leaves the output in $scratch/field.EXT.
run_once() {
  local blades=$1 ext=$2
  rm -f "$scratch/field.$ext"
  /usr/bin/time -v -o "$scratch/time.txt" \
    "$swardsmith" grow --grass-count "$blades" -o "$scratch/field.$ext" 2>"$scratch/err.txt" || {
    cat "$scratch/err.txt" >&2
    echo "cli_scaling: swardsmith grow --grass-count $blades -o field.$ext failed" >&2
    exit 1
  }
  local points
  points=$(sed -n 's/.*grew [0-9]* blades\{0,1\} (\([0-9]*\) points.*/\1/p' "$scratch/err.txt")
  echo "$(wall_of "$scratch/time.txt") $(awk '/Maximum resident set size/ { print $NF }' "$scratch/time.txt") $points $(stat -c %s "$scratch/field.$ext")"
}

# The fastest of the runs, with the largest peak memory.
measure() {
  local best="" line
  for ((k = 0; k < runs; k++)); do
    line=$(run_once "$@")
    best=$(printf '%s\n%s\n' "$best" "$line" | awk 'NF {
      if (!seen || $1 < wall) { wall = $1; points = $3; size = $4 }
      if ($2 > peak) peak = $2; seen = 1 }
      # %.0f: the %d of some awks stops at 2^31 - 1, and an OBJ of a million blades is bigger
      END { printf "%.2f %.0f %.0f %.0f\n", wall, peak, points, size }')
  done
  echo "$best"
}

# The best wall time of dd writing BYTES to the scratch folder and syncing them.
disk_seconds() {
  local bytes=$1 best="" line
  local mib=$(((bytes + 1048575) / 1048576))
  for ((k = 0; k < runs; k++)); do
    /usr/bin/time -v -o "$scratch/time.txt" \
      dd if=/dev/zero of="$scratch/dd.bin" bs=1M count="$mib" conv=fdatasync status=none
    rm -f "$scratch/dd.bin"
    line=$(wall_of "$scratch/time.txt")
    best=$(printf '%s\n%s\n' "$best" "$line" | awk 'NF' | sort -n | head -1)
  done
  echo "$best"
}

# Compares the output in $scratch/field.EXT with a run on one thread.
same_as_one_thread() {
  local blades=$1 ext=$2
  mv "$scratch/field.$ext" "$scratch/threads.$ext"
  SWARDSMITH_THREADS=1 "$swardsmith" grow -q --grass-count "$blades" -o "$scratch/field.$ext"
  local same=0
  cmp -s "$scratch/threads.$ext" "$scratch/field.$ext" && same=1
  rm -f "$scratch/threads.$ext" "$scratch/field.$ext"
  echo $same
}

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "swardsmith grow on the demo scene, best of $runs runs, outputs in $(df --output=source "$scratch" | tail -1):"
failed=0
report() { awk "$@" || failed=1; }

read -r small_wall _ small_points _ <<<"$(measure $small lwo)"
rm -f "$scratch/field.lwo"
for ext in lwo obj glb; do
  read -r wall peak points size <<<"$(measure "$large" "$ext")"
  same=$(same_as_one_thread "$large" "$ext")
  disk=$(disk_seconds "$size")
  report -v ext=$ext -v wall="$wall" -v peak="$peak" -v points="$points" -v size="$size" \
      -v disk="$disk" -v limit="${disk_limit[$ext]}" -v max_bytes=$max_bytes_per_point \
      -v blades="$large" -v same="$same" '
    BEGIN {
      ratio = wall / disk; bytes = peak * 1024 / points
      printf "  .%s, %d blades: %.2f s, %d points, %.0f MB file, peak %.0f MB\n", ext, blades, wall, points, size / 1e6, peak / 1024
      printf "    wall time / dd time of the same size (%.2f s): %.2f (at most %.1f): %s\n", disk, ratio, limit, (ratio <= limit ? "PASS" : "FAIL")
      printf "    peak memory: %.1f bytes per point (at most %d): %s\n", bytes, max_bytes, (bytes <= max_bytes ? "PASS" : "FAIL")
      printf "    identical to a run on one thread: %s\n", (same ? "PASS" : "FAIL")
      exit !(ratio <= limit && bytes <= max_bytes && same)
    }'
  [[ $ext == lwo ]] && large_wall=$wall
done

report -v sb=$small -v sw="$small_wall" -v lb="$large" -v lw="$large_wall" -v max_ratio=$max_ratio '
  BEGIN {
    ratio = (lw / lb) / (sw / sb)
    printf "  time per blade (.lwo): %.2f us at %d, %.2f us at %d; ratio %.2f (at most %.1f): %s\n",
      sw / sb * 1e6, sb, lw / lb * 1e6, lb, ratio, max_ratio, (ratio <= max_ratio ? "PASS" : "FAIL")
    exit !(ratio <= max_ratio)
  }'
exit $failed
