#!/usr/bin/env bash
# Renders the program's icon, resources/tegami.svg, into the PNG sizes that the
# windows, the desktop and the Windows icon files use
# (resources/tegami-SIZE.png), and the icon of its message files,
# resources/application-x-tegami.svg, likewise. Run it after changing an SVG
# and commit the PNGs; it needs rsvg-convert (Debian package librsvg2-bin).
# The Windows build packs them into .ico files (scripts/pack-icon.py).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for icon in tegami application-x-tegami; do
  for size in 16 24 32 48 256; do
    rsvg-convert -w "$size" -h "$size" "$top/resources/$icon.svg" -o "$top/resources/$icon-$size.png"
  done
done
