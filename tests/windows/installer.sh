#!/usr/bin/env bash
# The installer in a fresh wine prefix, as a user without an administrator
# would run it:
# - msiexec /i … /qn puts the program into %LOCALAPPDATA%\Programs\Tegami, a
#   Start menu entry 「手紙 (Tegami)」, an entry in the installed programs and
#   the .dtrs type with its verb 開く for the user;
# - a received letter opens as a double-click opens it: through start, or,
#   where start does not look at the user's classes (wine 8), through the
#   verb's command line, read from the registry, as the shell would run it.
#   The letter is marked for erasing and has a password: it is gone when the
#   password is asked, and the viewer shows it;
# - a newer installer replaces the installation in place;
# - msiexec /x leaves no file and no registry entry of the installer behind,
#   and the settings file 設定 that the program made stays, as does a key
#   file 鍵 put beside it.
#
# Usage: installer.sh BUILD_DIR VERSION MESSAGE_WRITER ARTEFACT_DIR
# Run inside scripts/with-xvfb.sh --wm.
set -euo pipefail
dir="$1"
version="$2"
writer="$3"
artefacts="$4"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
mkdir -p "$artefacts"
work="$(mktemp -d /tmp/tegami-msi-XXXXXX)"
wine_runner="$dir/wine-run.sh"
export TEGAMI_WINEPREFIX="$work/prefix"
# No menu entries or file types of the Linux desktop from wine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$dir/wineserver-run.sh" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failure_shot=installer-failure.png
# shellcheck source=../e2e/x11_driver.sh
source "$top/tests/e2e/x11_driver.sh"

run() { "$wine_runner" "$@"; }
windows() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }
# A registry key as reg.exe exports it, in UTF-8; empty when there is none.
registry() {
  local file="$work/export.reg"
  rm -f "$file"
  run reg export "$1" "$(windows "$file")" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r'
}
msi="$dir/tegami-$version-x64.msi"
[[ -f "$msi" ]] || fail "no installer at $msi (made by scripts/build-windows.sh)"

step "a fresh prefix"
run wineboot -i >/dev/null 2>&1 || true
local_app_data="$(run cmd /c echo %LOCALAPPDATA% | tr -d '\r')"
app_data="$(run cmd /c echo %APPDATA% | tr -d '\r')"
installed="$(run winepath -u "$local_app_data\\Programs\\Tegami" | tr -d '\r')"
shortcut="$(run winepath -u "$app_data\\Microsoft\\Windows\\Start Menu\\Programs" | tr -d '\r')/手紙 (Tegami).lnk"

step "msiexec /i installs for the user"
run msiexec /i "$(windows "$msi")" /qn || fail "msiexec /i exited with $?"
expected_files="$(cd "$dir/zip/tegami" && find . -type f | LC_ALL=C sort)"
[[ "$(cd "$installed" && find . -type f | LC_ALL=C sort)" == "$expected_files" ]] \
  || fail "the installed files are not those of the zip: $(cd "$installed" && find . | sort)"
cmp -s "$installed/tegami.exe" "$dir/zip/tegami/tegami.exe" || fail "the installed tegami.exe differs"
[[ -f "$shortcut" ]] || fail "no Start menu entry at $shortcut"
arp="$(registry 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall')"
[[ "$(grep -c '^"DisplayName"="手紙 (Tegami)"$' <<<"$arp")" == 1 ]] || fail "no single entry in the installed programs"
grep -qx "\"DisplayVersion\"=\"$version\"" <<<"$arp" || fail "the installed programs do not list $version"

step "the registry holds the type and its verb"
type="$(registry 'HKCU\Software\Classes\.dtrs')"
grep -qx '@="Tegami.Message"' <<<"$type" || fail ".dtrs is not Tegami.Message: $type"
classes="$(registry 'HKCU\Software\Classes\Tegami.Message')"
exe_in_registry="$(sed 's/\\/\\\\/g' <<<"$local_app_data\\Programs\\Tegami\\tegami.exe")"
for line in '@="手紙のメッセージ"' '[HKEY_CURRENT_USER\Software\Classes\Tegami.Message\shell\open]' '@="開く"' \
            "@=\"\\\"$exe_in_registry\\\",1\"" "@=\"\\\"$exe_in_registry\\\" \\\"%1\\\"\""; do
  grep -qxF -- "$line" <<<"$classes" || fail "no line $line in: $classes"
done
# The verb's command line as the shell reads it from the registry: the
# default value of its key, unquoted as reg.exe quotes it.
command="$(registry 'HKCU\Software\Classes\Tegami.Message\shell\open\command' |
           python3 -c 'import sys, re
m = re.search(r"^@=\"(.*)\"$", sys.stdin.read(), re.M)
print(re.sub(r"\\(.)", r"\1", m.group(1)) if m else "")')"
[[ "$command" == "\"$local_app_data\\Programs\\Tegami\\tegami.exe\" \"%1\"" ]] || fail "the verb runs '$command'"

step "a double-click on a received letter"
letter="$work/letters/letter.dtrs"
mkdir -p "$work/letters"
run "$writer" "$(windows "$letter")" 1 1 s3cret Alice 'Hello Bob.' || fail "the letter was not written"
[[ -s "$letter" ]] || fail "no letter at $letter"
program="${command%% \"%1\"}"
program="${program#\"}"
program="${program%\"}"
# start, as a double-click does; where it cannot see the user's classes
# (wine 8), the registered verb's command line, as the shell would run it.
if run start "$(windows "$letter")" >/dev/null 2>&1; then
  started=start
else
  step "start does not see the user's classes: the registered verb's command line"
  started=verb
  run "$program" "$(windows "$letter")" &
  pids+=("$!")
fi
main=$(wait_window "無題")
password=$(wait_window "PassWord")
[[ ! -e "$letter" ]] || fail "the letter marked for erasing is still there when its password is asked"
answer_password "$password" s3cret
viewer=$(wait_window "$(windows "$letter")")
import -window root "$artefacts/installer-viewer.png" 2>/dev/null || true
wmctrl -i -c "$main"
if [[ "$started" == verb ]]; then
  ends_with_status_0 "${pids[0]}" 100
  pids=()
else
  wait_gone "$main"
fi
[[ -f "$installed/設定" ]] || fail "the program made no settings file in its folder"
# A key file that the user put beside the program.
printf 'key\n' >"$installed/鍵"

step "a newer installer replaces the installation"
newer="$(awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }' <<<"$version")"
"$top/scripts/make-msi.sh" "$dir/zip/tegami" "$newer" "$work/tegami-$newer-x64.msi" >/dev/null
run msiexec /i "$(windows "$work/tegami-$newer-x64.msi")" /qn || fail "msiexec /i of $newer exited with $?"
arp="$(registry 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall')"
[[ "$(grep -c '^"DisplayName"="手紙 (Tegami)"$' <<<"$arp")" == 1 ]] || fail "more than one installation: $arp"
grep -qx "\"DisplayVersion\"=\"$newer\"" <<<"$arp" || fail "the installed programs do not list $newer"
[[ "$(cd "$installed" && find . -type f ! -name 設定 ! -name 鍵 | LC_ALL=C sort)" == "$expected_files" ]] \
  || fail "the upgraded files are not those of the zip"
[[ -f "$installed/設定" && -f "$installed/鍵" ]] || fail "the upgrade removed the settings or the key file"

step "msiexec /x removes everything it installed and leaves 設定 and 鍵"
run msiexec /x "$(windows "$work/tegami-$newer-x64.msi")" /qn || fail "msiexec /x exited with $?"
[[ "$(cd "$installed" && find . | LC_ALL=C sort | tr '\n' ' ')" == ". ./設定 ./鍵 " ]] \
  || fail "left in the program's folder: $(cd "$installed" && find . | tr '\n' ' ')"
[[ ! -e "$shortcut" ]] || fail "the Start menu entry is still there"
for key in 'HKCU\Software\Classes\.dtrs' 'HKCU\Software\Classes\Tegami.Message' 'HKCU\Software\Tegami'; do
  [[ -z "$(registry "$key")" ]] || fail "the registry still holds $key"
done
grep -q '手紙 (Tegami)' <<<"$(registry 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall')" \
  && fail "the installed programs still list Tegami"
echo "the installer: passed"
