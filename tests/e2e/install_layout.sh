#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs:
# the program in a folder of its own with links in bin/, the icons and a
# desktop entry that names the installed program.
# Usage: install_layout.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d /tmp/tegami-install-XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in tegami tegami-keygen; do
  [[ -x "$prefix/lib/tegami/$program" ]] || fail "no $program in lib/tegami"
  [[ "$(readlink "$prefix/bin/$program")" == "../lib/tegami/$program" ]] || fail "bin/$program is not a link to lib/tegami"
done
[[ -f "$prefix/share/icons/hicolor/scalable/apps/tegami.svg" ]] || fail "no scalable icon"
[[ -f "$prefix/share/icons/hicolor/48x48/apps/tegami.png" ]] || fail "no 48x48 icon"
entry="$prefix/share/applications/tegami.desktop"
[[ -f "$entry" ]] || fail "no desktop entry"
grep -qx "Exec=$prefix/bin/tegami" "$entry" || fail "desktop entry runs $(grep Exec= "$entry")"
grep -qx "Name\[ja\]=手紙" "$entry" || fail "desktop entry has no Japanese name"
grep -qx "Categories=Utility;" "$entry" || fail "desktop entry is not in Utility"
echo "install layout: passed"
