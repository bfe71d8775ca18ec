#!/usr/bin/env bash
# Runs a Windows test program of this build under wine with the display of
# scripts/with-xvfb.sh. Wine's desktop belongs to the prefix's wineserver and
# keeps the display of the process that started it, so a server left over from
# the tests without a display is waited out first.
#
# Usage: with-xvfb.sh with_wine_display.sh WINE_RUNNER PROGRAM [ARGS...]
set -euo pipefail
runner="$1"
shift
"$(dirname "$runner")/wineserver-run.sh" -w 2>/dev/null || true
exec "$runner" "$@"
