#!/usr/bin/env bash
# The README's pictures: the explorer and mirror screenshot scripts run
# under Xvfb against the local test server, and their 100 % shots copied to
# docs/.
#   scripts/screenshot_docs.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shots=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-shots.XXXXXX")
trap 'rm -rf "$shots"' EXIT
scripts/screenshot_explorer.sh "$build" "$shots"
scripts/screenshot_mirror.sh "$build" "$shots" 0
mkdir -p docs
cp "$shots/explorer_100.png" docs/explorer.png
cp "$shots/explorer_deep_filter_100.png" docs/explorer-deep.png
cp "$shots/scale100-1-searching.png" docs/mirror-searching.png
cp "$shots/scale100-2-downloading.png" docs/mirror-downloading.png
cp "$shots/scale100-3-end.png" docs/mirror-finished.png
cp "$shots/scale100-failing-4-failures.png" docs/mirror-failures.png
ls -l docs
