#!/usr/bin/env python3
"""Whole-file speed: a 256 MiB file read and written by the interpreter,
through read/write and through ports, side by side with cat and cp on the
same file, and with CPython doing the same work (holding the whole file in
memory, as the interpreter does). Each side is timed as a whole process, so
start-up counts against every side; the last row shows what start-up alone
costs. The sides take turns run by run, each run starting from written-back
page caches, and every write replaces an existing file of the same size, so
no side is timed on a fresher machine state than another. The figures are
the best of the runs; the medians follow in brackets. On a shared machine
wall times follow the load, so a second table gives the processor time
(user and system, the process and its children) of each side, best of the
runs.

    python3 bench/files/bench_files.py path/to/kelvo-view [runs]
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZE = 256 << 20


def cpu_of_children():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def timed(cmd, cwd):
    """Wall and processor seconds of one run."""
    os.sync()
    c0 = cpu_of_children()
    t0 = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - t0, cpu_of_children() - c0


def best_and_median(runs, cmds, cwd):
    """Per command: best wall, median wall, best processor time."""
    times = [[] for _ in cmds]
    for _ in range(runs):
        for i, cmd in enumerate(cmds):
            times[i].append(timed(cmd, cwd))
    return [(min(w for w, _ in t), statistics.median(w for w, _ in t), min(c for _, c in t)) for t in times]


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def main():
    exe = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="kelvo-bench-files-")
    try:
        big = os.path.join(work, "big.bin")
        with open(big, "wb") as f:
            f.write(os.urandom(SIZE))
        for out in ("out.bin", "out-port.bin", "out-cp.bin", "out-py.bin"):
            shutil.copyfile(big, os.path.join(work, out))

        def sh(s):
            return ["sh", "-c", s]

        def kelvo(code):
            return [exe, "--do", code]

        def py(code):
            return [sys.executable, "-c", code]

        py_read = "d = open('big.bin', 'rb').read()"
        py_copy = "d = open('big.bin', 'rb').read(); open('out-py.bin', 'wb').write(d)"
        # cat to /dev/null never brings the bytes into memory of its own; a
        # reader that keeps the whole file must, so the second row also
        # shows cat handing every byte on to a pipe.
        cases = [
            ("read", sh("cat big.bin > /dev/null"), py(py_read),
             kelvo("x: read/binary %big.bin")),
            ("read, cat to a pipe", sh("cat big.bin | cat > /dev/null"), py(py_read),
             kelvo("x: read/binary %big.bin")),
            ("read as text", sh("cat big.bin > /dev/null"), py(py_read),
             kelvo("x: read %big.bin")),
            ("port read", sh("cat big.bin > /dev/null"), py(py_read),
             kelvo("p: open/direct/binary %big.bin x: copy p close p")),
            ("read + write", sh("cp big.bin out-cp.bin"), py(py_copy),
             kelvo("write %out.bin read/binary %big.bin")),
            ("port read + write", sh("cp big.bin out-cp.bin"), py(py_copy),
             kelvo("p: open/direct/binary %big.bin x: copy p close p "
                   "q: open/new %out-port.bin insert q x close q")),
            ("start-up only", sh("true"), py("pass"), kelvo("x: 1")),
        ]
        print(f"{'case':<22}{'cat/cp':>16}{'python3':>16}{'kelvo':>16}{'/ cat,cp':>10}{'/ python3':>10}")
        cpu_rows = []
        for name, system, python, ours in cases:
            (t_sys, m_sys, c_sys), (t_py, m_py, c_py), (t_ours, m_ours, c_ours) = \
                best_and_median(runs, [system, python, ours], work)
            cells = "".join(f"{t:>8.3f} ({m:.3f})" for t, m in ((t_sys, m_sys), (t_py, m_py), (t_ours, m_ours)))
            print(f"{name:<22}{cells}{t_ours / t_sys:>10.2f}{t_ours / t_py:>10.2f}")
            cpu_rows.append((name, c_sys, c_py, c_ours))
        print(f"\nprocessor seconds\n{'case':<22}{'cat/cp':>16}{'python3':>16}{'kelvo':>16}{'/ cat,cp':>10}{'/ python3':>10}")
        for name, c_sys, c_py, c_ours in cpu_rows:
            print(f"{name:<22}{c_sys:>16.3f}{c_py:>16.3f}{c_ours:>16.3f}"
                  f"{c_ours / max(c_sys, 1e-3):>10.2f}{c_ours / max(c_py, 1e-3):>10.2f}")
        for out in ("out.bin", "out-port.bin"):
            if not same_file(os.path.join(work, out), big):
                print(f"** {out} differs from the file read")
                sys.exit(1)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
