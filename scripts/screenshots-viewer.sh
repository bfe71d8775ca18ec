#!/usr/bin/env bash
# Takes the screenshots of the viewer under a fresh X server with a window
# manager, and writes them into docs/ (viewer-typewriter.png,
# viewer-staffroll.png, viewer-plain.png).
# Usage: scripts/screenshots-viewer.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$top/build}"
cmake -S "$top" -B "$dir" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target tegami_viewer_shots
"$top/scripts/with-xvfb.sh" --wm "$dir/tests/viewer/tegami_viewer_shots" "$top/docs"
