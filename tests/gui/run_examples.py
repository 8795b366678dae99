#!/usr/bin/env python3
"""The example programs and the desktop on a real display: each case starts
an example under Xvfb, uses it with xdotool as a person would, and checks
what it prints and what its window shows (pixels of a screenshot).

usage: run_examples.py path/to/kelvo-view [case-name-filter]
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_gui import Kelvo, main as run_cases, rgb_pixels  # noqa: E402

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
# Asked for by name, a display that cannot be opened is reported instead of
# the program running, unseen, on the headless window system.
ON_DISPLAY = {"QX_WINDOW_SYSTEM": "fltk"}


class Shot:
    """A screenshot of a window, read as RGB pixels."""

    def __init__(self, case, wid):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "shot.png")
            case.screenshot(wid, path)
            size = subprocess.run(["identify", "-format", "%w %h", path], stdout=subprocess.PIPE, check=True,
                                  timeout=30).stdout.split()
            self.w, self.h = int(size[0]), int(size[1])
            self.data = rgb_pixels(path)

    def pixel(self, x, y):
        i = 3 * (y * self.w + x)
        return tuple(self.data[i:i + 3])

    def count(self, box, colour, within=40):
        """How many pixels of a box (x1, y1, x2, y2) are near a colour."""
        n = 0
        for y in range(box[1], box[3]):
            for x in range(box[0], box[2]):
                if max(abs(a - b) for a, b in zip(self.pixel(x, y), colour)) <= within:
                    n += 1
        return n


def example(case, name, *args, **env):
    """Starts an example with arguments for it."""
    k = Kelvo(case.exe, os.path.join(EXAMPLES, name), case.display.env(**ON_DISPLAY, **env), args)
    case.running.append(k)
    return k


def window(case, title):
    """The id of a window of an example once it is up: a program starting
    on a loaded machine may take a while to boot and connect."""
    try:
        return case.window(title, timeout=40)
    except AssertionError as e:
        for k in case.running:
            while not k.lines.empty():
                line = k.lines.get()
                if line is not None:
                    k.seen.append(line)
            state = "running" if k.proc.poll() is None else f"ended with {k.proc.returncode}"
            e.args = (e.args[0] + f"\n{state}; output:\n" + "\n".join(k.seen),)
        raise


def settle():
    time.sleep(0.4)


def case_greeting(c):
    """The README's first example, as printed there: a heading that titles
    the window, a field, and two buttons side by side."""
    readme = open(os.path.join(EXAMPLES, "..", "README.md")).read().split("\n")
    start = readme.index("    rude layout [")
    end = readme.index("    ]", start)
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "greeting.k")
        with open(script, "w") as f:
            f.write("\n".join(line[4:] for line in readme[start:end + 1]) + "\n")
        k = c.start(script, **ON_DISPLAY)
        wid = window(c, "KELVO - Greeting")
        c.click(wid, 100, 55)
        c.xdo("type", "--delay", "20", "Ann")
        c.click(wid, 40, 87)
        k.expect("Hello Ann")
        settle()
        shot = Shot(c, wid)
        assert (shot.w, shot.h) == (220, 109), (shot.w, shot.h)
        assert shot.count((12, 12, 96, 33), (0, 0, 0), 60) > 150, "no heading"
        for left in (12, 84):
            assert shot.count((left, 78, left + 60, 97), (212, 208, 200), 8) > 800, "a button is missing"
        c.click(wid, 112, 87)
        assert k.finish() == 0, "\n".join(k.seen)


def case_calculator(c):
    """Buttons do arithmetic; the display shows the result."""
    k = example(c, "calculator.k")
    wid = window(c, "KELVO - Calculator")
    for x, y in ((32, 130), (80, 130), (176, 166), (128, 130), (104, 202)):  # 1 2 + 3 =
        c.click(wid, x, y)
    k.expect("= 15")
    for x, y in ((176, 58), (32, 166), (104, 202)):  # / 0 =
        c.click(wid, x, y)
    k.expect("= Error")
    settle()
    shot = Shot(c, wid)
    assert shot.count((12, 12, 196, 36), (255, 255, 255), 0) > 1500, "the display is not white"
    assert shot.count((12, 12, 196, 36), (0, 0, 0), 60) > 10, "the display shows no text"
    c.close_box(wid)
    assert k.finish() == 0


def case_form(c):
    """An empty form is refused; a filled one is accepted and printed."""
    k = example(c, "form.k")
    wid = window(c, "KELVO - Sign up")
    c.click(wid, 40, 211)
    k.expect("rejected: Name is empty.")
    for (x, y), text in (((150, 55), "Ann"), ((150, 87), "ann@example.org"), ((130, 119), "34")):
        c.click(wid, x, y)
        c.xdo("type", "--delay", "20", text)
    c.click(wid, 117, 147)
    c.click(wid, 40, 211)
    k.expect('["Ann" "ann@example.org" 34 true]')
    settle()
    shot = Shot(c, wid)
    assert shot.count((10, 171, 310, 191), (34, 100, 34)) > 20, "no welcome in green"
    # Clear asks first, in a pop-up: No keeps the form, Yes clears it.
    for answer, x in (("false", 114), ("true", 42)):
        c.click(wid, 114, 211)
        c.click(window(c, "KELVO - Clear"), x, 48)
        k.expect("cleared: " + answer)
    # Escape answers No, even with the keys left in a field of the form.
    c.click(wid, 150, 55)
    c.click(wid, 114, 211)
    window(c, "KELVO - Clear")
    c.xdo("key", "Escape")
    k.expect("cleared: false")
    settle()
    shot = Shot(c, wid)
    assert shot.count((113, 46, 308, 65), (255, 255, 255), 0) == 195 * 19, "the name field was not cleared"
    c.close_box(wid)
    assert k.finish() == 0


def case_list_browser(c):
    """A folder's files are listed, filtered, and previewed when picked."""
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in (("alpha.txt", "first file"), ("beta.txt", "second file"), ("gamma.k", "print 3")):
            with open(os.path.join(tmp, name), "w") as f:
                f.write(text)
        k = example(c, "list-browser.k")
        wid = window(c, "KELVO - Files")
        c.click(wid, 200, 52)  # the folder field: type another folder
        c.xdo("key", "ctrl+a")
        c.xdo("type", "--delay", "10", tmp + "/")
        c.xdo("key", "Return")
        k.expect("3 of 3 entries")
        c.click(wid, 60, 114)
        k.expect("picked alpha.txt")
        settle()
        shot = Shot(c, wid)
        assert shot.count((12, 106, 200, 122), (60, 110, 200), 30) > 2000, "the picked row is not highlighted"
        assert shot.count((12, 126, 200, 140), (60, 110, 200), 30) == 0, "a second row is highlighted"
        c.click(wid, 200, 84)
        c.xdo("type", "--delay", "20", ".k")
        c.xdo("key", "Return")
        k.expect("1 of 3 entries")
        c.click(wid, 60, 114)
        k.expect("picked gamma.k")
        c.close_box(wid)
        assert k.finish() == 0


def case_clock(c):
    """The timer moves the second hand: two screenshots a second apart differ
    in the dial, and the dial is drawn."""
    k = example(c, "clock.k")
    wid = window(c, "KELVO - Clock")
    settle()
    first = Shot(c, wid)
    time.sleep(1.2)
    second = Shot(c, wid)
    dial = (10, 82, 130, 202)
    assert first.count(dial, (255, 255, 255), 0) > 5000, "the dial is not drawn"
    assert first.count(dial, (255, 0, 0), 60) > 10, "there is no red second hand"
    changed = sum(1 for y in range(dial[1], dial[3]) for x in range(dial[0], dial[2])
                  if first.pixel(x, y) != second.pixel(x, y))
    assert changed > 20, "the second hand did not move"
    c.close_box(wid)
    assert k.finish() == 0


def case_draw_pad(c):
    """A drag on the pad draws a stroke in the chosen ink."""
    k = example(c, "draw-pad.k")
    wid = window(c, "KELVO - Drawing pad")
    c.click(wid, 60, 260)  # the ink choice drops its list above it: no room below
    settle()
    c.click(wid, 60, 190)  # the second entry: red
    k.expect("ink red")
    c.xdo("mousemove", "--window", wid, 40, 100, "mousedown", "1")
    for x in range(50, 260, 15):
        c.xdo("mousemove", "--window", wid, x, 100)
    c.xdo("mouseup", "1")
    settle()
    shot = Shot(c, wid)
    assert shot.count((50, 95, 250, 106), (255, 0, 0), 60) > 300, "no red stroke on the pad"
    assert shot.count((50, 150, 250, 200), (255, 255, 255), 0) > 9000, "the pad is not white elsewhere"
    c.close_box(wid)
    assert k.finish() == 0


def case_image_viewer(c):
    """Picking an effect shows the picture through it."""
    k = example(c, "image-viewer.k")
    wid = window(c, "KELVO - Image viewer")
    c.click(wid, 300, 97)  # the fourth entry: invert
    k.expect("effect invert")
    settle()
    shot = Shot(c, wid)
    # The sky of the picture, inverted, fills the top of the image face.
    assert shot.count((20, 45, 120, 60), (120, 65, 20), 12) > 1000, "the sky is not inverted"
    c.close_box(wid)
    assert k.finish() == 0


def case_desktop(c):
    """The desktop lists the examples and starts the one clicked."""
    k = c.start("desktop.k", KELVO_EXAMPLES=os.path.abspath(EXAMPLES) + "/", **ON_DISPLAY)
    wid = window(c, "KELVO - KELVO Desktop")
    c.click(wid, 60, 79)  # the first script: calculator.k
    calc = window(c, "KELVO - Calculator")
    c.close_box(calc)
    c.close_box(wid)
    assert k.finish() == 0


CASES = [case_greeting, case_calculator, case_form, case_list_browser, case_clock, case_draw_pad, case_image_viewer,
         case_desktop]


if __name__ == "__main__":
    run_cases(CASES)
