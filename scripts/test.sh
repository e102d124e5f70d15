#!/usr/bin/env bash
# Sets up, builds and runs every test, stopping at the first stage that fails:
#  1. the suite, GUI tests on Qt's offscreen platform (build/);
#  2. both windows walked end to end on a virtual X display of the script's
#     own, the real executable driven with real pointer and key events
#     (scripts/e2e_walk.sh);
#  3. the suite again under AddressSanitizer and UBSan, and the GUI-free
#     libraries' tests under ThreadSanitizer (scripts/sanitized-tests.sh:
#     build-asan/, build-tsan/);
#  4. the walks again with the sanitized executable;
#  5. the listing parser fuzzed for a fixed number of inputs (scripts/fuzz.sh);
#  6. the Windows check: the platform layer built with mingw-w64 and run
#     under Wine (scripts/windows-check.sh);
#  7. the Windows program: its libraries built from Debian's sources (or
#     taken from their cache outside the repository), kestrune.exe and its
#     zip (scripts/windows-build.sh), then the zip's program run end to end
#     under Wine on a virtual X display (scripts/windows-e2e.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
stage() { echo; echo "##### $1 (at $((SECONDS - started)) s)"; }

stage "setup and build"
scripts/setup.sh
stage "tests"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j 2
stage "end-to-end walks"
scripts/e2e_walk.sh build
stage "sanitized tests"
scripts/sanitized-tests.sh
stage "end-to-end walks, sanitized"
(source scripts/sanitizer-env.sh && scripts/e2e_walk.sh build-asan)
stage "fuzzing the listing parser"
scripts/fuzz.sh
stage "Windows check"
scripts/windows-check.sh
stage "Windows program"
scripts/windows-build.sh all
stage "Windows program under Wine"
scripts/windows-e2e.sh
echo "All stages passed in $((SECONDS - started)) s"
