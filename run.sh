#!/usr/bin/env bash
# Installs what is missing, builds Tegami and starts it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/ensure-deps.sh"
"$top/scripts/build.sh" "$top/build"
exec "$top/build/tegami" "$@"
