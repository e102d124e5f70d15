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
#  5. the listing parser fuzzed for a fixed number of inputs, the workbook
#     reader for a fixed time (scripts/fuzz.sh);
#  6. the Windows check: the platform layer built with mingw-w64 and run
#     under Wine (scripts/windows-check.sh);
#  7. the Windows program: its libraries built from Debian's sources (or
#     taken from their cache outside the repository), kestrune.exe and its
#     zip (scripts/windows-build.sh), then the zip's program run end to end
#     under Wine on a virtual X display (scripts/windows-e2e.sh).
# The Windows libraries build in the background from the end of the setup
# on, at a low priority, while stages 1 to 6 run (their output in
# build-win/deps.log); stage 7 waits for them.
#
#   scripts/test.sh            every stage
#   scripts/test.sh --quick    the setup and build, then the suite (stage 1)
#                              alone: about 3 1/2 minutes on two cores from an
#                              empty build/, 80 s with the build up to date
#
# Jobs: as many as the machine has cores, in every stage.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
started=$SECONDS
stage() { echo; echo "##### $1 (at $((SECONDS - started)) s)"; }

stage "setup and build"
scripts/setup.sh

if [ -n "$quick" ]; then
  stage "tests"
  QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)"
  echo "Setup, build and tests passed in $((SECONDS - started)) s (scripts/test.sh runs every stage)"
  exit 0
fi

# The Windows build's packages and source entries now, in the foreground
# (apt, and sudo where it is needed, want both); then its libraries in the
# background, at a low priority, in a process group of their own so that a
# failing stage (or Ctrl+C) ends that whole build with this script. Their
# cache takes one build at a time (windows-build.sh locks it).
scripts/windows-build.sh setup
mkdir -p build-win
deps_log=build-win/deps.log
deps_pid=
stop_deps() {
  if [ -n "$deps_pid" ]; then
    kill -TERM -- "-$deps_pid" 2>/dev/null || true
    wait "$deps_pid" 2>/dev/null || true
    deps_pid=
  fi
}
trap stop_deps EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
nice -n 10 setsid scripts/windows-build.sh deps </dev/null >"$deps_log" 2>&1 &
deps_pid=$!
echo "The Windows libraries build in the background (output in $deps_log)"

stage "tests"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)"
stage "end-to-end walks"
scripts/e2e_walk.sh build
stage "sanitized tests"
scripts/sanitized-tests.sh
stage "end-to-end walks, sanitized"
(source scripts/sanitizer-env.sh && scripts/e2e_walk.sh build-asan)
stage "fuzzing the listing parser and the workbook reader"
scripts/fuzz.sh
stage "Windows check"
scripts/windows-check.sh
stage "Windows libraries (built in the background)"
deps_status=0
wait "$deps_pid" || deps_status=$?
deps_pid=
if [ "$deps_status" -ne 0 ]; then
  echo "The Windows libraries' build failed (exit $deps_status); the end of $deps_log:"
  tail -n 40 "$deps_log"
  exit 1
fi
sed -n '/^windows-build: dependencies/,$p' "$deps_log"
stage "Windows program"
scripts/windows-build.sh all
stage "Windows program under Wine"
scripts/windows-e2e.sh
echo "All stages passed in $((SECONDS - started)) s"
