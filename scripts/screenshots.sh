#!/usr/bin/env bash
# Takes the screenshots in docs/ under a fresh X server with a window manager:
# the main window and the save options (composer-*.png), and the viewer's
# typewriter display and staff roll half-way, a long plain display and the
# preview of 設定's 「試す」 (viewer-*.png). Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$top/build}"
cmake -S "$top" -B "$dir" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target tegami_composer_shots tegami_viewer_shots
"$top/scripts/with-xvfb.sh" --wm "$dir/tests/composer/tegami_composer_shots" "$top/docs"
"$top/scripts/with-xvfb.sh" --wm "$dir/tests/viewer/tegami_viewer_shots" "$top/docs"
