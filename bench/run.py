#!/usr/bin/env python3
"""Runs every benchmark trio side by side: NAME.k with kelvo-view, NAME.py
with CPython 3 and NAME.lua with Lua 5.4, each doing identical work and
printing the same result. Prints the best (minimum) wall time of several
runs of each, the usual estimator on a machine with other load, and the
ratios of KELVO to CPython and to Lua.

usage: bench/run.py [path/to/kelvo-view] [--runs N] [name-filter]
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(cmd, cwd):
    start = time.perf_counter()
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return time.perf_counter() - start, p.stdout.decode("latin-1"), p.returncode


def main():
    args = sys.argv[1:]
    exe = os.path.join(HERE, "..", "build", "kelvo-view")
    runs = 5
    name_filter = None
    i = 0
    while i < len(args):
        if args[i] == "--runs":
            runs = int(args[i + 1]); i += 2; continue
        if os.path.isfile(args[i]) and os.access(args[i], os.X_OK):
            exe = args[i]
        else:
            name_filter = args[i]
        i += 1
    exe = os.path.abspath(exe)
    lua = "lua5.4"
    trios = []
    for dirpath, _, files in os.walk(HERE):
        for f in sorted(files):
            if f.endswith(".k"):
                base = os.path.join(dirpath, f[:-2])
                if os.path.exists(base + ".py") and os.path.exists(base + ".lua"):
                    if not name_filter or name_filter in base:
                        trios.append(base)
    print(f"{'workload':<28}{'kelvo s':>9}{'python s':>10}{'lua s':>8}{'k/py':>7}{'k/lua':>7}  same output")
    for base in sorted(trios):
        cwd = os.path.dirname(base)
        name = os.path.relpath(base, HERE)
        results = {}
        for kind, cmd in (("k", [exe, base + ".k"]), ("py", [sys.executable, base + ".py"]),
                          ("lua", [lua, base + ".lua"])):
            times, out = [], None
            for _ in range(runs):
                t, out, rc = timed(cmd, cwd)
                times.append(t)
            results[kind] = (min(times), out)
        kout = results["k"][1].split("\n", 1)[1] if results["k"][1].startswith("KELVO") else results["k"][1]
        same = kout.strip() == results["py"][1].strip() == results["lua"][1].strip()
        k, p, l = results["k"][0], results["py"][0], results["lua"][0]
        print(f"{name:<28}{k:>9.3f}{p:>10.3f}{l:>8.3f}{k / p:>7.2f}{k / l:>7.2f}  {'yes' if same else 'NO'}")


if __name__ == "__main__":
    main()
