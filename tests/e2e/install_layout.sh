#!/usr/bin/env bash
# Installs the build as a user would and checks what a desktop needs: the
# program in a folder of its own with links in bin/, the icons, the manual
# pages, the AppStream data, the type of .dtrs files and a desktop entry that
# opens them; then that the uninstall takes away exactly that.
# Usage: install_layout.sh BUILD_DIR
set -euo pipefail
build="$1"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
scratch="$(mktemp -d /tmp/tegami-install-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# Under sudo, an install into the (scratch) home would be refused as one for
# root alone; this test installs as whoever runs it.
unset SUDO_USER

# The prefix is the home of whoever installs, taken now, not when configuring.
home="$scratch/home"
mkdir -p "$home/.local/share/applications"
touch "$home/.local/share/applications/other.desktop"
HOME="$home" cmake --install "$build" >/dev/null
prefix="$home/.local"

for program in tegami tegami-keygen; do
  [[ -x "$prefix/lib/tegami/$program" ]] || fail "no $program in lib/tegami"
  [[ "$(readlink "$prefix/bin/$program")" == "../lib/tegami/$program" ]] || fail "bin/$program is not a link to lib/tegami"
  gzip -t "$prefix/share/man/man1/$program.1.gz" || fail "no manual page $program.1.gz"
done
for file in icons/hicolor/scalable/apps/tegami.svg icons/hicolor/48x48/apps/tegami.png \
            icons/hicolor/scalable/mimetypes/application-x-tegami.svg \
            icons/hicolor/48x48/mimetypes/application-x-tegami.png \
            mime/packages/tegami.xml metainfo/org.example.Tegami.metainfo.xml; do
  [[ -f "$prefix/share/$file" ]] || fail "no share/$file"
done
# An install under the home is no system-wide one: the program keeps its
# files beside itself there. One into /usr is marked as system-wide.
[[ ! -e "$prefix/lib/tegami/system-wide-install" ]] || fail "a user's install is marked as system-wide"
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr --component Runtime >/dev/null
[[ -f "$scratch/stage/usr/lib/tegami/system-wide-install" ]] || fail "an install into /usr is not marked as system-wide"
entry="$prefix/share/applications/tegami.desktop"
[[ -f "$entry" ]] || fail "no desktop entry"
grep -qx "Exec=$prefix/bin/tegami %f" "$entry" || fail "desktop entry runs $(grep Exec= "$entry")"
grep -qx "MimeType=application/x-tegami;" "$entry" || fail "desktop entry opens no .dtrs files"
grep -qx "Name\[ja\]=手紙" "$entry" || fail "desktop entry has no Japanese name"
desktop-file-validate "$entry" || fail "desktop entry does not validate"

# The desktop knows the type of a received letter and what opens it.
export XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME="$home/.config"
touch "$scratch/letter.dtrs"
type="$(HOME="$home" xdg-mime query filetype "$scratch/letter.dtrs")"
[[ "$type" == "application/x-tegami" ]] || fail "xdg-mime names the type of letter.dtrs $type"
default="$(HOME="$home" xdg-mime query default application/x-tegami)"
[[ "$default" == "tegami.desktop" ]] || fail "xdg-mime opens application/x-tegami with '$default'"

# A second install over the first, then the uninstall: only the user's
# settings beside the program and what was there before stay.
HOME="$home" cmake --install "$build" >/dev/null
printf ' 100 \r\n 50 \r\n' >"$prefix/lib/tegami/設定"
HOME="$home" "$top/scripts/uninstall.sh" >/dev/null
left="$(cd "$home" && find . -mindepth 1 | sort | tr '\n' ' ')"
expected="./.local ./.local/lib ./.local/lib/tegami ./.local/lib/tegami/設定 ./.local/share ./.local/share/applications ./.local/share/applications/other.desktop "
[[ "$left" == "$expected" ]] || fail "the uninstall left: $left"

# As root, an install into a folder of another user is refused.
if [[ $(id -u) -eq 0 ]] && id nobody >/dev/null 2>&1; then
  mkdir "$scratch/theirs"
  chown nobody "$scratch/theirs"
  if output="$(cmake --install "$build" --prefix "$scratch/theirs/.local" 2>&1)"; then
    fail "root installed into a folder of nobody's"
  fi
  grep -q "Refusing to install as root" <<<"$output" || fail "no clear refusal: $output"
  [[ -z "$(ls -A "$scratch/theirs")" ]] || fail "the refused install wrote files"
fi
echo "install layout: passed"
