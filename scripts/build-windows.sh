#!/usr/bin/env bash
# Cross-builds Tegami for 64-bit Windows on Debian and makes the installer
# DIR/tegami-VERSION-x64.msi and the portable zip DIR/tegami-windows-x64.zip.
# Usage: scripts/build-windows.sh [DIR]
#
# It installs what is missing (the mingw-w64 toolchain, wine, Qt's Debian
# source), builds a trimmed Qt for Windows once into a cache kept outside the
# work tree (${XDG_CACHE_HOME:-~/.cache}/tegami/windows, reused while its
# configuration is unchanged), builds GoogleTest for mingw, then Tegami and its
# tests with cmake/MingwW64Toolchain.cmake. The tests run under wine:
#   cd DIR && ctest --timeout 300
# TEGAMI_QT_JOBS sets the build jobs for Qt (at most 10 by default);
# CMAKE_BUILD_PARALLEL_LEVEL those for Tegami.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$top/build-windows}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
toolchain="$top/cmake/MingwW64Toolchain.cmake"
triplet=x86_64-w64-mingw32
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tegami/windows"
cores="$(nproc)"
qt_jobs="${TEGAMI_QT_JOBS:-$((cores < 10 ? cores : 10))}"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$cores}"

say() { echo "== build-windows: $*"; }

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  sudo=(false)
fi
export DEBIAN_FRONTEND=noninteractive

# --- packages -----------------------------------------------------------------
packages=(
  cmake ninja-build make g++ dpkg-dev zip python3 msitools wixl
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 locales xvfb
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n googletest
  fonts-ipafont-gothic fonts-ipafont-mincho
)
missing=()
for p in "${packages[@]}"; do
  if [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]]; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  say "installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Japanese in wine's message boxes and file dialogs needs the locale.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  say "generating the ja_JP.UTF-8 locale"
  if ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen >/dev/null
fi

# --- Qt for Windows -------------------------------------------------------------
# The Qt sources are Debian's own, at the version of the installed host Qt whose
# tools (moc, rcc, uic) the cross-build uses.
qt_version="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"
qt_upstream="${qt_version%%+*}"
qt_upstream="${qt_upstream#*:}"
qt_configure=(
  -xplatform win32-g++ -device-option CROSS_COMPILE=$triplet-
  -qt-host-path /usr -release -opensource -confirm-license
  -nomake tests -nomake examples -no-opengl -no-dbus
  -no-feature-sql -no-feature-network -no-feature-printsupport
  -no-feature-concurrent -no-feature-xml -no-feature-tabletevent
  -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -qt-doubleconversion
)
key="$( { echo "$qt_version"; printf '%s\n' "${qt_configure[@]}"; cat "$toolchain";
          $triplet-g++-posix --version | head -1; } | sha256sum | cut -c1-16)"
qt="$cache/qt-$qt_upstream-$key"

add_deb_src() {
  # A deb-src entry for every enabled Debian entry of the machine's own apt
  # sources: the same URIs, suites and components, so no mirror is named here.
  local codename out
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  out="$(mktemp)"
  python3 - "$codename" "$out" <<'PY'
import glob, re, sys
codename, out = sys.argv[1], sys.argv[2]
entries = []
def ours(suites):
    return any(s == codename or s.startswith(codename + "-") for s in suites)
for path in glob.glob("/etc/apt/sources.list.d/*.sources"):
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            k, v = line.split(":", 1)
            fields[k.strip().lower()] = v.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        suites = fields.get("suites", "").split()
        if ours(suites):
            entries.append((fields["uris"], " ".join(suites), fields.get("components", "main"),
                            fields.get("signed-by", "")))
for path in ["/etc/apt/sources.list"] + glob.glob("/etc/apt/sources.list.d/*.list"):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        m = re.match(r"^\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)$", line)
        if m and ours([m.group(3)]):
            signed = re.search(r"signed-by=(\S+?)\]?(\s|$)", m.group(1) or "")
            entries.append((m.group(2), m.group(3), m.group(4).strip(), signed.group(1) if signed else ""))
with open(out, "w") as f:
    for uris, suites, components, signed in entries:
        f.write(f"Types: deb-src\nURIs: {uris}\nSuites: {suites}\nComponents: {components}\n")
        if signed:
            f.write(f"Signed-By: {signed}\n")
        f.write("\n")
PY
  if [[ ! -s "$out" ]]; then
    echo "build-windows: no Debian entry in /etc/apt/sources* to derive a deb-src entry from;" >&2
    echo "add a deb-src line for your Debian mirror by hand, then run this again." >&2
    exit 1
  fi
  say "adding /etc/apt/sources.list.d/tegami-deb-src.sources"
  "${sudo[@]}" install -m 644 "$out" /etc/apt/sources.list.d/tegami-deb-src.sources
  rm -f "$out"
  "${sudo[@]}" apt-get update -qq
}

build_qt() {
  local work="$cache/work-$key"
  rm -rf "$work" && mkdir -p "$work/src"
  if [[ -z "$(apt-cache showsrc "qt6-base=$qt_version" 2>/dev/null | grep -m1 '^Package:')" ]]; then
    add_deb_src
  fi
  say "fetching Debian's qt6-base $qt_version source"
  (cd "$work/src" && apt-get source -qq --only-source "qt6-base=$qt_version" >/dev/null)
  local source
  source="$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -1)"
  say "configuring Qt $qt_upstream for Windows (logs in $work)"
  mkdir -p "$work/build"
  local started=$SECONDS
  (cd "$work/build" && "$source/configure" "${qt_configure[@]}" -prefix "$qt.partial" \
      -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      >"$work/configure.log" 2>&1) || { tail -40 "$work/configure.log" >&2; exit 1; }
  say "building Qt with $qt_jobs jobs"
  cmake --build "$work/build" --parallel "$qt_jobs" >"$work/build.log" 2>&1 \
    || { tail -40 "$work/build.log" >&2; exit 1; }
  rm -rf "$qt.partial"
  cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -40 "$work/install.log" >&2; exit 1; }
  # Qt's installed text files (CMake files, qmake's settings) name the folder
  # they were installed to; its libraries find their folder themselves.
  grep -rlIF "$qt.partial" "$qt.partial" 2>/dev/null | while read -r f; do
    sed -i "s|$qt.partial|$qt|g" "$f"
  done
  mv "$qt.partial" "$qt"
  say "Qt built in $((SECONDS - started)) s; $(du -sh "$qt" | cut -f1) in $qt"
  rm -rf "$work"
}

if [[ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]]; then
  mkdir -p "$cache"
  build_qt
else
  say "reusing Qt in $qt"
fi

# Qt's own Japanese texts, where QLibraryInfo looks for them (the tests use
# the Qt folder as it is; the zip has its own qt.conf).
mkdir -p "$qt/translations"
cp -u /usr/share/qt6/translations/qtbase_ja.qm "$qt/translations/"

# --- GoogleTest for mingw -------------------------------------------------------
gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
gtest="$cache/googletest-$gtest_version-$(cat "$toolchain" | sha256sum | cut -c1-16)"
if [[ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]]; then
  say "building GoogleTest $gtest_version for mingw"
  rm -rf "$gtest.build" "$gtest"
  cmake -S /usr/src/googletest -B "$gtest.build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$gtest.build" --parallel "$jobs" >/dev/null
  cmake --install "$gtest.build" >/dev/null
  rm -rf "$gtest.build"
fi

# --- Tegami ---------------------------------------------------------------------
wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine="$(command -v wine64 || command -v wine)"
wineserver="$(dirname "$(readlink -f "$wine")")/wineserver"
runtime="$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)")"
winpthread="$($triplet-g++-posix -print-file-name=libwinpthread-1.dll)"
winpthread="$(dirname "$winpthread")"

winpath() { local p="${1//\//\\}"; echo "Z:$p"; }
# Tests under wine find the Qt and MinGW DLLs through WINEPATH, in a wine
# prefix of the build's own.
cat >"$dir/wine-run.sh" <<EOF
#!/usr/bin/env bash
# Runs a Windows program of this build under wine (made by scripts/build-windows.sh).
export WINEPREFIX="\${TEGAMI_WINEPREFIX:-$dir/wineprefix}"
export WINEDEBUG="\${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="\${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEPATH="$(winpath "$qt/bin");$(winpath "$runtime");$(winpath "$winpthread")"
export LANG="\${TEGAMI_WINE_LANG:-ja_JP.UTF-8}"
exec "$wine" "\$@"
EOF
chmod +x "$dir/wine-run.sh"
# The wineserver of the same wine on the same prefix, for the tests that wait
# for it or stop it.
cat >"$dir/wineserver-run.sh" <<EOF
#!/usr/bin/env bash
# Runs the wineserver of this build's wine prefix (made by scripts/build-windows.sh).
export WINEPREFIX="\${TEGAMI_WINEPREFIX:-$dir/wineprefix}"
exec "$wineserver" "\$@"
EOF
chmod +x "$dir/wineserver-run.sh"
# The Japanese fonts that the Linux tests use, gathered in one folder.
mkdir -p "$dir/fonts"
find /usr/share/fonts -name 'ipa*.ttf' -exec ln -sf {} "$dir/fonts/" \;
if [[ ! -f "$dir/wineprefix/system.reg" ]]; then
  say "making the wine prefix"
  WINEPREFIX="$dir/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >/dev/null 2>&1 || true
  WINEPREFIX="$dir/wineprefix" "$wineserver" -w 2>/dev/null || true
fi

# Wine passes no QT_ variable from Linux to a Windows program; those that the
# tests need go into the prefix's own environment. Qt's offscreen platform on
# Windows reads its fonts from one folder, not the system's.
wine_environment() {
  WINEPREFIX="$dir/wineprefix" WINEDEBUG=-all "$wine" reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null 2>&1
}
wine_environment QT_PLUGIN_PATH "$(winpath "$qt/plugins")"
wine_environment QT_QPA_FONTDIR "$(winpath "$dir/fonts")"
WINEPREFIX="$dir/wineprefix" "$wineserver" -w 2>/dev/null || true

say "building Tegami"
cmake -S "$top" -B "$dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$qt;$gtest" -DCMAKE_PREFIX_PATH="$qt;$gtest" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$dir/wine-run.sh" \
  -DTEGAMI_BUILD_BENCH=OFF -DTEGAMI_WINDOWS_QT="$qt" >/dev/null
cmake --build "$dir" --parallel "$jobs"

# --- the zip --------------------------------------------------------------------
say "making tegami-windows-x64.zip"
stage="$dir/zip/tegami"
work_notice="$dir/zip/sources.txt"
rm -rf "$dir/zip" && mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$dir/tegami.exe" "$dir/tegami-keygen.exe" "$stage/"
for m in Core Gui Widgets; do cp "$qt/bin/Qt6$m.dll" "$stage/"; done
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/"*.dll "$stage/styles/"
cp /usr/share/qt6/translations/qtbase_ja.qm "$stage/translations/"
cp "$runtime/libstdc++-6.dll" "$runtime/libgcc_s_seh-1.dll" "$winpthread/libwinpthread-1.dll" "$stage/"
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$stage/qt.conf"
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec $triplet-strip --strip-unneeded {} +
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")"
# Text files as Windows' editors read them: UTF-8 with a byte order mark, CR LF.
windows_text() { printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$version/g" -e 's/\r*$/\r/' "$1"; }
windows_text "$top/resources/windows/README.txt" >"$stage/README.txt"
# The licence of everything the folder ships: Tegami's own; Qt's (its Debian
# copyright file, which covers the bundled third-party code too, and the
# LGPL-3 with the GPL-3 that it builds on); the GCC runtime's (GPL-3 with the
# runtime library exception) and winpthreads' (in mingw-w64's copyright file).
mkdir -p "$stage/licenses"
windows_text "$top/LICENSE" >"$stage/licenses/Tegami-LICENSE.txt"
windows_text /usr/share/doc/libqt6core6/copyright >"$stage/licenses/Qt-copyright.txt"
windows_text /usr/share/common-licenses/LGPL-3 >"$stage/licenses/LGPL-3.txt"
windows_text /usr/share/common-licenses/GPL-3 >"$stage/licenses/GPL-3.txt"
windows_text /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright >"$stage/licenses/GCC-runtime-copyright.txt"
windows_text /usr/share/doc/mingw-w64-x86-64-dev/copyright >"$stage/licenses/mingw-w64-winpthreads-copyright.txt"
# Where the source of each shipped library is: the Debian source packages
# that they were built from.
source_of() { dpkg-query -W -f='${source:Package} ${source:Version} (binary package ${Package} ${Version})' "$1"; }
{
  echo "The libraries in this folder other than Tegami's own, and the source they come from."
  echo
  echo "Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms\\qwindows.dll, styles\\*.dll:"
  echo "  Qt $qt_upstream under the GNU LGPL version 3 (LGPL-3.txt, GPL-3.txt, Qt-copyright.txt),"
  echo "  built from Debian's source package qt6-base $qt_version (apt-get source qt6-base=$qt_version)"
  echo "  by Tegami's scripts/build-windows.sh with these configure options:"
  echo "    ${qt_configure[*]}" | fold -s -w 96 | sed '2,$s/^/    /'
  echo "  You may replace them with your own build of the same Qt version."
  echo
  echo "libstdc++-6.dll, libgcc_s_seh-1.dll:"
  echo "  the GCC runtime under the GNU GPL version 3 with the GCC Runtime Library Exception"
  echo "  (GPL-3.txt, GCC-runtime-copyright.txt), from Debian: $(source_of gcc-mingw-w64-x86-64-posix-runtime)."
  echo
  echo "libwinpthread-1.dll:"
  echo "  winpthreads of mingw-w64 under the MIT and BSD licences in mingw-w64-winpthreads-copyright.txt,"
  echo "  from Debian: $(source_of mingw-w64-x86-64-dev)."
  echo
  echo "Debian keeps the source of every package version it has shipped at its snapshot archive."
} >"$work_notice"
windows_text "$work_notice" >"$stage/licenses/SOURCES.txt"
rm -f "$work_notice"
rm -f "$dir/tegami-windows-x64.zip"
(cd "$dir/zip" && zip -qr -X "$dir/tegami-windows-x64.zip" tegami)
say "$(du -h "$dir/tegami-windows-x64.zip" | cut -f1) $dir/tegami-windows-x64.zip"

# --- the installer --------------------------------------------------------------
say "making tegami-$version-x64.msi"
rm -f "$dir"/tegami-*-x64.msi
"$top/scripts/make-msi.sh" "$stage" "$version" "$dir/tegami-$version-x64.msi"
say "$(du -h "$dir/tegami-$version-x64.msi" | cut -f1) $dir/tegami-$version-x64.msi"
