#!/usr/bin/env python3
"""Runs every benchmark trio side by side: NAME.k with kelvo-view, NAME.py
with CPython 3 and NAME.lua with Lua 5.4, each doing identical work and
printing the same result.

Times are CPU seconds (user + system) of the child, the minimum of several
runs: on a shared machine the minimum is the usual estimator, and CPU time
is less disturbed by other load than wall time. The summary gives the
geometric mean of KELVO / CPython and the largest KELVO / Lua.

Each workload reads its size from the environment variable BENCH_N
(its default is the full size, where CPython runs for at least half a
second). With --callgrind every program runs under callgrind at two smaller
sizes instead, and the difference of the two instruction counts, divided by
the difference in work, gives instructions per unit of work with start-up
taken out; the start-up itself is reported as the count of the smaller run
minus that run's work.

usage: bench/run.py [path/to/kelvo-view] [--before OTHER-kelvo-view]
                    [--runs N] [--callgrind] [name-filter]
"""
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def fib_calls(n):
    a, b = 0, 1
    for _ in range(n + 1):
        a, b = b, a + b
    return 2 * a - 1


# name: (unit of work, two sizes for the callgrind mode, units of work at a
# size). Workloads not listed run at their own size only and are left out of
# the callgrind mode.
UNITS = {
    "core/fib": ("call", (16, 18), fib_calls),
    "core/loops": ("iteration", (20000, 40000), lambda n: n),
    "core/strings": ("3 appends", (10000, 20000), lambda n: n),
    "core/blocks": ("append+foreach", (20000, 40000), lambda n: n),
    "core/objects": ("object step", (10000, 20000), lambda n: n),
    "core/insertion_sort": ("sort of 50", (100, 200), lambda n: n),
    "core/tokenizer": ("sentence", (1000, 2000), lambda n: n),
    "core/keys": ("select+find", (200, 400), lambda n: n),
    "core/library": ("for step", (5000, 10000), lambda n: n),
    "arith/numeric": ("iteration", (10000, 20000), lambda n: n),
    "parse/parse_pairs": ("pair", (2000, 4000), lambda n: n),
    "series/find_select": ("select+find", (200, 400), lambda n: n),
    "series/sort_ints": ("element", (2000, 4000), lambda n: n),
    "series/sort_strings": ("element", (1000, 2000), lambda n: n),
    "series/string_build": ("append", (20000, 40000), lambda n: n),
    "series/unique": ("element", (5000, 10000), lambda n: n),
}


def cpu_run(cmd, cwd, env):
    """Runs cmd; its CPU seconds, standard output and exit status."""
    with tempfile.TemporaryFile() as out:
        p = subprocess.Popen(cmd, cwd=cwd, stdout=out, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(p.pid, 0)
        out.seek(0)
        text = out.read().decode("latin-1")
    return usage.ru_utime + usage.ru_stime, text, os.waitstatus_to_exitcode(status)


def instructions(cmd, cwd, env):
    with tempfile.NamedTemporaryFile() as f:
        p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + f.name] + cmd, cwd=cwd,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        for line in p.stderr.decode("latin-1").splitlines():
            if "Collected :" in line:
                return int(line.split(":")[-1])
    raise RuntimeError("no instruction count from callgrind for " + " ".join(cmd))


def strip_banner(text):
    return text.split("\n", 1)[1] if text.startswith("KELVO") else text


def find_trios(name_filter):
    trios = []
    for dirpath, _, files in os.walk(HERE):
        for f in sorted(files):
            if f.endswith(".k"):
                base = os.path.join(dirpath, f[:-2])
                if os.path.exists(base + ".py") and os.path.exists(base + ".lua"):
                    if not name_filter or name_filter in os.path.relpath(base, HERE):
                        trios.append(base)
    return sorted(trios)


def commands(base, kelvos):
    cmds = [(label, [exe, base + ".k"]) for label, exe in kelvos]
    cmds.append(("py", [sys.executable, base + ".py"]))
    cmds.append(("lua", ["lua5.4", base + ".lua"]))
    return cmds


def time_mode(trios, kelvos, runs):
    labels = [label for label, _ in kelvos]
    head = f"{'workload':<24}" + "".join(f"{l + ' s':>10}" for l in labels)
    head += f"{'python s':>10}{'lua s':>8}{'k/py':>7}{'k/lua':>7}  same output"
    print(head)
    ratios_py, ratios_lua = [], []
    for base in trios:
        name = os.path.relpath(base, HERE)
        results = {}
        for label, cmd in commands(base, kelvos):
            times, out = [], None
            for _ in range(runs):
                t, out, rc = cpu_run(cmd, os.path.dirname(base), dict(os.environ))
                times.append(t)
            results[label] = (min(times), strip_banner(out).strip())
        outs = {results[l][1] for l in results}
        k, p, l = results["k"][0], results["py"][0], results["lua"][0]
        ratios_py.append(k / p)
        ratios_lua.append(k / l)
        row = f"{name:<24}" + "".join(f"{results[x][0]:>10.3f}" for x in labels)
        row += f"{p:>10.3f}{l:>8.3f}{k / p:>7.2f}{k / l:>7.2f}  {'yes' if len(outs) == 1 else 'NO'}"
        print(row, flush=True)
    if ratios_py:
        gm = math.exp(sum(math.log(r) for r in ratios_py) / len(ratios_py))
        print(f"geometric mean k/py {gm:.2f}; largest k/py {max(ratios_py):.2f}; largest k/lua {max(ratios_lua):.2f}")


def callgrind_mode(trios, kelvos):
    labels = [label for label, _ in kelvos]
    print("instructions per unit of work (start-up removed), and start-up in millions")
    head = f"{'workload':<24}{'unit':<16}" + "".join(f"{l:>10}" for l in labels)
    head += f"{'python':>10}{'lua':>10}{'k/py':>7}{'k/lua':>7}" + "".join(f"{l + ' st':>9}" for l in labels)
    print(head)
    for base in trios:
        name = os.path.relpath(base, HERE)
        if name not in UNITS:
            continue
        unit, (n1, n2), ops = UNITS[name]
        per, start = {}, {}
        for label, cmd in commands(base, kelvos):
            counts = []
            for n in (n1, n2):
                env = dict(os.environ, BENCH_N=str(n))
                counts.append(instructions(cmd, os.path.dirname(base), env))
            per[label] = (counts[1] - counts[0]) / (ops(n2) - ops(n1))
            start[label] = (counts[0] - per[label] * ops(n1)) / 1e6
        row = f"{name:<24}{unit:<16}" + "".join(f"{per[x]:>10,.0f}" for x in labels)
        row += f"{per['py']:>10,.0f}{per['lua']:>10,.0f}{per['k'] / per['py']:>7.2f}{per['k'] / per['lua']:>7.2f}"
        row += "".join(f"{start[x]:>9.1f}" for x in labels)
        print(row, flush=True)


def main():
    args = sys.argv[1:]
    exe = os.path.join(HERE, "..", "build", "kelvo-view")
    before = None
    runs = 5
    callgrind = False
    name_filter = None
    i = 0
    while i < len(args):
        if args[i] == "--runs":
            runs = int(args[i + 1]); i += 2; continue
        if args[i] == "--before":
            before = os.path.abspath(args[i + 1]); i += 2; continue
        if args[i] == "--callgrind":
            callgrind = True; i += 1; continue
        if os.path.isfile(args[i]) and os.access(args[i], os.X_OK):
            exe = args[i]
        else:
            name_filter = args[i]
        i += 1
    kelvos = ([("before", before)] if before else []) + [("k", os.path.abspath(exe))]
    trios = find_trios(name_filter)
    if callgrind:
        callgrind_mode(trios, kelvos)
    else:
        time_mode(trios, kelvos, runs)


if __name__ == "__main__":
    main()
