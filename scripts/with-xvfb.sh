#!/usr/bin/env bash
# Runs a command inside a fresh X server (Xvfb) and stops the server after it.
# Usage: scripts/with-xvfb.sh COMMAND [ARGS...]
# The command sees DISPLAY set to the new server; the screen is 1280x1024.
set -euo pipefail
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
"$@"
