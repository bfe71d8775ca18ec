#!/usr/bin/env bash
# Installs what building and running need, builds the program (no tests, no
# benchmarks) into build/ and starts build/tegami with the given arguments.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$top/build"
"$top/scripts/ensure-deps.sh"
# A first configure leaves the tests and the benchmarks out; a build folder
# that ./test.sh configured keeps them, and only the programs are built here.
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -DTEGAMI_BUILD_TESTS=OFF -DTEGAMI_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target tegami tegami-keygen
exec "$build/tegami" "$@"
