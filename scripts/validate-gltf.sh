#!/usr/bin/env bash
# Validates a .glb or .gltf file with the Khronos glTF validator from npm and
# prints its report. The validator is installed on first use into a cache
# directory ($GLTF_VALIDATOR_DIR, by default ~/.cache/swardsmith2/gltf-validator).
# Exit status: 0 valid (warnings allowed), 1 invalid or unreadable, 2 the
# validator is not available here (no node or npm, or the install failed).
set -euo pipefail

if (($# != 1)); then
  echo "usage: $0 FILE.glb|FILE.gltf" >&2
  exit 1
fi
file=$1
version=2.0.0-dev.3.10
dir=${GLTF_VALIDATOR_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/swardsmith2/gltf-validator}

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "validate-gltf: node and npm are needed" >&2
  exit 2
fi
if [[ ! -f "$dir/node_modules/gltf-validator/package.json" ]] ||
  ! grep -q "\"version\": \"$version\"" "$dir/node_modules/gltf-validator/package.json"; then
  mkdir -p "$dir"
  if ! npm install --prefix "$dir" --no-save --no-audit --no-fund --silent \
    "gltf-validator@$version" >&2; then
    echo "validate-gltf: could not install gltf-validator@$version" >&2
    exit 2
  fi
fi

GLTF_VALIDATOR_MODULE="$dir/node_modules/gltf-validator" node - "$file" <<'EOF'
const fs = require('fs');
const path = require('path');
const validator = require(process.env.GLTF_VALIDATOR_MODULE);
const file = process.argv[2];
let bytes;
try {
  bytes = new Uint8Array(fs.readFileSync(file));
} catch (error) {
  console.error(`${file}: ${error.message}`);
  process.exit(1);
}
validator.validateBytes(bytes, {
  uri: path.basename(file),
  maxIssues: 100,
  externalResourceFunction: (uri) =>
    fs.promises.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri))),
}).then((report) => {
  const issues = report.issues;
  for (const message of issues.messages) {
    const severity = ['error', 'warning', 'info', 'hint'][message.severity] || 'issue';
    console.log(`${file}: ${severity}: ${message.code} ${message.pointer || ''} ${message.message}`);
  }
  console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings`);
  process.exit(issues.numErrors === 0 ? 0 : 1);
}, (error) => {
  console.error(`${file}: ${error}`);
  process.exit(1);
});
EOF
