#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb) and stops the server after it.
# Usage: scripts/with-xvfb.sh [--wm] COMMAND [ARGS...]
# The command sees DISPLAY set to the new server; the screen is 1280x1024.
# With --wm a window manager (openbox) runs too, so windows get title bars and
# close requests (wmctrl -c) go through it as on a desktop.
set -euo pipefail
with_wm=0
if [[ "${1:-}" == "--wm" ]]; then with_wm=1; shift; fi
# The server picks a free display number itself and writes it to the file
# (-displayfd): two servers started at the same moment never share one, as
# they could when this script looked for a free number first.
number_file="$(mktemp /tmp/tegami-xvfb-XXXXXX)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 1 200); do
  [[ -s "$number_file" ]] && break
  kill -0 "$server" 2>/dev/null || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display=":$(tr -dc '0-9' <"$number_file")"
[[ "$display" != ":" ]] || { echo "with-xvfb: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY="$display"
unset QT_QPA_PLATFORM
if (( with_wm )); then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  trap 'kill $wm 2>/dev/null; kill $server 2>/dev/null; wait $server 2>/dev/null || true; rm -f "$number_file"' EXIT
  for _ in $(seq 1 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.05
  done
fi
"$@"
