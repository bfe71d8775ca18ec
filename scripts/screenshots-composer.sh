#!/usr/bin/env bash
# Takes the screenshots of the composer's two windows under a fresh X server
# with a window manager, and writes them into docs/ (composer-main.png,
# composer-saveoption.png). Usage: scripts/screenshots-composer.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$top/build}"
cmake -S "$top" -B "$dir" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target tegami_composer_shots
"$top/scripts/with-xvfb.sh" --wm "$dir/tests/composer/tegami_composer_shots" "$top/docs"
