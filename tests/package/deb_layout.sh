#!/usr/bin/env bash
# Unpacks a Tegami .deb into a scratch root (dpkg -x) and checks its layout
# and its control data.
# Usage: deb_layout.sh PACKAGE.deb
set -euo pipefail
deb="$1"
root="$(mktemp -d /tmp/tegami-deb-root-XXXXXX)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

dpkg -x "$deb" "$root"
for program in tegami tegami-keygen; do
  [[ -x "$root/usr/lib/tegami/$program" ]] || fail "no /usr/lib/tegami/$program"
  [[ "$(readlink "$root/usr/bin/$program")" == "../lib/tegami/$program" ]] || fail "/usr/bin/$program is no link to it"
  file -b "$root/usr/lib/tegami/$program" | grep -q ', stripped' || fail "$program is not stripped"
  gzip -t "$root/usr/share/man/man1/$program.1.gz" || fail "no manual page $program(1)"
done
# The program never writes into /usr/lib/tegami, not even as root.
[[ -f "$root/usr/lib/tegami/system-wide-install" ]] || fail "the package does not mark its program folder as system-wide"
for file in applications/tegami.desktop mime/packages/tegami.xml metainfo/org.example.Tegami.metainfo.xml \
            icons/hicolor/scalable/apps/tegami.svg icons/hicolor/48x48/apps/tegami.png \
            icons/hicolor/scalable/mimetypes/application-x-tegami.svg doc/tegami/copyright doc/tegami/changelog.gz; do
  [[ -f "$root/usr/share/$file" ]] || fail "no /usr/share/$file"
done
grep -qx 'Exec=/usr/bin/tegami %f' "$root/usr/share/applications/tegami.desktop" || fail "the desktop entry runs no /usr/bin/tegami %f"
grep -q '<caption>Staff roll</caption>' "$root/usr/share/metainfo/org.example.Tegami.metainfo.xml" || fail "no screenshot captions"

# Nothing of an install in place: no manifest, no generated MIME database,
# nothing outside /usr.
[[ ! -e "$root/usr/lib/tegami/install-manifest" ]] || fail "the package holds an install manifest"
[[ ! -e "$root/usr/share/mime/mime.cache" ]] || fail "the package holds a MIME database"
[[ "$(ls "$root")" == "usr" ]] || fail "the package installs outside /usr: $(ls "$root")"

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libc6 libstdc++6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[[ "$(dpkg-deb -f "$deb" Package)" == tegami ]] || fail "the package is not called tegami"
echo "deb layout: passed"
