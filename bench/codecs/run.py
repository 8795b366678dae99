#!/usr/bin/env python3
"""Codec speed against CPython: checksum (MD5, SHA-1) and decompress on a
64 MiB binary, next to hashlib and zlib.decompress on the same bytes.

Both sides run as separate processes from scripts written here: one that
only reads the input files, and one that also repeats the operation a few
times. The difference, divided by the repetitions, is the time of one
operation, free of start-up and file reading. Prints the per-operation
times and the ratio kelvo / python (the goal is at most 2).

usage: bench/codecs/run.py [path/to/kelvo-view] [--runs N] [--mib M]
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPEAT = 4

# name: (kelvo expression, python expression, kelvo result printer, python result printer)
OPERATIONS = {
    "checksum sha1": ("checksum/secure data", "hashlib.sha1(data).digest()",
                      "print enbase/base checksum/secure data 16", "print(hashlib.sha1(data).hexdigest().upper())"),
    "checksum md5": ("checksum/method data 'md5", "hashlib.md5(data).digest()",
                     "print enbase/base checksum/method data 'md5 16", "print(hashlib.md5(data).hexdigest().upper())"),
    "decompress": ("decompress z", "zlib.decompress(zs)",
                   "print length? decompress z", "print(len(zlib.decompress(zs)))"),
}


def make_input(mib):
    """Text-like bytes (words and numbers) that deflate to about half their size."""
    rng = random.Random(5)
    words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(5000)]
    words += [str(rng.randint(0, 10 ** 6)) for _ in range(500)]
    chunk = " ".join(rng.choices(words, k=200000)).encode()
    target = mib << 20
    data = (chunk * (target // len(chunk) + 1))[:target]
    # Vary the repeats so long-distance matches do not make it trivial.
    out = bytearray(data)
    for i in range(0, target, 4096):
        out[i] = rng.randrange(256)
    return bytes(out)


def kelvo_script(body):
    return 'KELVO []\ndata: read/binary %data.bin\nz: read/binary %data.z\n' + body + "\n"


def python_script(body):
    return ("import hashlib, zlib\n"
            "data = open('data.bin', 'rb').read()\n"
            "z = open('data.z', 'rb').read()\n"
            "zs = z[:-4]\n" + body + "\n")


def timed(cmd, cwd):
    start = time.perf_counter()
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    elapsed = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), p.stdout.decode("latin-1")))
    return elapsed, p.stdout.decode("latin-1")


def median_time(cmd, cwd, runs):
    return statistics.median(timed(cmd, cwd)[0] for _ in range(runs))


def main():
    args = sys.argv[1:]
    exe = os.path.join(HERE, "..", "..", "build", "kelvo-view")
    runs, mib = 3, 64
    i = 0
    while i < len(args):
        if args[i] == "--runs":
            runs = int(args[i + 1]); i += 2; continue
        if args[i] == "--mib":
            mib = int(args[i + 1]); i += 2; continue
        exe = args[i]; i += 1
    exe = os.path.abspath(exe)
    with tempfile.TemporaryDirectory() as tmp:
        data = make_input(mib)
        with open(os.path.join(tmp, "data.bin"), "wb") as f:
            f.write(data)
        with open(os.path.join(tmp, "data.z"), "wb") as f:
            f.write(zlib.compress(data, 6) + (len(data) & 0xFFFFFFFF).to_bytes(4, "little"))

        def write(name, text):
            path = os.path.join(tmp, name)
            with open(path, "w") as f:
                f.write(text)
            return path

        k_base = write("base.k", kelvo_script(""))
        p_base = write("base.py", python_script(""))
        kb = median_time([exe, k_base], tmp, runs)
        pb = median_time([sys.executable, p_base], tmp, runs)
        print("%d MiB input; %d repetitions per run, median of %d runs" % (mib, REPEAT, runs))
        print("%-16s%10s%10s%8s  same result" % ("operation", "kelvo s", "python s", "k/py"))
        for name, (kexpr, pexpr, kshow, pshow) in OPERATIONS.items():
            k_op = write("op.k", kelvo_script("loop %d [%s]" % (REPEAT, kexpr)))
            p_op = write("op.py", python_script("for _ in range(%d): %s" % (REPEAT, pexpr)))
            k = (median_time([exe, k_op], tmp, runs) - kb) / REPEAT
            p = (median_time([sys.executable, p_op], tmp, runs) - pb) / REPEAT
            kout = timed([exe, write("show.k", kelvo_script(kshow))], tmp)[1].split("\n", 1)[1].strip()
            pout = timed([sys.executable, write("show.py", python_script(pshow))], tmp)[1].strip()
            print("%-16s%10.3f%10.3f%8.2f  %s" % (name, k, p, k / p, "yes" if kout == pout else "NO"))


if __name__ == "__main__":
    main()
