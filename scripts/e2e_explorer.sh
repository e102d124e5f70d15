#!/usr/bin/env bash
# The explorer end to end, as a user drives it: the real executable on a
# virtual X display against a local listing server holding a meeting tree.
# Browses into a meeting, opens a document from an archive, downloads two
# files, starts a mirror of a folder and lets it finish. The desktop opener
# is a harmless stand-in `xdg-open` that only logs what it is asked to open.
#   scripts/e2e_explorer.sh [build-dir] [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT=${2:-$BUILD/screenshots/explorer-e2e}

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target kestrune e2e_explorer
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin" "$WORK/data"
cat > "$WORK/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$*" >> "$WORK/xdg-open.log"
STUB
chmod +x "$WORK/bin/xdg-open"

# Window geometry at 100 % under Xvfb with the Carlito font: first table row,
# row pitch, download icon, address field and download-folder icon (window
# pixels).
# E2E_ROW_H=0 stops after the first screenshot, for measuring a new layout.
export E2E_ROW0_Y=${E2E_ROW0_Y:-97} E2E_ROW_H=${E2E_ROW_H:-15}
export E2E_DOWNLOAD_X=${E2E_DOWNLOAD_X:-637} E2E_DOWNLOAD_Y=${E2E_DOWNLOAD_Y:-20}
export E2E_ADDRESS_X=${E2E_ADDRESS_X:-300} E2E_ADDRESS_Y=${E2E_ADDRESS_Y:-20}
export E2E_FOLDEROPEN_X=${E2E_FOLDEROPEN_X:-615} E2E_FOLDEROPEN_Y=${E2E_FOLDEROPEN_Y:-20}

unset QT_QPA_PLATFORM QT_SCALE_FACTOR
PATH="$WORK/bin:$PATH" XDG_DATA_HOME="$WORK/data" BROWSER="$WORK/bin/xdg-open" \
  no_proxy='*' http_proxy= https_proxy= all_proxy= \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$BUILD/bench/veltrane/e2e_explorer" "$(pwd)/$BUILD/kestrune" "$OUT" "$WORK" && status=0 || status=$?
echo "--- explorer output"; cat "$WORK/explorer.log" || true
echo "--- cache"; (cd "$WORK/data" && find . -type f | sort) || true
echo "--- downloads"; (cd "$WORK/downloads" && find . -type f | sort | head -40) || true
echo "Screenshots in $OUT"
exit $status
