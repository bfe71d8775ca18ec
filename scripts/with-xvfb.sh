#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb) and stops the server after it.
# Usage: scripts/with-xvfb.sh [--wm] COMMAND [ARGS...]
# The command sees DISPLAY set to the new server; the screen is 1280x1024.
# With --wm a window manager (openbox) runs too, so windows get title bars and
# close requests (wmctrl -c) go through it as on a desktop.
set -euo pipefail
with_wm=0
if [[ "${1:-}" == "--wm" ]]; then with_wm=1; shift; fi
display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "with-xvfb: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [[ -e /tmp/.X11-unix/X${display#:} ]] && break
  sleep 0.05
done
export DISPLAY="$display"
unset QT_QPA_PLATFORM
if (( with_wm )); then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  trap 'kill $wm 2>/dev/null; kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.05
  done
fi
"$@"
