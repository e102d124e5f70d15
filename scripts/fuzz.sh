#!/usr/bin/env bash
# Fuzzes the listing parser: configures a clang build in build-fuzz (libFuzzer,
# ASan, UBSan over our code and over gumbo, whose assertions stay on), builds
# fuzz_listing and runs it from a fixed seed, starting from
# fuzz/corpus/listing with the tokens of fuzz/listing.dict, in three rounds
# on one corpus: small inputs (up to 256 bytes: where the parser's states
# meet, thousands of inputs a second), medium ones (4 KB), then a few large
# ones (1 MiB: slices, and the bounds of depth, memory and entries). Exits
# non-zero on any crash, leak, sanitizer report, time-out or memory past the
# limit; the input that caused it is kept in build-fuzz/artifacts/ and
# copied into fuzz/corpus/listing/ under its SHA-1, where it seeds later
# runs and the parser's tests read it (ListingCorpus in tests/listing):
# commit it with the fix.
# Then the workbook reader's target, fuzz_xlsx, for a fixed time from
# fuzz/corpus/xlsx (its findings kept there in the same way).
#   scripts/fuzz.sh [small [medium [large [xlsx-seconds]]]]   inputs of each
#                   round, seconds of the workbook round (default 1000000
#                   200000 1000 30: about 4 minutes on two cores)
#
# One fuzzing process: with a fixed seed its inputs follow from the seeds
# alone. libFuzzer's -jobs and -fork share what they find between processes
# as they run, so their inputs would depend on timing; the parser under test
# spreads its shared parses over the cores by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
small="${1:-1000000}" medium="${2:-200000}" large="${3:-1000}" xlsx_seconds="${4:-30}"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTRUNE_FUZZ=ON -DKESTRUNE_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_listing fuzz_xlsx

# libFuzzer adds what it finds to its first corpus folder: a copy, not the
# seeds in the repository.
corpus="$(mktemp -d)"
started="$(mktemp)"  # what this run writes into the artifacts is newer
xlsx_corpus="$(mktemp -d)"
trap 'rm -rf "$corpus" "$xlsx_corpus" "$started"' EXIT
cp fuzz/corpus/listing/* "$corpus"/
cp fuzz/corpus/xlsx/* "$xlsx_corpus"/
mkdir -p build-fuzz/artifacts
# The parser's own memory bound is 128 MiB, with the sanitizers' share on
# top; each round takes up what the one before added to the corpus.
status=0
round() {
  local runs=$1 max_len=$2 start=$SECONDS
  # Its progress lines (one per input that it keeps) are left out.
  set +e
  build-fuzz/fuzz/fuzz_listing -runs="$runs" -seed=1 -max_len="$max_len" -dict=fuzz/listing.dict \
    -rss_limit_mb=2048 -timeout=30 -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$corpus" \
    2>&1 | grep -Ev '^(#[0-9]|\s+NEW_FUNC)'
  status=${PIPESTATUS[0]}
  set -e
  echo "fuzz: $runs inputs of up to $max_len bytes in $((SECONDS - start)) s (exit $status)"
}
round "$small" 256
[ "$status" -eq 0 ] && round "$medium" 4096
[ "$status" -eq 0 ] && round "$large" 1048576
kept=listing
# The workbook reader: ZIPs and XML parts up to 64 KB, for a fixed time.
if [ "$status" -eq 0 ]; then
  kept=xlsx start=$SECONDS
  set +e
  build-fuzz/fuzz/fuzz_xlsx -max_total_time="$xlsx_seconds" -seed=1 -max_len=65536 \
    -rss_limit_mb=2048 -timeout=30 -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$xlsx_corpus" \
    2>&1 | grep -Ev '^(#[0-9]|\s+NEW_FUNC)'
  status=${PIPESTATUS[0]}
  set -e
  echo "fuzz: the workbook reader for $((SECONDS - start)) s (exit $status)"
fi
if [ "$status" -ne 0 ]; then
  found=0
  while IFS= read -r -d '' artifact; do
    hash=$(sha1sum "$artifact" | cut -c1-40)
    cp "$artifact" "fuzz/corpus/$kept/$hash"
    echo "fuzz: $(basename "$artifact") is kept as fuzz/corpus/$kept/$hash, a seed and a case of the reader's tests"
    found=1
  done < <(find build-fuzz/artifacts -maxdepth 1 -type f -newer "$started" -print0)
  [ "$found" = 1 ] || echo "fuzz: the fuzzer failed (exit $status) and left no input in build-fuzz/artifacts/"
  exit "$status"
fi
