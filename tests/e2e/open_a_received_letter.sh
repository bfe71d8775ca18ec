#!/usr/bin/env bash
# End-to-end: a received letter opened from the command line, and the focus
# coming back to the window whose modal box closed, with the real program in
# a real X server under a window manager, driven through the keyboard
# (xdotool).
#
# Usage: open_a_received_letter.sh PROGRAM MESSAGE_WRITER ARTEFACT_DIR
# Run inside scripts/with-xvfb.sh --wm. On failure a screenshot of the whole
# screen is kept in ARTEFACT_DIR.
set -euo pipefail

program="$1"
writer="$2"
artefacts="$3"
mkdir -p "$artefacts"
work="$(mktemp -d /tmp/tegami-e2e-XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

failure_shot=e2e-open-failure.png
# shellcheck source=x11_driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_driver.sh"

step "--help and --version answer without a display and exit 0"
help=$(env -u DISPLAY "$program" --help) || fail "--help exited with $?"
grep -q "FILE" <<<"$help" || fail "--help does not name FILE: $help"
version=$(env -u DISPLAY "$program" --version) || fail "--version exited with $?"
[[ "$version" =~ ^tegami\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$version'"

# The program runs from a folder of its own, so that its settings file starts missing.
mkdir -p "$work/program" "$work/messages"
cp "$program" "$work/program/tegami"
letter="$work/messages/letter.dtrs"
"$writer" "$letter" 1 1 s3cret Alice 'Hello Bob.\nSee you at noon.'

step "tegami FILE, with a path relative to the working folder"
(cd "$work/messages" && exec "$work/program/tegami" letter.dtrs) &
pid=$!
pids+=("$pid")
main=$(wait_window "無題")
password=$(wait_window "PassWord")
[[ ! -e "$letter" ]] || fail "the file marked for erasing is still there at the password prompt"
answer_password "$password" s3cret
viewer=$(wait_window "$letter")     # the caption is the full path
step "the viewer plays the letter and refuses to close meanwhile"
wmctrl -i -c "$viewer"
sleep 0.5
is_open "$viewer" || fail "the viewer closed during the typewriter display"
closed=0
for _ in $(seq 1 40); do
  wmctrl -i -c "$viewer" 2>/dev/null || true
  sleep 0.5
  if ! is_open "$viewer"; then closed=1; break; fi
done
(( closed )) || fail "the viewer did not close after the display"

step "after the speed dialog's message, typed digits land in the box it names"
options=$(open_speed_dialog "$main")
keys ctrl+a
type_text "abc"
keys Return
message=$(wait_window "Tegami")
keys Return                         # OK of the message
wait_gone "$message"
wait_active "$options" "the speed dialog"
type_text "250"                     # the box's text is selected again: this replaces it
keys Return
wait_gone "$options"
expected=$(printf ' 250 \r\n 50 \r\n' | od -An -tx1)
actual=$(od -An -tx1 < "$work/program/設定")
[[ "$actual" == "$expected" ]] || fail "settings file holds$actual"

step "after a cancelled save dialog, 設定 is active and Enter presses its focused OK"
xdotool windowactivate --sync "$main"
keys ctrl+shift+s                   # 名前を付けて保存
save_option=$(wait_window "設定")
xdotool windowactivate --sync "$save_option"
click_in "$save_option" 100 210     # OK
save_dialog=$(wait_window "名前を付けて保存する")
keys Escape
wait_gone "$save_dialog"
wait_active "$save_option" "設定"
keys Return                         # the focused OK, once more
save_dialog=$(wait_window "名前を付けて保存する")
keys Escape
wait_gone "$save_dialog"
wmctrl -i -c "$save_option"
wait_gone "$save_option"

step "closing the main window ends the program"
wmctrl -i -c "$main"
ends_with_status_0 "$pid"

step "a FILE that does not exist gets the viewer's message; the program goes on"
"$work/program/tegami" "$work/messages/none.dtrs" &
pid=$!
pids+=("$pid")
main=$(wait_window "無題")
message=$(wait_window "Tegami")
keys Return
wait_gone "$message"
viewer=$(wait_window "OpenFile")   # empty, and closable at once
wmctrl -i -c "$viewer"
wait_gone "$viewer"
is_open "$main" || fail "the main window went away"
xdotool windowactivate --sync "$main"
keys ctrl+q                         # 閉じる
ends_with_status_0 "$pid"
echo "open a received letter: passed"
