#!/usr/bin/python3
"""End-to-end: what a screen reader finds in Tegami's windows.

Runs the real program under the X server of DISPLAY with its accessibility
bridge on, and reads every window through AT-SPI (pyatspi), as a screen reader
does: the roles, names and states of the controls, the option buttons' states
after a click, the viewer's text after a typewriter display and the events
that announce it as it grows.

Usage: screen_reader.py PROGRAM MESSAGE_WRITER ARTEFACT_DIR [--print-trees]
Run inside scripts/with-xvfb.sh --wm and dbus-run-session. With
--print-trees it prints each window's tree as a table (role, name, states).
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_driver  # noqa: E402
from atspi_driver import (activate, cleanup, click, fail, find, open_by_keys, press, setup, start, states, step, stop,  # noqa: E402
                          table, text_of, wait_for, window, expect_rows)

program, writer, artefacts = sys.argv[1:4]
atspi_driver.print_trees = "--print-trees" in sys.argv[4:]

try:
    # The typewriter at 150 ms a character.
    work = setup(program, artefacts, "e2e-screen-reader-failure.png", settings=b" 150 \r\n 0 \r\n")
    letter = os.path.join(work, "letter.dtrs")
    subprocess.run([writer, letter, "1", "2", "", "花子", "ab\\nc"], check=True)

    step("the main window is a frame with named boxes and two menus")
    tegami = start()
    main = wait_for("main window 無題", lambda: window("無題"))
    rows = table("FormMain (無題)", main)
    if main.getRoleName() != "frame":
        fail(f"the main window is a {main.getRoleName()}, not a frame")
    expect_rows(rows, [("frame", "無題", ["active"]),
                       ("text", "Name:", ["focusable", "focused", "editable"]),
                       ("text", "メッセージ", ["focusable", "editable"]),
                       ("menu bar", "", []),
                       ("menu item", "ファイル", []),
                       ("menu item", "オプション", [])], "the main window")

    step("設定 is a dialog of named radio buttons; a click selects one and clears the others")
    save_option = open_by_keys("無題", ["ctrl+shift+s"], "dialog 設定", lambda: window("設定"))
    rows = table("SaveOption (設定)", save_option)
    if save_option.getRoleName() != "dialog":
        fail(f"設定 is a {save_option.getRoleName()}, not a dialog")
    names = ["タイムスタンプ表示", "スタッフロール表示", "なし", "消去する", "消去しない"]
    expect_rows(rows, [("radio button", n, ["focusable"]) for n in names] +
                [("radio button", "なし", ["checked"]), ("radio button", "消去しない", ["checked"]),
                 ("password text", "PassWord", ["focusable", "editable"]),
                 ("push button", "OK", ["focusable"]), ("push button", "Cancel", ["focusable"])], "設定")
    radios = {n: find(save_option, "radio button", n) for n in names}
    for name, radio in radios.items():
        actions = radio.queryAction()
        if any(actions.getName(i) == "Toggle" for i in range(actions.nActions)):
            fail(f"the option '{name}' offers Toggle, as a check box does")
        if radio.queryComponent() is None or not radio.description:
            fail(f"the option '{name}' has no description (its frame)")

    def checked():
        return {n for n, radio in radios.items() if "checked" in states(radio)}

    click(radios["スタッフロール表示"])
    wait_for("スタッフロール表示 alone selected of its group",
             lambda: checked() == {"スタッフロール表示", "消去しない"})
    click(radios["消去する"])
    wait_for("消去する alone selected of its group", lambda: checked() == {"スタッフロール表示", "消去する"})
    rows = table("SaveOption (設定) after clicking スタッフロール表示 and 消去する", save_option)
    click(find(save_option, "push button", "Cancel"))
    wait_for("設定 closed", lambda: window("設定") is None)

    step("速度変更 is a dialog whose boxes say that they hold milliseconds")
    options = open_by_keys("無題", ["alt+o", "Down", "Return"], "dialog 速度変更", lambda: window("速度変更"))
    rows = table("Options (速度変更)", options)
    if options.getRoleName() != "dialog":
        fail(f"速度変更 is a {options.getRoleName()}, not a dialog")
    expect_rows(rows, [("text", "タイムスタンプ", ["focusable", "focused"]), ("text", "スタッフスクロール", ["focusable"]),
                       ("push button", "OK", ["focusable"])], "速度変更")
    for name in ("タイムスタンプ", "スタッフスクロール"):
        description = find(options, "text", name).description
        if "ミリ秒" not in description:
            fail(f"the box {name} is described as '{description}', without its unit")
    click(find(options, "push button", "OK"))
    wait_for("速度変更 closed", lambda: window("速度変更") is None)
    stop(tegami)

    step("the viewer's text grows by one insertion a character, with \\n for the line break")
    inserted = []

    def on_insert(event):
        if event.source is not None and event.source.name == "メッセージ" and event.source.getRoleName() == "text":
            try:
                caption = event.source.parent.parent.name if event.source.parent is not None else ""
            except Exception:
                caption = ""
            inserted.append((event.detail1, event.any_data, caption))

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    tegami = start(letter)
    viewer_seen = []
    settled = [0.0]

    def poll():
        found = window(letter)
        if found is not None:
            surface = find(found, "text", "メッセージ")
            if surface is not None and text_of(surface) == "ab\nc":
                # The text may read whole before the event of its last
                # insertion has reached this client: that one gets two
                # seconds more.
                if not viewer_seen:
                    viewer_seen.append(found)
                    settled[0] = time.monotonic() + 2
                if len(inserted) >= 4 or time.monotonic() > settled[0]:
                    pyatspi.Registry.stop()
                    return False
        if time.monotonic() > deadline:
            pyatspi.Registry.stop()
            return False
        return True

    deadline = time.monotonic() + 20
    GLib.timeout_add(100, poll)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_insert, "object:text-changed:insert")
    if not viewer_seen:
        found = window(letter)
        surface = find(found, "text", "メッセージ") if found is not None else None
        if surface is None:
            fail("the viewer holds no text named メッセージ; it holds " + repr(table("OpenFile", found) if found else None))
        fail(f"the viewer's text is {text_of(surface)!r}, not 'ab\\nc'")
    viewer = viewer_seen[0]
    rows = table("OpenFile (the file's path) after a typewriter display", viewer)
    if viewer.getRoleName() != "dialog":
        fail(f"the viewer is a {viewer.getRoleName()}, not a dialog")
    expect_rows(rows, [("text", "メッセージ", ["focusable", "read only", "multi line"]),
                       ("label", "花子", [])], "the viewer")
    surface = find(viewer, "text", "メッセージ")
    if "editable" in states(surface):
        fail("the viewer's text is editable")
    caret = surface.queryText().caretOffset
    if caret != 4:
        fail(f"the reader's caret stands at {caret}, not at the end of 'ab\\nc'")
    heard = [(offset, text) for offset, text, _ in inserted]
    if heard != [(0, "a"), (1, "b"), (2, "\n"), (3, "c")]:
        fail(f"the insertions heard were {heard}, not one a character")
    surface.queryText().setCaretOffset(1)
    wait_for("caret moved by the reader", lambda: surface.queryText().caretOffset == 1)
    stop(tegami)
    print("screen reader: passed")
finally:
    cleanup()
