#!/usr/bin/env bash
# Installs what is missing, builds Tegami and runs the whole test suite.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/ensure-deps.sh"
"$top/scripts/build.sh" "$top/build"
cd "$top/build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
