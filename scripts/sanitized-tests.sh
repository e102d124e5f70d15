#!/usr/bin/env bash
# The test suite again under sanitizers, each kind in a build folder of its
# own (clang):
#   build-asan: every test under AddressSanitizer and UBSan;
#   build-tsan: the GUI-free libraries' tests (label "threads") under
#               ThreadSanitizer. Qt's own locking is invisible to it, so the
#               window tests stay out.
# The first report of either fails the run. Leaks that belong to Qt itself
# are listed, each with its reason, in tests/sanitizers/lsan.supp.
#   scripts/sanitized-tests.sh [asan|tsan]...   (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer-env.sh

kinds=("$@")
((${#kinds[@]})) || kinds=(asan tsan)
jobs=$(nproc)

for kind in "${kinds[@]}"; do
  case "$kind" in
    asan)
      cmake -S . -B build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DKESTRUNE_SANITIZE=address,undefined >/dev/null
      cmake --build build-asan -j "$jobs"
      QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j "$jobs"
      ;;
    tsan)
      cmake -S . -B build-tsan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DKESTRUNE_SANITIZE=thread >/dev/null
      cmake --build build-tsan -j "$jobs" --target test_text test_net test_listing test_remote test_meetings test_mirrorcore test_docsearch test_winproxy test_platform \
        test_xlsx platformcheck
      # PAC scripts are evaluated in a forked child, and ThreadSanitizer's
      # runtime does not carry over a fork of a program with threads: those
      # tests, and those of the forked child itself, run in the other two
      # suites only.
      QT_QPA_PLATFORM=offscreen ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threads \
        -E '^(PacDiscovery|PacEvaluation|ProxyRoute|BoundedChild)\.'
      ;;
    *) echo "unknown kind: $kind (asan or tsan)"; exit 2 ;;
  esac
done
