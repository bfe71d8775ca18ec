#!/usr/bin/env bash
# Builds the Debian package tegami_VERSION_ARCH.deb from a Release build in
# build-deb/ (or the folder given) with Debian's hardening flags, and checks
# it as a packager would: lintian, appstreamcli validate, desktop-file-validate
# and the package's layout. Prints the package's path last.
# Usage: scripts/package-deb.sh [BUILD_DIR [CMAKE ARGS...]]
#   e.g. -DTEGAMI_HOMEPAGE_URL=https://... -DTEGAMI_MAINTAINER="Name <mail>"
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$top/build-deb}"
shift || true
"$top/scripts/ensure-deps.sh" --package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTEGAMI_BUILD_TESTS=OFF -DTEGAMI_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@" >/dev/null
cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
rm -f "$dir"/tegami_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb="$(ls "$dir"/tegami_*.deb)"

echo "== lintian"
lintian --fail-on error,warning --display-info "$deb"
echo "== appstreamcli validate, desktop-file-validate"
unpacked="$(mktemp -d /tmp/tegami-deb-XXXXXX)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$unpacked/usr/share/applications/tegami.desktop"
echo "== layout"
"$top/tests/package/deb_layout.sh" "$deb"
echo "$deb"
