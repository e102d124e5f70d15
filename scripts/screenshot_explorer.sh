#!/usr/bin/env bash
# Screenshots of the explorer window at 100 % and 200 % scale, made on Qt's
# offscreen platform against a local server:
#   scripts/screenshot_explorer.sh [BUILD_DIR]   -> /tmp/explorer_100.png, /tmp/explorer_200.png
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target screenshot_explorer >/dev/null
exe="$build/bench/veltrane/screenshot_explorer"
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1 "$exe" /tmp/explorer_100.png
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$exe" /tmp/explorer_200.png
