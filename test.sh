#!/usr/bin/env bash
# Installs what is missing (the test tools too), builds Tegami with its tests
# and benchmarks and runs the whole test suite.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/ensure-deps.sh" --test
"$top/scripts/build.sh" "$top/build" -DTEGAMI_BUILD_TESTS=ON -DTEGAMI_BUILD_BENCH=ON
cd "$top/build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
