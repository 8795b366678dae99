#!/usr/bin/env python3
"""Window painting speed: a window of 400 faces (each with a gradient, a
small image with a pixel effect, a draw block, an edge and a line of text)
painted again and again, on a virtual X display started here and on the
headless window system.

Reports, as the fastest of several runs (wall times on a shared machine
are noisy; the processor times of kelvo-view and of the display server,
from the difference between a run with the redraws and one without, say
where the time goes):
- start-to-first-paint: from starting kelvo-view to the window shown on
  the display with all its faces painted;
- time per full redraw: the whole window invalidated and painted, the
  display having shown it, averaged over the redraws;
and the same redraw time on the headless window system (painting alone,
no display). With --profile, a callgrind profile of the display run tells
where the instructions go.

usage: bench/windows/run.py [path/to/kelvo-view] [--runs N] [--redraws N] [--profile]
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "gui"))
import x11  # noqa: E402


def cpu_seconds(pid):
    """User and system time a process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def timed_run(exe, env, redraws, server_pid=None):
    """Wall seconds to the first paint and per redraw, and the processor
    seconds kelvo-view and the display server used in all."""
    env = dict(env, KELVO_REDRAWS=str(redraws))
    server_before = cpu_seconds(server_pid) if server_pid else 0
    start = time.perf_counter()
    p = subprocess.Popen([exe, "redraw.k"], cwd=HERE, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    first = done = None
    for raw in p.stdout:
        line = raw.decode().strip()
        if line == "painted":
            first = time.perf_counter()
        elif line == "done":
            done = time.perf_counter()
    _, status, usage = os.wait4(p.pid, 0)
    if first is None or done is None or status != 0:
        raise SystemExit("the benchmark script did not finish")
    server = (cpu_seconds(server_pid) - server_before) if server_pid else 0
    return first - start, (done - first) / max(redraws, 1), usage.ru_utime + usage.ru_stime, server


def main():
    args = sys.argv[1:]
    exe = os.path.abspath(args[0]) if args and not args[0].startswith("--") else \
        os.path.join(HERE, "..", "..", "build", "kelvo-view")
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 3
    redraws = int(args[args.index("--redraws") + 1]) if "--redraws" in args else 200
    display = x11.Display("1024x768x24")
    try:
        pid = display.proc.pid
        screen = [timed_run(exe, display.env(), redraws, pid) for _ in range(runs)]
        idle = [timed_run(exe, display.env(), 0, pid) for _ in range(runs)]
        headless = [timed_run(exe, display.env(QX_WINDOW_SYSTEM="headless"), redraws) for _ in range(runs)]
        headless_idle = [timed_run(exe, display.env(QX_WINDOW_SYSTEM="headless"), 0) for _ in range(runs)]
        per = lambda a, b, k: (min(r[k] for r in a) - min(r[k] for r in b)) / redraws * 1000
        print(f"400 faces, {redraws} redraws, best of {runs} runs")
        print(f"  start to first paint (display):  {min(r[0] for r in screen) * 1000:8.1f} ms")
        print(f"  full redraw (display), wall:     {min(r[1] for r in screen) * 1000:8.2f} ms")
        print(f"    processor, kelvo-view:         {per(screen, idle, 2):8.2f} ms")
        print(f"    processor, display server:     {per(screen, idle, 3):8.2f} ms")
        print(f"  full redraw (headless), wall:    {min(r[1] for r in headless) * 1000:8.2f} ms")
        print(f"    processor, kelvo-view:         {per(headless, headless_idle, 2):8.2f} ms")
        if "--profile" in args:
            out = os.path.join(HERE, "callgrind.out")
            subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, exe, "redraw.k"],
                           cwd=HERE, env=dict(display.env(), KELVO_REDRAWS="20"), check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            report = subprocess.run(["callgrind_annotate", "--inclusive=yes", out], stdout=subprocess.PIPE,
                                    check=True).stdout.decode().splitlines()
            print("\n".join(report[:60]))
            os.remove(out)
    finally:
        display.close()


if __name__ == "__main__":
    main()
