#!/usr/bin/env bash
# End-to-end: the road of one message with the real program in a real X
# server, driven only through the keyboard and the mouse (xdotool), with the
# real Qt file dialogs, input box and message box.
#
# Usage: road_of_a_message.sh PROGRAM ARTEFACT_DIR [WINE_RUNNER]
# Run inside scripts/with-xvfb.sh --wm. On failure a screenshot of the whole
# screen is kept in ARTEFACT_DIR. A Windows PROGRAM (tegami.exe in the folder
# of the unzipped zip) runs with its whole folder under WINE_RUNNER (the
# wine-run.sh of scripts/build-windows.sh), and the paths it is given are
# Windows paths.
set -euo pipefail

program="$1"
artefacts="$2"
wine_runner="${3:-}"
mkdir -p "$artefacts"
work="$(mktemp -d /tmp/tegami-e2e-XXXXXX)"
trap 'rm -rf "$work"' EXIT

failure_shot=e2e-failure.png
# shellcheck source=x11_driver.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_driver.sh"

# The program runs from a folder of its own, so that its settings file starts missing.
mkdir -p "$work/program" "$work/messages"
if [[ -n "$wine_runner" ]]; then
  cp -r "$(dirname "$program")/." "$work/program/"
  start=("$wine_runner" "$work/program/$(basename "$program")")
  native() { printf 'Z:%s' "${1//\//\\}"; }
else
  cp "$program" "$work/program/tegami"
  start=("$work/program/tegami")
  native() { printf '%s' "$1"; }
fi
message="$work/messages/letter.dtrs"

step "start the program"
"${start[@]}" &
pid=$!
main=$(wait_window "無題")
xdotool windowactivate --sync "$main"
sleep 0.5

step "compose a name and a text"
type_text "Alice"                   # the name box has the focus at start
keys Tab
type_text "Hello Bob."
keys Return
type_text "See you at noon."

step "save with the staff roll, erasing and a password"
click_in "$main" 30 10              # the menu ファイル
keys Down Down Down Return          # 名前を付けて保存
save_option=$(wait_window "設定")
xdotool windowactivate --sync "$save_option"
click_in "$save_option" 50 45       # the label スタッフロール表示
click_in "$save_option" 50 108      # the label 消去する
click_in "$save_option" 60 175      # the password box
type_text "s3cret"
click_in "$save_option" 100 210     # OK
save_dialog=$(wait_window "名前を付けて保存する")
xdotool windowactivate --sync "$save_dialog"
type_text "$(native "$message")"
keys Return
wait_gone "$save_dialog"
wait_gone "$save_option"
[[ -s "$message" ]] || fail "no message file at $message"

step "the main window's caption is the path"
caption="$(xdotool getwindowname "$main")"
[[ "${caption//\\//}" == "$(native "$message" | tr '\\' /)" ]] || fail "caption is '$caption'"

step "open it in the viewer"
xdotool windowactivate --sync "$main"
click_in "$main" 30 10              # the menu ファイル
keys Down Down Return               # 開く
open_dialog=$(wait_window "ファイルを開く")
xdotool windowactivate --sync "$open_dialog"
type_text "$(native "$message")"
keys Return
password=$(wait_window "PassWord")
step "the file marked for erasing is gone before the password is asked"
[[ ! -e "$message" ]] || fail "the message file was not erased"
[[ "$(tr -d '\r' < "$work/program/設定" | tr '\n' '|')" == " 100 | 50 |" ]] || fail "settings file not created with 100 and 50"
answer_password "$password" s3cret

viewer=""
for _ in $(seq 1 50); do
  for candidate in $(xdotool search --onlyvisible --name "letter.dtrs" 2>/dev/null); do
    [[ "$candidate" != "$main" ]] && viewer="$candidate"
  done
  [[ -n "$viewer" ]] && break
  sleep 0.1
done
[[ -n "$viewer" ]] || fail "the viewer did not show itself"

step "a close request during the roll is refused"
started=$(date +%s%N)
sleep 1
wmctrl -i -c "$viewer"
sleep 1
is_open "$viewer" || fail "the viewer closed during the staff roll"
import -window root "$artefacts/e2e-staff-roll.png" 2>/dev/null || true

step "a close request after the roll succeeds"
closed=0
for _ in $(seq 1 60); do
  wmctrl -i -c "$viewer" 2>/dev/null || true
  sleep 0.5
  if ! is_open "$viewer"; then closed=1; break; fi
done
(( closed )) || fail "the viewer did not close after the staff roll"
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
# More than 200 frames at 50 ms each: the roll lasts about ten seconds.
(( elapsed_ms > 8000 )) || fail "the viewer closed after $elapsed_ms ms, before the roll could have ended"

step "the speed dialog changes the delays"
options=$(open_speed_dialog "$main")
keys ctrl+a
type_text "250"
keys Tab ctrl+a
type_text "30"
keys Return
wait_gone "$options"
expected=$(printf ' 250 \r\n 30 \r\n' | od -An -tx1)
actual=$(od -An -tx1 < "$work/program/設定")
[[ "$actual" == "$expected" ]] || fail "settings file holds$actual"

step "closing the main window ends the program"
wmctrl -i -c "$main"
ends_with_status_0 "$pid"
echo "the road of one message: passed"
