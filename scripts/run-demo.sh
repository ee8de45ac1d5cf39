#!/usr/bin/env bash
# Sets up the machine, builds, grows grass on the built-in demo scene and
# draws the tool's preview of it. The files land in the current directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
BUILD_DIR=$build "$root/scripts/build.sh"
swardsmith=$build/bin/swardsmith
"$swardsmith" grow -o demo-grass.lwo
"$swardsmith" preview -o demo-preview.png
echo "Grass on the demo scene: $PWD/demo-grass.lwo"
echo "Its preview:             $PWD/demo-preview.png"
