#!/usr/bin/env bash
# Configures and builds Tegami into build/ (or the folder given as $1, with any
# further arguments passed to CMake). Usage: scripts/build.sh [DIR [CMAKE ARGS...]]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$top/build}"
shift || true
cmake -S "$top" -B "$dir" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
