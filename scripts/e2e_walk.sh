#!/usr/bin/env bash
# End-to-end walks of both windows as a user drives them, checked at every
# step: the real executable on a virtual X display (its own xvfb-run),
# against local listing servers, driven with xdotool (real pointer and key
# events). The explorer walk browses, goes back, forward and up, reloads,
# filters, sorts, takes typed addresses, opens two meetings' reports of one
# name and one uploaded anew (checking the text of what it opened),
# downloads a file, sends a folder to a mirror window, marks the documents
# that came since the last look and shows them alone, copies a row's link
# from its menu and opens it from the address field, and closes; the
# mirror walk starts, stops, restarts, runs
# to the end, opens the copy, runs again, and closes a window mid-download.
# Each step is printed as it passes; the first that fails prints
# "FAILED: <walk> <n> <step>: <why>" with the end of the program's output,
# and the script exits non-zero. The desktop opener is a stand-in `xdg-open`
# that only logs what it is asked to open (xdg-open.log in the walk's folder).
#
#   scripts/e2e_walk.sh [BUILD_DIR] [OUT_DIR] [all|explorer|mirror]
#
# BUILD_DIR (default build) is configured here when it is not yet; one
# configured elsewhere (a sanitized build) keeps its settings. OUT_DIR
# (default BUILD_DIR/e2e-walk) receives the screenshots at 100 % and 200 %
# and the programs' output.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=${2:-$BUILD/e2e-walk}
WHICH=${3:-all}
case "$WHICH" in all | explorer | mirror) ;; *) echo "unknown walk: $WHICH (all, explorer or mirror)"; exit 2 ;; esac

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "FAILED: setup: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
rm -f "$OUT"/explorer*.png "$OUT"/explorer*.log "$OUT"/mirror*.png "$OUT"/mirror*.log "$OUT"/failed-*.png
echo "=== building kestrune and the walks in $BUILD (output in $OUT/build.log)"
if ! { [ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo; } >"$OUT/build.log" 2>&1 ||
   ! cmake --build "$BUILD" -j "$(nproc)" --target kestrune e2e_explorer e2e_mirror >>"$OUT/build.log" 2>&1; then
  tail -n 30 "$OUT/build.log"
  echo "FAILED: build: the targets kestrune, e2e_explorer and e2e_mirror did not build in $BUILD"
  exit 1
fi
BUILD=$(cd "$BUILD" && pwd)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# walk NAME DRIVER: one walk on a display of its own, in a folder of its own.
# Room on the screen for the windows at 200 %. The time limit only catches
# a driver that hangs: each of its waits has a deadline of its own.
walk() {
  local name=$1 driver=$2 dir="$WORK/$1"
  mkdir -p "$dir/bin" "$dir/data" "$dir/runtime"
  chmod 700 "$dir/runtime"
  cat > "$dir/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$*" >> "$dir/xdg-open.log"
STUB
  chmod +x "$dir/bin/xdg-open"
  echo "=== $name walk"
  local started=$SECONDS status=0
  set +e
  env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u DISPLAY \
    PATH="$dir/bin:$PATH" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/runtime" BROWSER="$dir/bin/xdg-open" \
    no_proxy='*' NO_PROXY='*' http_proxy= https_proxy= all_proxy= HTTP_PROXY= HTTPS_PROXY= ALL_PROXY= \
    timeout --kill-after=10 150 \
    xvfb-run -a -s "-screen 0 2560x2048x24" \
    "$driver" "$BUILD/kestrune" "$OUT" "$dir" 2>&1 | tee "$OUT/$name-walk.log"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAILED: $name walk: did not end within 150 s"
  elif [ "$status" -ne 0 ] && ! grep -q '^FAILED:' "$OUT/$name-walk.log"; then
    # The driver itself, e.g. a sanitizer's report at its exit.
    echo "FAILED: $name walk: the driver ended with status $status after its last step"
  fi
  echo "=== $name walk: $([ "$status" -eq 0 ] && echo passed || echo "failed (status $status)") in $((SECONDS - started)) s"
  return "$status"
}

failed=0
if [ "$WHICH" != mirror ]; then
  walk explorer "$BUILD/bench/veltrane/e2e_explorer" || failed=1
fi
if [ "$WHICH" != explorer ]; then
  walk mirror "$BUILD/bench/mirrorwindow/e2e_mirror" || failed=1
fi
echo "Screenshots and output in $OUT"
exit $failed
