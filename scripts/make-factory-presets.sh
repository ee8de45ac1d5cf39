#!/usr/bin/env bash
# Writes the factory presets into presets/ with the built program (build/, or
# $BUILD_DIR): each NAME.preset with its picture NAME.png. Run it after
# changing the settings below; the files are kept in the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
swardsmith=${BUILD_DIR:-$root/build}/bin/swardsmith
shelf=$root/presets

save() {
  local name=$1
  shift
  "$swardsmith" preset save "$name" --shelf "$shelf" --force -q "$@"
}

# Dense, short and upright: a mown lawn.
save short-lawn --grass-count 6000 --segment-count 3 --blade-length 0.06 --blade-width 0.004 \
  --size-variation 20% --blade-shape 40% --crook 4deg --bend 15% --bend-variation 10% \
  --curling 30% --curling-variation 10% --distribution-power 0.9 --iterations 20
# Knee-high, uneven and leaning every way.
save wild-meadow --grass-count 3000 --segment-count 7 --blade-length 0.45 --blade-width 0.008 \
  --size-variation 50% --blade-shape 50% --crook 8deg --bend 45% --bend-variation 30% \
  --curling 55% --curling-variation 25% --distribution-power 0.7 --iterations 12
# Long blades that arch over under their own weight.
save tall-grass --grass-count 1500 --segment-count 10 --blade-length 1.1 --blade-width 0.012 \
  --size-variation 30% --blade-shape 60% --crook 5deg --grow-power 15% --bend 60% \
  --bend-variation 20% --curling 70% --curling-variation 15% --distribution-power 0.8
# Few, thick, crooked blades bunched together: roots are spaced loosely and
# each blade takes the first place it tries.
save tufts --grass-count 800 --segment-count 5 --blade-length 0.3 --blade-width 0.015 \
  --size-variation 40% --blade-shape 30% --crook 20deg --bend 70% --bend-variation 35% \
  --curling 40% --curling-variation 30% --distribution-power 0.1 --iterations 1
ls "$shelf"
