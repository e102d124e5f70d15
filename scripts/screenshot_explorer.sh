#!/usr/bin/env bash
# Screenshots of the explorer window at 100 % and 200 % scale against a local
# server: the meeting's document folder; a folder twelve levels down with a
# filter typed in a narrower window; a folder with one 300-character name;
# the deep folder in a window about 300 pixels wide; the document folder with
# its meeting's list in a wide window. On a virtual X display
# when xvfb-run is there (as users see it), else on Qt's offscreen platform.
#   scripts/screenshot_explorer.sh [BUILD_DIR] [OUT_DIR]
#   -> OUT_DIR/explorer_{100,200}.png, OUT_DIR/explorer_deep_filter_{100,200}.png,
#      OUT_DIR/explorer_long_name_{100,200}.png, OUT_DIR/explorer_narrow_{100,200}.png,
#      OUT_DIR/explorer_titles_{100,200}.png
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-/tmp}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target screenshot_explorer >/dev/null
mkdir -p "$out"
exe="$build/bench/veltrane/screenshot_explorer"
run() {
  if command -v xvfb-run >/dev/null; then
    env -u QT_QPA_PLATFORM QT_SCALE_FACTOR="$1" xvfb-run -a -s "-screen 0 1600x1200x24" "$exe" "${@:2}"
  else
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR="$1" "$exe" "${@:2}"
  fi
}
for scale in 1 2; do
  run "$scale" "$out/explorer_${scale}00.png"
  run "$scale" "$out/explorer_deep_filter_${scale}00.png" deep
  run "$scale" "$out/explorer_long_name_${scale}00.png" long
  run "$scale" "$out/explorer_narrow_${scale}00.png" narrow
  run "$scale" "$out/explorer_titles_${scale}00.png" titles
done
