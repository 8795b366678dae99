#!/usr/bin/env python3
"""Network benchmarks, each a server and a client over loopback, run side
by side with the same work written for Python's socket module:

  echo  a server echoing one short message on each of 2000 connections
        made one after the other by a client;
  bulk  a client pushing 256 MiB to a listener that counts the bytes.

The server is started first and prints its port; the time is from the
client's start until both have ended. Prints the best wall time of several
runs of each, the best processor time (user and system, both processes),
which a loaded machine disturbs less, and the ratios of KELVO to Python.

usage: bench/net/run.py [path/to/kelvo-view] [--runs N] [echo|bulk]
"""
import os
import resource
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PAIRS = {"echo": ("echo_server", "echo_client"), "bulk": ("bulk_sink", "bulk_push")}


def cpu_seconds():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run_pair(server_cmd, client_cmd):
    cpu_before = cpu_seconds()
    server = subprocess.Popen(server_cmd, cwd=HERE, stdout=subprocess.PIPE, text=True)
    port = ""
    while not port.isdigit():
        line = server.stdout.readline()
        if not line:
            raise RuntimeError(f"{server_cmd} printed no port")
        port = line.strip()
    start = time.perf_counter()
    client = subprocess.run(client_cmd, cwd=HERE, env=dict(os.environ, PORT=port), stdout=subprocess.PIPE,
                            text=True, timeout=600)
    server_out = server.communicate(timeout=600)[0]
    elapsed = time.perf_counter() - start
    result = [line for line in (client.stdout + server_out).splitlines() if line and not line.startswith("KELVO")]
    return elapsed, cpu_seconds() - cpu_before, result


def main():
    args = sys.argv[1:]
    exe = os.path.join(HERE, "..", "..", "build", "kelvo-view")
    runs, only = 5, None
    i = 0
    while i < len(args):
        if args[i] == "--runs":
            runs = int(args[i + 1])
            i += 2
            continue
        if os.path.isfile(args[i]):
            exe = args[i]
        else:
            only = args[i]
        i += 1
    exe = os.path.abspath(exe)
    print(f"{'workload':<10}{'kelvo s':>9}{'python s':>10}{'k/py':>7}{'kelvo cpu':>11}{'python cpu':>12}{'k/py':>7}"
          "  same result")
    for name, (server, client) in PAIRS.items():
        if only and only != name:
            continue
        # Runs alternate between the two so that a change in the machine's
        # load falls on both alike; each figure is the best of its runs.
        samples = {"k": [], "py": []}
        for _ in range(runs):
            for kind, cmd, ext in (("k", [exe], ".k"), ("py", [sys.executable], ".py")):
                samples[kind].append(run_pair(cmd + [server + ext], cmd + [client + ext]))
        (k, kc, kr), (p, pc, pr) = [(min(t for t, _, _ in samples[kind]), min(c for _, c, _ in samples[kind]),
                                     samples[kind][0][2]) for kind in ("k", "py")]
        print(f"{name:<10}{k:>9.3f}{p:>10.3f}{k / p:>7.2f}{kc:>11.3f}{pc:>12.3f}{kc / pc:>7.2f}"
              f"  {'yes' if kr == pr else 'NO'} {kr}")


if __name__ == "__main__":
    main()
