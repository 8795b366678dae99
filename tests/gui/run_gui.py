#!/usr/bin/env python3
"""End-to-end tests of the window layer on a real display: each case starts
kelvo-view on a script under Xvfb, drives its windows with xdotool the way a
user would, and checks what the script prints. Also compares a screenshot of
a face tree with the headless rendering of the same tree, and checks the
window layer's trace lines (headless, so their order is fixed).

usage: run_gui.py path/to/kelvo-view [case-name-filter]
"""
import difflib
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x11  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


class Kelvo:
    """kelvo-view running a script; its output is read as it comes."""

    def __init__(self, exe, script, env, args=()):
        self.proc = subprocess.Popen([exe, script, *args], cwd=HERE, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("latin-1").rstrip("\n"))
        self.lines.put(None)

    def expect(self, text, timeout=15):
        """Waits for a line containing text; the lines before it are skipped."""
        end = time.time() + timeout
        while True:
            left = end - time.time()
            if left <= 0:
                raise AssertionError(f"no line with {text!r}; output so far:\n" + "\n".join(self.seen))
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError(f"ended before {text!r}; output:\n" + "\n".join(self.seen))
            self.seen.append(line)
            if text in line:
                return line

    def finish(self, timeout=15):
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise AssertionError("still running; output:\n" + "\n".join(self.seen))
        while True:
            line = self.lines.get()
            if line is None:
                break
            self.seen.append(line)
        return code

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class Case:
    def __init__(self, exe, display):
        self.exe = exe
        self.display = display
        self.running = []

    def start(self, script, **env):
        k = Kelvo(self.exe, script, self.display.env(**env))
        self.running.append(k)
        return k

    def xdo(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.display.env(), check=True,
                              stdout=subprocess.PIPE, timeout=30).stdout.decode().strip()

    def window(self, title, timeout=15):
        """The id of the visible window with this title, once it is there."""
        end = time.time() + timeout
        while time.time() < end:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"],
                               env=self.display.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            ids = r.stdout.decode().split()
            if ids:
                return int(ids[-1])
            time.sleep(0.1)
        raise AssertionError(f"no window titled {title!r}")

    def click(self, wid, x, y):
        self.xdo("mousemove", "--window", wid, x, y, "click", "1")

    def close_box(self, wid):
        x11.close_box(self.display.name, wid)

    def screenshot(self, wid, path):
        subprocess.run(["import", "-window", str(wid), path], env=self.display.env(), check=True, timeout=30)

    def cleanup(self):
        for k in self.running:
            k.kill()


def case_controls(c):
    """Clicks, typing, a check box, Enter in a field, a keycode face, a failing
    action, resize and close, on native controls and a canvas."""
    k = c.start("controls.k")
    k.expect("ready")
    wid = c.window("KELVO - Controls")
    c.click(wid, 30, 20)
    k.expect("button pressed")
    c.click(wid, 40, 55)
    c.xdo("type", "--delay", "30", "hello")
    c.xdo("key", "Return")
    k.expect('field entered "hello"')
    c.click(wid, 20, 90)
    k.expect("check true")
    c.click(wid, 20, 90)
    k.expect("check false")
    c.xdo("key", "F2")
    k.expect("f2 pressed")
    c.click(wid, 120, 20)
    k.expect("failing")
    k.expect("** Rude action error: divide-by-zero")
    c.click(wid, 30, 20)
    k.expect("button pressed")
    c.click(wid, 200, 30)
    k.expect("canvas down 20x20")
    k.expect("canvas up 20x20")
    c.xdo("windowsize", wid, 320, 200)
    k.expect("resize 320x200")
    c.close_box(wid)
    k.expect("close 0x0")
    k.expect('closed; the field holds "hello" and the check false')
    assert k.finish() == 0


def case_typing(c):
    """Typed characters reach a drawn field (inside a panel) as key events,
    Latin-1 included; a native field takes its typing alone, with no key
    event and no second insert."""
    k = c.start("typing.k")
    k.expect("ready")
    wid = c.window("KELVO - Typing")
    c.click(wid, 30, 20)
    c.xdo("type", "--delay", "30", "Hi \u00e9")
    c.xdo("key", "Return")
    k.expect("drawn entered Hi \u00e9")
    assert sum("typed key" in line for line in k.seen) == 4, k.seen
    before = len(k.seen)
    c.click(wid, 30, 54)
    c.xdo("type", "--delay", "30", "ok")
    c.xdo("key", "Return")
    k.expect("native entered")
    assert k.seen[-1] == "native entered ok", k.seen
    assert not any("typed key" in line for line in k.seen[before:]), k.seen
    c.close_box(wid)
    assert k.finish() == 0


def case_dialogs(c):
    """alert dismissed with Return; request-file picking a file by name and
    cancelled; local-request-file rewriting its request block; save dialogs
    naming files that do not exist yet, typed or proposed."""
    with tempfile.TemporaryDirectory() as pick:
        open(os.path.join(pick, "picked.txt"), "w").close()
        k = c.start("dialogs.k", KELVO_PICK_DIR=pick + "/")
        k.expect("alerting")
        box = c.window("KELVO/Rude")
        c.xdo("mousemove", "--window", box, 10, 10)
        c.xdo("key", "Return")
        k.expect("alert dismissed")
        typed = lambda name: [["type", name], ["key", "Return"]]
        # Each dialog: its title, what the user does, what the script prints.
        for title, actions, said in (
                ("Pick one", typed("dialogs.k"), ["%" + HERE + "/dialogs.k"]),
                ("Pick none", [["key", "Escape"]], ["none"]),
                ("Pick more", typed("picked.txt"), ["true", f"[%{pick}/ [%{pick}/picked.txt]]"]),
                ("Save as", typed("new-name.txt"), ["%" + HERE + "/new-name.txt"]),
                ("Save draft", [["key", "Return"]], ["%" + HERE + "/draft.txt"])):
            chooser = c.window(title)
            # The pointer's window has the keyboard: there is no window manager.
            c.xdo("mousemove", "--window", chooser, 100, 100)
            for action in actions:
                c.xdo(*action)
            for line in said:
                k.expect(line)
        k.expect("done")
        assert k.finish() == 0


def case_screenshot(c):
    """The screen and the headless renderer paint the same face tree alike:
    every pixel within a few levels per channel, except inside the text
    face, where the fonts differ."""
    with tempfile.TemporaryDirectory() as tmp:
        headless = os.path.join(tmp, "headless.png")
        screen = os.path.join(tmp, "screen.png")
        k = c.start("paint.k", QX_WINDOW_SYSTEM="headless", KELVO_SNAPSHOT=headless)
        assert k.finish() == 0, "\n".join(k.seen)
        k = c.start("paint.k")
        k.expect("ready")
        wid = c.window("KELVO - Compare")
        c.screenshot(wid, screen)
        c.close_box(wid)
        assert k.finish() == 0
        a, b = rgb_pixels(headless), rgb_pixels(screen)
        assert len(a) == len(b) == 200 * 150 * 3, (len(a), len(b))
        text_box = (80, 110, 190, 140)
        worst = 0
        for i in range(200 * 150):
            x, y = i % 200, i // 200
            if text_box[0] <= x < text_box[2] and text_box[1] <= y < text_box[3]:
                continue
            worst = max(worst, max(abs(a[3 * i + k] - b[3 * i + k]) for k in range(3)))
        assert worst <= 4, f"a pixel differs by {worst}"


def case_demo(c):
    """The controls demo opens on a display; its drawn faces (effects, a
    draw block, an arrow) look as the headless renderer paints them."""
    with tempfile.TemporaryDirectory() as tmp:
        headless = os.path.join(tmp, "headless.png")
        screen = os.path.join(tmp, "screen.png")
        k = c.start("demo-snapshot.k", QX_WINDOW_SYSTEM="headless", KELVO_SNAPSHOT=headless)
        places = {}
        for name in ("art", "pointer"):
            words = k.expect(name + " ").split()
            places[name] = [int(n) for n in (words[1] + "x" + words[2]).split("x")]
        assert k.finish() == 0
        k = c.start(os.path.join(HERE, "..", "..", "examples", "controls-demo.k"))
        wid = c.window("KELVO - Controls")
        time.sleep(0.5)  # the first paint
        c.screenshot(wid, screen)
        width = int(subprocess.run(["identify", "-format", "%w", headless], stdout=subprocess.PIPE,
                                   check=True).stdout)
        a, b = rgb_pixels(headless), rgb_pixels(screen)
        assert len(a) == len(b), "the window sizes differ"
        for name, (x0, y0, w, h) in places.items():
            worst = 0
            for y in range(y0, y0 + h):
                for x in range(x0, x0 + w):
                    i = 3 * (y * width + x)
                    worst = max(worst, max(abs(a[i + k] - b[i + k]) for k in range(3)))
            assert worst <= 4, f"{name} differs by {worst}"
        c.close_box(wid)
        assert k.finish() == 0


def case_huge_face(c):
    """A window millions of pixels wide paints the part that can be seen,
    with its faces in their places, instead of failing at every repaint."""
    with tempfile.TemporaryDirectory() as tmp:
        screen = os.path.join(tmp, "screen.png")
        k = c.start("huge-face.k")
        assert "painted" in k.expect("ready"), "\n".join(k.seen)
        wid = c.window("KELVO - Huge")
        c.screenshot(wid, screen)
        c.close_box(wid)
        assert k.finish() == 0
        width = int(subprocess.run(["identify", "-format", "%w", screen], stdout=subprocess.PIPE,
                                   check=True).stdout)
        px = rgb_pixels(screen)
        at = lambda x, y: tuple(px[3 * (y * width + x):3 * (y * width + x) + 3])
        assert (at(5, 5), at(60, 60), at(55, 5)) == ((255, 0, 0), (0, 0, 255), (255, 255, 255)), \
            (at(5, 5), at(60, 60), at(55, 5))


def case_trace(c):
    """QX_RUDE_DEBUG: the trace lines of showing, painting, the mouse, keys,
    the timer and unview, on standard output, except the stale window's line,
    which goes to standard error. Handles are masked as h1, h2, ... in the
    order they first appear, so lines that name the same window still agree."""
    env = c.display.env(QX_WINDOW_SYSTEM="headless", QX_RUDE_DEBUG="1")
    p = subprocess.run([c.exe, "trace.k"], cwd=HERE, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=60)
    names = {}
    out = re.sub(r"\b0x[0-9a-f]{6,}\b", lambda m: names.setdefault(m.group(0), f"h{len(names) + 1}"),
                 p.stdout.decode("latin-1").split("\n", 1)[1])
    with open(os.path.join(HERE, "trace.out"), encoding="latin-1") as f:
        expected = f.read()
    if out != expected:
        raise AssertionError("\n".join(difflib.unified_diff(expected.splitlines(), out.splitlines(),
                                                           "expected", "got", lineterm="")))
    assert p.stderr.decode() == "[view] destroy stale window\n", p.stderr.decode()
    assert p.returncode == 0


def rgb_pixels(path):
    return subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"], stdout=subprocess.PIPE,
                          check=True, timeout=30).stdout


CASES = [case_controls, case_typing, case_dialogs, case_screenshot, case_demo, case_huge_face, case_trace]


def main(cases=CASES):
    """Runs the cases under one virtual display; the example tests run theirs
    through this too."""
    exe = os.path.abspath(sys.argv[1])
    only = sys.argv[2] if len(sys.argv) > 2 else None
    display = x11.Display()
    passed = failed = 0
    try:
        for case in cases:
            if only and only not in case.__name__:
                continue
            c = Case(exe, display)
            try:
                case(c)
                passed += 1
            except AssertionError as e:
                failed += 1
                print("FAIL", case.__name__)
                print("   ", str(e).replace("\n", "\n    "))
            finally:
                c.cleanup()
    finally:
        display.close()
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
