#!/usr/bin/env bash
# Installs the Blender add-on "Swardsmith grass" with its library, the grass
# module and the Python package into Blender's add-ons folder:
#   scripts/install-blender-addon.sh [--build DIR] [--target ADDONS_DIR]
# The build directory (default: build/, or $BUILD_DIR) must hold a build
# (scripts/build.sh). The target defaults to $BLENDER_USER_SCRIPTS/addons, or
# else to the user add-ons folder that the installed `blender` reports.
# Then enable it in Blender: Edit > Preferences > Add-ons, search "Swardsmith".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
target=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --target) target=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "install-blender-addon.sh: unknown argument: $1 (see --help)" >&2; exit 2 ;;
  esac
done

library=$build/bin/libswardsmith.so
module=$build/bin/swardsmith2.so
for file in "$library" "$module"; do
  if [ ! -f "$file" ]; then
    echo "install-blender-addon.sh: $file is missing; build first (scripts/build.sh)" >&2
    exit 1
  fi
done

if [ -z "$target" ]; then
  if [ -n "${BLENDER_USER_SCRIPTS:-}" ]; then
    target=$BLENDER_USER_SCRIPTS/addons
  elif command -v blender >/dev/null; then
    target=$(blender -b --factory-startup --python-expr \
      'import bpy; print("ADDONS=" + bpy.utils.user_resource("SCRIPTS", path="addons", create=True))' \
      2>/dev/null | sed -n 's/^ADDONS=//p')
  fi
  if [ -z "$target" ]; then
    echo "install-blender-addon.sh: cannot tell Blender's add-ons folder; give --target DIR" >&2
    exit 1
  fi
fi

# Assembled beside the target and moved in whole, so a failed copy never
# leaves half an add-on.
mkdir -p "$target"
staging=$(mktemp -d "$target/.swardsmith_grass.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cp -r "$root/blender/swardsmith_grass/." "$staging/"
mkdir -p "$staging/swardsmith"
cp "$root/python/swardsmith/"*.py "$staging/swardsmith/"
cp "$library" "$module" "$staging/swardsmith/"
find "$staging" -name __pycache__ -prune -exec rm -rf {} +
rm -rf "$target/swardsmith_grass"
mv "$staging" "$target/swardsmith_grass"
trap - EXIT
echo "installed the add-on in $target/swardsmith_grass"
