# Shared by the end-to-end scripts: drives windows of a real X server through
# xdotool, the way a person at the keyboard and the mouse would. Sourced, not
# run. Before sourcing, the script sets `artefacts` (the folder for the
# screenshot of a failure) and `failure_shot` (its file name); `wine_runner`,
# when set, says that the program runs under wine.

step() { echo "-- $*"; }

# Stops the test with a screenshot of the whole screen and the window list.
fail() {
  echo "FAILED: $*" >&2
  import -window root "$artefacts/$failure_shot" 2>/dev/null || true
  wmctrl -l >&2 || true
  echo "screenshot: $artefacts/$failure_shot" >&2
  exit 1
}

# Waits until a window with exactly this title is mapped; prints its id.
wait_window() {
  local title="$1" id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^$(printf '%s' "$title" | sed 's/[.[\*^$/]/\\&/g')\$" 2>/dev/null | head -n 1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window titled '$title'"
}

is_open() { xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }

wait_gone() {
  local id="$1"
  for _ in $(seq 1 100); do
    xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
    is_open "$id" || return 0
    sleep 0.1
  done
  fail "window $id is still open"
}

# Waits until window `id` is the active one (the window manager's answer),
# without activating it: the tests of the focus rely on that.
wait_active() {
  local id="$1" what="${2:-window $1}"
  for _ in $(seq 1 50); do
    [[ "$(xdotool getactivewindow 2>/dev/null || true)" == "$id" ]] && return 0
    sleep 0.1
  done
  fail "$what is not the active window; '$(xdotool getactivewindow getwindowname 2>/dev/null || true)' is"
}

# Clicks at (x, y) pixels inside the client area of window `id`. Wine draws
# the title bar and border of some windows itself, inside their X window
# (those have no frame from the window manager): their client area starts
# further in.
click_in() {
  local id="$1" x="$2" y="$3"
  if [[ -n "${wine_runner:-}" ]] && ! xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= .*[1-9]'; then
    x=$((x + ${TEGAMI_E2E_WINE_DX:-3})) y=$((y + ${TEGAMI_E2E_WINE_DY:-22}))
  fi
  xdotool mousemove --window "$id" "$x" "$y" click 1
  sleep 0.2
}

keys() { xdotool key --clearmodifiers --delay 60 "$@"; sleep 0.2; }
type_text() { xdotool type --clearmodifiers --delay 30 "$1"; sleep 0.2; }

# Opens 速度変更 from the menu オプション of the main window `main` and prints
# the dialog's id once it is the active window. On a busy machine the first
# click may come before the menu bar takes it: the menu is tried again until
# the dialog shows.
open_speed_dialog() {
  local main="$1" id=""
  for _ in 1 2 3 4 5; do
    xdotool windowactivate --sync "$main"
    wait_active "$main" "the main window"
    click_in "$main" 100 10   # the menu オプション
    keys Down Return          # 速度変更
    for _ in $(seq 1 30); do
      id=$(xdotool search --onlyvisible --name '^速度変更$' 2>/dev/null | head -n 1 || true)
      if [[ -n "$id" ]]; then
        xdotool windowactivate --sync "$id"
        wait_active "$id" "the speed dialog"
        echo "$id"
        return 0
      fi
      sleep 0.1
    done
    keys Escape
  done
  fail "no window titled '速度変更'"
}

# Answers the password prompt `id` with `text` and waits until it has closed.
answer_password() {
  xdotool windowactivate --sync "$1"
  type_text "$2"
  keys Return
  wait_gone "$1"
}

# Waits until the program of process `pid` has ended (within TRIES tenths of
# a second, 50 unless given) and fails unless it ended with status 0.
ends_with_status_0() {
  local pid="$1" tries="${2:-50}"
  for _ in $(seq 1 "$tries"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program is still running"
  local status=0
  wait "$pid" || status=$?
  (( status == 0 )) || fail "the program exited with status $status"
}
