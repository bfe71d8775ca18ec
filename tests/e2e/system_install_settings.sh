#!/usr/bin/env bash
# End-to-end: a system-wide install, whose program folder its user cannot
# write, keeps the speeds in the user's configuration folder. Installs the
# build into a scratch prefix, runs the installed program as an ordinary user
# (nobody, when this runs as root) with a scratch home, and saves the speeds
# through 速度変更 with the keyboard.
# Usage: system_install_settings.sh BUILD_DIR ARTEFACT_DIR
# Run inside scripts/with-xvfb.sh --wm.
set -euo pipefail
build="$1"
artefacts="$2"
mkdir -p "$artefacts"
failure_shot=system-install-failure.png
# shellcheck source=x11_driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_driver.sh"
# shellcheck source=scratch_install.sh
source "$(dirname "${BASH_SOURCE[0]}")/scratch_install.sh"

install_into_scratch "$build" system
as_ordinary_user "$prefix/lib/tegami"

"${as_user[@]}" env -u XDG_CONFIG_HOME HOME="$home" "$prefix/bin/tegami" &
pid=$!
main=$(wait_window "無題")
options=$(open_speed_dialog "$main")
settings="$home/.config/tegami/設定"
for _ in $(seq 1 50); do [[ -f "$settings" ]] && break; sleep 0.1; done
[[ "$(od -An -c "$settings" | tr -s ' ')" == " 1 0 0 \r \n 5 0 \r \n" ]] ||
  fail "the defaults were not created in $settings: $(od -An -c "$settings" 2>&1)"
keys ctrl+a minus 5 Tab ctrl+a 0 Return
for _ in $(seq 1 50); do xdotool getwindowname "$options" >/dev/null 2>&1 && xwininfo -id "$options" | grep -q IsViewable || break; sleep 0.1; done
[[ "$(od -An -c "$settings" | tr -s ' ')" == " - 5 \r \n 0 \r \n" ]] ||
  fail "the speeds were not saved in $settings: $(od -An -c "$settings")"
[[ "$(ls -A "$prefix/lib/tegami" | sort | tr '\n' ' ')" == "install-manifest tegami tegami-keygen " ]] ||
  fail "the program's folder changed: $(ls -A "$prefix/lib/tegami")"
echo "system install settings: passed"
