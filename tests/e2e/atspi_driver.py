"""Shared by the end-to-end scripts in Python: runs the real program under the
X server of DISPLAY with its accessibility bridge on, reads its windows
through AT-SPI (pyatspi) as a screen reader does, and drives them with
xdotool as a person at the keyboard and the mouse would.

A script calls setup(program, artefacts, failure_shot) first and cleanup()
at its end; it runs inside scripts/with-xvfb.sh --wm and dbus-run-session.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

SHOWN_STATES = ("active", "checkable", "checked", "editable", "focusable", "focused", "modal",
                "multi line", "read only", "single line", "sensitive", "showing")

artefacts = "."
failure_shot = "e2e-failure.png"
work = None
processes = []
print_trees = False


def setup(program, artefact_dir, shot, settings=b" 100 \r\n 50 \r\n"):
    """A scratch folder holding a copy of `program` with the settings file
    `settings`, and the accessibility bus with its registry, started before
    the program so that the program finds them."""
    global artefacts, failure_shot, work
    artefacts, failure_shot = artefact_dir, shot
    os.makedirs(artefacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="tegami-e2e-")
    os.makedirs(os.path.join(work, "program"))
    shutil.copy(program, os.path.join(work, "program", "tegami"))
    write_settings(settings)
    processes.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]))
    wait_for("accessibility registry", lambda: pyatspi.Registry.getDesktop(0) is not None)
    return work


def write_settings(settings):
    with open(settings_path(), "wb") as file:
        file.write(settings)


def settings_path():
    return os.path.join(work, "program", "設定")


def cleanup():
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
    if work is not None:
        shutil.rmtree(work, ignore_errors=True)


def start(*arguments):
    """Starts the program's copy with `arguments`, in the scratch folder."""
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([os.path.join(work, "program", "tegami"), *arguments], env=environment, cwd=work)
    processes.append(process)
    return process


def stop(process):
    process.terminate()
    process.wait(timeout=10)


def step(text):
    print("--", text, flush=True)


def fail(text):
    print("FAILED:", text, file=sys.stderr, flush=True)
    subprocess.run(["import", "-window", "root", os.path.join(artefacts, failure_shot)],
                   check=False)
    sys.exit(1)


def wait_for(what, probe, seconds=10.0):
    """Polls probe() until it gives something true; fails naming `what`."""
    end = time.monotonic() + seconds
    while True:
        try:
            found = probe()
        except Exception:  # a window or control going away while it is read
            found = None
        if found:
            return found
        if time.monotonic() > end:
            fail("no " + what)
        time.sleep(0.1)


def states(accessible):
    held = {pyatspi.stateToString(s) for s in accessible.getState().getStates()}
    return [s for s in SHOWN_STATES if s in held]


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def walk(accessible):
    yield accessible
    for child in children(accessible):
        if child is not None:
            yield from walk(child)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.name == "tegami":
            return app
    return None


def window(caption):
    app = application()
    if app is None:
        return None
    for top in children(app):
        if top is not None and top.name == caption and "showing" in states(top):
            return top
    return None


def find(root, role, name=None):
    for accessible in walk(root):
        if accessible.getRoleName() == role and (name is None or accessible.name == name):
            return accessible
    return None


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def table(title, root):
    rows = []
    for accessible in walk(root):
        if "showing" not in states(accessible) and accessible is not root:
            continue
        rows.append((accessible.getRoleName(), accessible.name, ", ".join(states(accessible))))
    if print_trees:
        print(f"\n{title}\n| role | name | states |\n|---|---|---|")
        for row in rows:
            print("| " + " | ".join(row) + " |")
    return rows


def expect_rows(rows, expected, where):
    """Each (role, name, states that must be held) is among the rows."""
    for role, name, wanted in expected:
        matching = [r for r in rows if r[0] == role and r[1] == name]
        if not matching:
            fail(f"{where}: no {role} named '{name}'; the tree holds {rows}")
        held = matching[0][2].split(", ")
        missing = [s for s in wanted if s not in held]
        if missing:
            fail(f"{where}: the {role} '{name}' lacks {missing}; it is {held}")


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)
    time.sleep(0.2)


def click(accessible):
    x, y, width, height = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")


def press(*keys):
    xdotool("key", "--clearmodifiers", "--delay", "60", *keys)


def activate(caption):
    """Activates the window and waits until the program itself says that it
    is active, so that keys pressed next reach it and not the window before."""
    window_id = x_window(caption)
    if window_id is None:
        fail(f"no X window titled '{caption}'")
    xdotool("windowactivate", "--sync", window_id)
    wait_for(f"window {caption} active", lambda: "active" in states(window(caption) or application()))


def open_by_keys(caption, keys, what, probe, tries=3):
    """Activates `caption`, presses `keys` and waits for probe(); on a loaded
    machine a key may still go astray while the window manager hands over
    the focus, so the keys are pressed again (after Escape, which closes any
    menu left open) up to `tries` times before the test fails."""
    for attempt in range(tries):
        activate(caption)
        press(*keys)
        end = time.monotonic() + 5.0
        while time.monotonic() < end:
            try:
                found = probe()
            except Exception:
                found = None
            if found:
                return found
            time.sleep(0.1)
        if attempt + 1 < tries:
            press("Escape")
    fail("no " + what)




def x_window(caption):
    """The X window id of the visible window titled `caption`."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + caption + "$"],
                         capture_output=True, text=True).stdout.split()
    return ids[0] if ids else None


def outer_position(caption):
    """The outer top-left corner of a window, its frame included."""
    window_id = x_window(caption)
    if window_id is None:
        fail(f"no X window titled '{caption}'")
    info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True, check=True).stdout
    values = {}
    for line in info.splitlines():
        if ":" in line:
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    extents = subprocess.run(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"], capture_output=True,
                             text=True).stdout
    left, _, top, _ = ([int(v) for v in extents.split("=")[1].split(",")] if "=" in extents else [0, 0, 0, 0])
    return x - left, y - top
