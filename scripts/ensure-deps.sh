#!/usr/bin/env bash
# Installs the Debian packages that Tegami needs, when they are missing.
# Usage: scripts/ensure-deps.sh [--test] [--package] [--fuzz]
#   (none)     building and running the program
#   --test     also the test suite and the benchmarks
#   --package  also building and checking the .deb (scripts/package-deb.sh)
#   --fuzz     also the fuzzing build (clang)
set -euo pipefail

packages=(
  cmake g++ make
  qt6-base-dev libgl-dev qt6-translations-l10n
  fonts-ipafont-gothic fonts-ipafont-mincho
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick openbox wmctrl
  xdg-utils shared-mime-info desktop-file-utils libfile-mimeinfo-perl
  fusefat dosfstools fuse3
  dbus dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)
package_packages=(dpkg-dev file lintian appstream desktop-file-utils)
fuzz_packages=(clang libclang-rt-14-dev)

for option in "$@"; do
  case "$option" in
    --test) packages+=("${test_packages[@]}") ;;
    --package) packages+=("${package_packages[@]}") ;;
    --fuzz) packages+=("${fuzz_packages[@]}") ;;
    *) echo "usage: $0 [--test] [--package] [--fuzz]" >&2; exit 2 ;;
  esac
done

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "This machine has no apt-get. Install these packages (or your system's" >&2
  echo "equivalents) by hand, then run this command again:" >&2
  echo "  ${packages[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]]; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "These packages are missing and this user cannot install them (no root, no sudo):" >&2
  echo "  ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
