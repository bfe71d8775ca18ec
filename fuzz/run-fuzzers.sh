#!/usr/bin/env bash
# Runs every fuzz target of a build for a fixed time, each on a copy of its seed
# corpus in fuzz/corpus/ (the repository is not changed). Fails on any crash,
# leak or timeout; the input that caused it is kept in fuzz/findings/.
# Usage: fuzz/run-fuzzers.sh BUILD_DIR SECONDS
#   BUILD_DIR configured with -DTEGAMI_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
set -euo pipefail
if [[ $# -ne 2 || ! "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$top/fuzz/findings"

for corpus in "$top"/fuzz/corpus/*/; do
  name="$(basename "$corpus")"
  fuzzer="$build/fuzz/tegami_fuzz_$name"
  if [[ ! -x "$fuzzer" ]]; then
    echo "$fuzzer is missing: build with -DTEGAMI_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++" >&2
    exit 1
  fi
  cp -r "$corpus" "$work/$name"
  echo "== fuzzing $name for ${seconds}s"
  # -timeout: one input taking longer than 10 s is a hang, and a failure.
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$top/fuzz/findings/$name-" "$work/$name"
done
