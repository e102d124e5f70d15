#!/usr/bin/env bash
# Fuzzes the listing parser: configures a clang build in build-fuzz (libFuzzer,
# ASan, UBSan), builds fuzz_listing and runs it for a fixed number of inputs
# from a fixed seed, starting from fuzz/corpus/listing. Exits non-zero on any
# crash, leak, sanitizer report, time-out or memory past the limit; the input
# that caused it is kept in build-fuzz/artifacts/.
#   scripts/fuzz.sh [runs]     (default 1000, about a minute on this two-core machine)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000}"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTRUNE_FUZZ=ON -DKESTRUNE_TESTS=OFF >/dev/null
cmake --build build-fuzz -j2 --target fuzz_listing

# libFuzzer adds what it finds to its first corpus folder: a copy, not the
# seeds in the repository.
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/listing/* "$corpus"/
mkdir -p build-fuzz/artifacts
# -max_len reaches pages nested past the bound of open elements; the parser's
# own memory bound is 128 MiB, with the sanitizers' share on top.
build-fuzz/fuzz/fuzz_listing -runs="$runs" -seed=1 -max_len=1048576 -rss_limit_mb=2048 -timeout=30 \
  -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$corpus"
