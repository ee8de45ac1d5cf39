# Sourced by the benchmark scripts: build_release DIR TARGET... configures DIR
# as a Release tree when it is not one and builds the named targets, showing
# the build's output only when it fails.
build_release() {
  local dir=$1
  shift
  local log
  log=$(mktemp)
  if ! {
    if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$dir/CMakeCache.txt" 2>/dev/null; then
      cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build "$dir" --target "$@"
  } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "the Release build in $dir failed" >&2
    exit 1
  fi
  rm -f "$log"
}
