#!/usr/bin/env python3
"""Rasteriser speed against Cairo: the same few thousand anti-aliased
polygons, circles and cubic curves (filled and stroked, width 2) drawn on
an 800x600 image by the draw dialect and by Python's cairo bindings.

Each side runs as separate processes from scripts written here: one that
only builds its shape list, and one that also draws it a few times. The
difference of the fastest runs, divided by the repetitions, is the time of
one drawing, free of start-up and parsing. Prints both times and the ratio kelvo / cairo (the
goal is at most 2), and leaves the two pictures in the work folder for a
look (kelvo.png, cairo.png).

usage: bench/draw/run.py [path/to/kelvo-view] [--runs N] [--shapes N] [--keep DIR]
"""
import os
import random
import subprocess
import sys
import tempfile
import time

REPEAT = 8


def shapes(count):
    """count polygons, count circles and count curves, deterministic."""
    rng = random.Random(7)
    col = lambda: tuple(rng.randrange(256) for _ in range(3))
    out = []
    for _ in range(count):
        cx, cy, n = rng.uniform(0, 800), rng.uniform(0, 600), rng.randint(3, 7)
        pts = [(int(cx + rng.uniform(-45, 45)), int(cy + rng.uniform(-45, 45))) for _ in range(n)]
        out.append(("polygon", col(), col(), pts))
        out.append(("circle", col(), col(), [(rng.randrange(800), rng.randrange(600))], rng.randint(4, 40)))
        x, y = rng.uniform(0, 800), rng.uniform(0, 600)
        pts = [(int(x + rng.uniform(-80, 80)), int(y + rng.uniform(-80, 80))) for _ in range(4)]
        out.append(("curve", col(), None, pts))
    return out


def tuple_text(c):
    return "%d.%d.%d" % c


def kelvo_script(items, repeat):
    cmds = ["line-width 2"]
    for it in items:
        kind, pen, fill, pts = it[0], it[1], it[2], it[3]
        if kind == "curve":
            cmds.append("pen %s fill-pen none" % tuple_text(pen))
        else:
            cmds.append("pen %s fill-pen %s" % (tuple_text(pen), tuple_text(fill)))
        p = " ".join("%dx%d" % q for q in pts)
        cmds.append("%s %s%s" % (kind, p, " %d" % it[4] if kind == "circle" else ""))
    body = "\n".join(cmds)
    draw = "img: make image! 800x600\nloop %d [draw img cmds]\nsave %%kelvo.png img\n" % repeat if repeat else ""
    return "KELVO []\ncmds: [\n" + body + "\n]\n" + draw


def cairo_script(items, repeat):
    lines = ["import cairo", "items = " + repr(items)]
    if repeat:
        # Points on pixel centres, as the draw dialect places them.
        lines += [
            "surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 800, 600)",
            "for _ in range(%d):" % repeat,
            "    ctx = cairo.Context(surface)",
            "    ctx.set_line_width(2)",
            "    for it in items:",
            "        kind, pen, fill, pts = it[0], it[1], it[2], it[3]",
            "        if kind == 'circle':",
            "            (x, y), r = pts[0], it[4]",
            "            ctx.new_path(); ctx.arc(x + .5, y + .5, r, 0, 6.283185307179586)",
            "        elif kind == 'polygon':",
            "            ctx.new_path(); ctx.move_to(pts[0][0] + .5, pts[0][1] + .5)",
            "            for x, y in pts[1:]: ctx.line_to(x + .5, y + .5)",
            "            ctx.close_path()",
            "        else:",
            "            ctx.new_path(); ctx.move_to(pts[0][0] + .5, pts[0][1] + .5)",
            "            ctx.curve_to(*[c + .5 for p in pts[1:] for c in p])",
            "        if fill:",
            "            ctx.set_source_rgb(*[c / 255 for c in fill]); ctx.fill_preserve()",
            "        ctx.set_source_rgb(*[c / 255 for c in pen]); ctx.stroke()",
            "surface.write_to_png('cairo.png')",
        ]
    return "\n".join(lines) + "\n"


def timed(cmd, cwd):
    t = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t


def per_draw(cmd_base, cmd_full, cwd, runs):
    # The fastest of several runs: on a shared machine the others only add
    # time that belongs to someone else.
    base = min(timed(cmd_base, cwd) for _ in range(runs))
    full = min(timed(cmd_full, cwd) for _ in range(runs))
    return max(full - base, 1e-9) / REPEAT


def main():
    args = sys.argv[1:]
    exe = os.path.abspath(args[0]) if args and not args[0].startswith("--") else os.path.abspath("build/kelvo-view")
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 3
    count = int(args[args.index("--shapes") + 1]) if "--shapes" in args else 1000
    keep = args[args.index("--keep") + 1] if "--keep" in args else None
    items = shapes(count)
    work = keep or tempfile.mkdtemp(prefix="kelvo-draw-bench-")
    os.makedirs(work, exist_ok=True)
    files = {
        "base.k": kelvo_script(items, 0), "full.k": kelvo_script(items, REPEAT),
        "base.py": cairo_script(items, 0), "full.py": cairo_script(items, REPEAT),
    }
    for name, text in files.items():
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    py = "/usr/bin/python3"
    k = per_draw([exe, "base.k"], [exe, "full.k"], work, runs)
    c = per_draw([py, "base.py"], [py, "full.py"], work, runs)
    print("shapes: %d polygons, %d circles, %d curves on 800x600" % (count, count, count))
    print("kelvo draw: %8.2f ms" % (k * 1000))
    print("cairo:      %8.2f ms" % (c * 1000))
    print("ratio kelvo/cairo: %.2f" % (k / c))
    print("pictures in", work)


if __name__ == "__main__":
    main()
