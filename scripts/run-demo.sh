#!/usr/bin/env bash
# Sets up the machine, builds, and runs the quickest smoke check until the
# command line lands.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"${BUILD_DIR:-$root/build}/bin/module_tests" --gtest_filter='RandomSource.*'
