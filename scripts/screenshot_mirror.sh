#!/usr/bin/env bash
# Screenshots of the mirror window as a user sees it: the real executable in
# mirror mode on a virtual X display, copying a meeting folder from a local
# listing server with latency, at start, mid-download and at the end, at
# 100 % and 200 % scale. Then times closing the window mid-download.
#   scripts/screenshot_mirror.sh [build-dir] [out-dir] [close-rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=${2:-$BUILD/screenshots/mirror}
ROUNDS=${3:-5}

for tool in xvfb-run; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target kestrune mirror_window_driver
mkdir -p "$OUT"

DRIVER="$BUILD/bench/mirrorwindow/mirror_window_driver"
# Core X input events, so that the driver's synthetic clicks reach Qt.
export QT_XCB_NO_XI2_MOUSE=1
unset QT_QPA_PLATFORM
for scale in 1 2; do
  # Room for the list of failures at 200 % as well.
  screen="$((1280 * scale))x$((1024 * scale))x24"
  QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 $screen" \
    "$DRIVER" shots "$BUILD/kestrune" "$OUT" "scale${scale}00"
  QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 $screen" \
    "$DRIVER" shots "$BUILD/kestrune" "$OUT" "scale${scale}00-failing" failures
  QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 $screen" \
    "$DRIVER" shots "$BUILD/kestrune" "$OUT" "scale${scale}00-sync" sync
done
if [ "$ROUNDS" -gt 0 ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$DRIVER" close "$BUILD/kestrune" "$ROUNDS"
fi
echo "Screenshots in $OUT"
