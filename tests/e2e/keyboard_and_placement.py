#!/usr/bin/python3
"""End-to-end: Tegami with the keyboard alone, and where `tegami FILE` puts
the viewer, with the real program under a window manager.

Keys go in through xdotool; what they did is read back through AT-SPI (the
boxes' text, the windows that opened) and from the X server (the windows'
outer edges).

Usage: keyboard_and_placement.py PROGRAM MESSAGE_WRITER ARTEFACT_DIR
Run inside scripts/with-xvfb.sh --wm and dbus-run-session.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_driver import (activate, cleanup, fail, find, outer_position, press, settings_path,  # noqa: E402
                          setup, start, step, stop, text_of, wait_for, window)

program, writer, artefacts = sys.argv[1:4]
# 500 twips at 15 twips a pixel.
PLACEMENT_OFFSET = 33


def box_text(root, name):
    return text_of(find(root, "text", name))


def gone(caption):
    wait_for(f"window {caption} closed", lambda: window(caption) is None)


try:
    work = setup(program, artefacts, "e2e-keyboard-failure.png", settings=b" 150 \r\n 0 \r\n")
    letter = os.path.join(work, "letter.dtrs")

    tegami = start()
    main = wait_for("main window 無題", lambda: window("無題"))
    activate("無題")

    step("Alt with a letter types nothing into a box")
    press("alt+x", "alt+q", "a")
    wait_for("the typed 'a' in Name:", lambda: box_text(main, "Name:") == "a")
    press("Tab", "alt+x", "b")
    wait_for("the typed 'b' in the message box", lambda: box_text(main, "メッセージ") == "b")
    press("shift+Tab")

    step("Alt+F opens ファイル, whose caption keeps no access key")
    press("alt+f", "Down", "Down", "Down", "Return")  # 名前を付けて保存
    wait_for("dialog 設定 from Alt+F", lambda: window("設定"))
    if box_text(main, "Name:") != "a":
        fail(f"Alt+F typed into Name:, which holds '{box_text(main, 'Name:')}'")
    captions = [find(main, "menu item", name) is not None for name in ("ファイル", "オプション")]
    if not all(captions):
        fail("the menus' captions changed")
    activate("設定")
    press("Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab")  # to Cancel
    press("space")
    gone("設定")

    step("F10 opens the menu bar")
    activate("無題")
    press("F10", "Down", "Down", "Down", "Return")
    wait_for("dialog 設定 from F10", lambda: window("設定"))
    subprocess.run(["wmctrl", "-c", "設定"], check=True)
    gone("設定")

    step("Alt+O opens オプション; Escape closes 速度変更 without writing")
    before = open(settings_path(), "rb").read()
    activate("無題")
    press("alt+o", "Down", "Return")
    options = wait_for("dialog 速度変更 from Alt+O", lambda: window("速度変更"))
    activate("速度変更")
    press("ctrl+a", "9", "9", "9")
    wait_for("999 typed", lambda: box_text(options, "タイムスタンプ") == "999")
    press("Escape")
    gone("速度変更")
    if open(settings_path(), "rb").read() != before:
        fail("Escape in 速度変更 wrote the settings file")
    stop(tegami)

    step("tegami FILE puts the viewer 500 twips right of and below the main window, every time")
    subprocess.run([writer, letter, "1", "2", "", "花子", "Hello,\\nBob and Alice."], check=True)
    for run in range(3):
        tegami = start(letter)
        wait_for("main window 無題", lambda: window("無題"))
        viewer = wait_for("the viewer", lambda: window(letter))
        main_x, main_y = outer_position("無題")
        viewer_x, viewer_y = outer_position(letter)
        if (viewer_x - main_x, viewer_y - main_y) != (PLACEMENT_OFFSET, PLACEMENT_OFFSET):
            fail(f"run {run + 1}: the viewer's outer corner is at ({viewer_x}, {viewer_y}), the main window's at "
                 f"({main_x}, {main_y}): {viewer_x - main_x}, {viewer_y - main_y} pixels apart, "
                 f"not {PLACEMENT_OFFSET}")

        if run == 0:
            step("Escape does not close the viewer during playback, and closes it once it has ended")
            activate(letter)
            press("Escape")
            time.sleep(0.3)
            surface = find(viewer, "text", "メッセージ")
            if window(letter) is None:
                fail("Escape closed the viewer during the typewriter display")
            if text_of(surface) == "Hello,\nBob and Alice.":
                fail("the display ended before Escape was tried: the test proves nothing")
            wait_for("the whole text shown", lambda: text_of(surface) == "Hello,\nBob and Alice.", seconds=20)
            activate(letter)
            press("Escape")
            gone(letter)
        stop(tegami)
        wait_for("the program gone", lambda: window("無題") is None)
    step("tegami -- -reverse opens the file -reverse and leaves the layout left to right")
    dashed = os.path.join(work, "-reverse")
    subprocess.run([writer, dashed, "3", "2", "", "花子", "mirror"], check=True)
    tegami = start("--", "-reverse")
    main = wait_for("main window 無題", lambda: window("無題"))
    wait_for("the viewer of -reverse", lambda: window(dashed))
    main_left = main.queryComponent().getExtents(0).x
    main_width = main.queryComponent().getExtents(0).width
    menu_left = find(main, "menu item", "ファイル").queryComponent().getExtents(0).x
    if menu_left - main_left > main_width // 2:
        fail(f"the menu ファイル stands at {menu_left - main_left} of {main_width} pixels: the layout is mirrored")
    stop(tegami)
    print("keyboard and placement: passed")
finally:
    cleanup()
