#!/usr/bin/env bash
# Sets up, builds and runs every test (GUI tests on Qt's offscreen platform),
# then the Windows check: the platform layer built with mingw-w64 and run
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j 2
scripts/windows-check.sh
