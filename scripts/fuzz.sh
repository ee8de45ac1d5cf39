#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (the project configured with clang and
# SWARDSMITH_FUZZ=ON) into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs each for
# FUZZ_SECONDS seconds (default 60), starting from its seed corpus
# fuzz/corpus/<target>/ with a fixed random seed (FUZZ_SEED, default 1), so a
# run explores the same inputs on every machine. Fails on the first crash,
# sanitizer report, leak, input slower than 10 s or use of more than 2 GB; the
# input that did it is kept in build-fuzz/artifacts/<target>/. Inputs the
# fuzzer finds go to build-fuzz/corpus/<target>/, not into the repo.
# FUZZ_TARGETS limits the run to the named targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}

"$root/scripts/setup.sh"
# A build directory configured from another source tree (fuzz/ on its own, as
# this script once did) cannot be reconfigured; its cache is dropped, the
# corpus and artifacts stay.
if [[ -f "$build/CMakeCache.txt" ]] &&
  ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSWARDSMITH_FUZZ=ON >/dev/null
cmake --build "$build" -j 8

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

targets=${FUZZ_TARGETS:-$(cd "$build/bin" && ls -- *_fuzz)}
for target in $targets; do
  found="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$found" "$artifacts" "$root/fuzz/corpus/$target"
  echo "fuzzing $target for ${seconds}s"
  "$build/bin/$target" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$found" "$root/fuzz/corpus/$target"
done
echo "fuzzing passed"
