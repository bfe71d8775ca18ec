#!/usr/bin/env bash
# Renders the program's icon, resources/tegami.svg, into the PNG sizes that the
# windows use (resources/tegami-SIZE.png). Run it after changing the SVG and
# commit the PNGs; it needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for size in 16 32 48 256; do
  rsvg-convert -w "$size" -h "$size" "$top/resources/tegami.svg" -o "$top/resources/tegami-$size.png"
done
