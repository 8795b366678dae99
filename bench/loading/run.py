#!/usr/bin/env python3
"""What remembering source lines costs when a big script is loaded.

Writes a script of about 50 MB (BENCH_MB sets another size) made of
ordinary code: functions over several lines, nested blocks, strings and
comments. kelvo-view then loads it twice over, in separate processes:
`load %big.k` as a file (every block keeps the lines of its values and the
brackets are checked) and `load read %big.k` as a string (no lines kept,
nothing checked), the same text through the same scanner. Reported are the
CPU seconds (minimum of several runs) and the peak resident memory of each,
and how much more the file load takes.

usage: bench/loading/run.py [path/to/kelvo-view] [--runs N]
"""
import os
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

CHUNK = """
; a function of the kind scripts are made of: %(n)d
total-%(n)d: func [items [block!] /local sum count] [
    sum: 0 count: 0
    foreach item items [
        if number? item [
            sum: sum + item
            count: count + 1
        ]
    ]
    either count > 0 [sum / count] [none]
]
table-%(n)d: [
    "alpha" 1 2.5 #"c" %%file.txt http://example.com/%(n)d
    "beta"  [nested block of words] (1 + 2) 10x20 $3.50
]
print ["result" total-%(n)d [1 2 3 4.5] {a braced
string over lines}]
"""


def write_script(path, megabytes):
    target = megabytes * 1024 * 1024
    with open(path, "w") as f:
        n = 0
        written = 0
        while written < target:
            text = CHUNK % {"n": n}
            f.write(text)
            written += len(text)
            n += 1


def measure(exe, code, cwd):
    """CPU seconds and peak resident kilobytes of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    p = subprocess.run([exe, "-q", "--do", code], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       env=dict(os.environ, QX_SKIP_RUDE="1"))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if p.returncode != 0:
        sys.exit(f"{code!r} failed: {p.stderr.decode(errors='replace')}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, p.stdout.decode().strip()


def peak_kb(exe, code, cwd):
    """Peak resident kilobytes, from a process of its own (ru_maxrss of the
    children is the largest child so far, so each is measured alone)."""
    script = ("import resource, subprocess, sys, os\n"
              "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, env=dict(os.environ, QX_SKIP_RUDE='1'))\n"
              "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    out = subprocess.run([sys.executable, "-c", script, exe, "-q", "--do", code], cwd=cwd,
                         stdout=subprocess.PIPE, check=True).stdout
    return int(out.decode().strip())


def main():
    args = sys.argv[1:]
    runs = 3
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    exe = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "..", "build", "kelvo-view"))
    megabytes = int(os.environ.get("BENCH_MB", "50"))
    with tempfile.TemporaryDirectory() as tmp:
        write_script(os.path.join(tmp, "big.k"), megabytes)
        cases = [("as a file, lines kept", "b: load %big.k print length? b"),
                 ("as a string, no lines", "b: load read %big.k print length? b")]
        results = []
        for name, code in cases:
            times = []
            for _ in range(runs):
                cpu, out = measure(exe, code, tmp)
                times.append(cpu)
            results.append((name, min(times), peak_kb(exe, code, tmp), out))
        print(f"loading a {megabytes} MB script ({results[0][3]} top-level values)")
        for name, cpu, kb, _ in results:
            print(f"  {name:24} {cpu:7.2f} s CPU  {kb / 1024:8.1f} MiB peak")
        (_, t_file, m_file, _), (_, t_text, m_text, _) = results
        print(f"  the file load takes {100 * (t_file / t_text - 1):+.1f}% time, {100 * (m_file / m_text - 1):+.1f}% memory")


if __name__ == "__main__":
    main()
