#!/usr/bin/env bash
# End-to-end: a shared copy whose program folder its user cannot write serves
# the settings and the group key that an administrator put beside it, and
# writes nothing for the user while it only reads. Installs the build into a
# scratch prefix, puts a 設定 and a group key made by tegami-keygen into the
# program's folder, and opens a letter of the group from the command line as
# an ordinary user (nobody, when this runs as root) with a scratch home.
# Usage: shared_copy_files.sh BUILD_DIR MESSAGE_WRITER ARTEFACT_DIR
# Run inside scripts/with-xvfb.sh --wm.
set -euo pipefail
build="$1"
writer="$2"
artefacts="$3"
mkdir -p "$artefacts"
failure_shot=shared-copy-failure.png
# shellcheck source=x11_driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_driver.sh"
# shellcheck source=scratch_install.sh
source "$(dirname "${BASH_SOURCE[0]}")/scratch_install.sh"

install_into_scratch "$build" shared
folder="$prefix/lib/tegami"

step "an administrator puts the speeds and the group's key beside the program"
printf ' 0 \r\n 0 \r\n' >"$folder/設定"
"$prefix/bin/tegami-keygen" "$folder/鍵" >/dev/null
chmod 644 "$folder/鍵"  # shared with every user of the copy
letter="$scratch/letter.dtrs"
"$writer" "$letter" 3 2 "" "幹事" "グループの手紙" "$folder/鍵"
chmod 644 "$letter"
as_ordinary_user "$folder"

step "a user opens a letter of the group"
"${as_user[@]}" env -u XDG_CONFIG_HOME HOME="$home" "$prefix/bin/tegami" "$letter" &
pid=$!
wait_window "$letter" >/dev/null  # the viewer's caption: the letter read with the group's key
[[ ! -e "$home/.config/tegami" ]] ||
  fail "the settings beside the program were passed over: $(ls -A "$home/.config/tegami")"
[[ "$(ls -A "$folder" | sort | tr '\n' ' ')" == "install-manifest tegami tegami-keygen 設定 鍵 " ]] ||
  fail "the program's folder changed: $(ls -A "$folder")"
echo "shared copy files: passed"
