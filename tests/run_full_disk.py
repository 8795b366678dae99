#!/usr/bin/env python3
"""Whole-file writes on a full disk, against a real file system.

A 1 MiB tmpfs is mounted on a scratch folder for each case, holding the
file to be written and a filler that leaves too little room for its new
contents. The case's script tries the write; afterwards the old contents
must be whole and no temporary file may be left behind. Mounting needs
root (and a system that allows it); without it the test is skipped with a
message.
"""
import os
import subprocess
import sys
import tempfile

from tally import Tally

OLD = b"o" * 200_000
ROOM = 50_000  # free bytes left on the disk; the new contents are 300,000
NEW = 'new: head insert/dup copy "" "n" 300000\n'

# (name, extra names hard-linked to old.txt, script, expected output)
CASES = [
    ("write through a temporary file", [],
     NEW + "print none? write %old.txt new", "true\n"),
    ("write in place (the file has a second link)", ["link.txt"],
     NEW + "print none? write %old.txt new", "true\n"),
    ("write/append is cut back", [],
     NEW + "print none? write/append %old.txt new", "true\n"),
    ("save is an access error naming the file", [],
     NEW + "e: disarm try [save %old.txt new] print [e/type e/id e/arg1]", "access cannot-write old.txt\n"),
    ("save in place is an access error too", ["link.txt"],
     NEW + "e: disarm try [save %old.txt new] print [e/type e/id e/arg1]", "access cannot-write old.txt\n"),
    ("a port's write is none and its file stays as it was", [],
     NEW + "p: open/seek %old.txt copy/part p 200000 print none? write p new close p", "true\n"),
]

BANNER = "KELVO 2 clone -- "


def mount(where):
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", where], capture_output=True)
    return r.returncode == 0


def fill(folder, leave):
    st = os.statvfs(folder)
    free = st.f_bavail * st.f_frsize
    with open(os.path.join(folder, "filler"), "wb") as f:
        f.write(b"f" * max(0, free - leave))


def run_case(exe, folder, links, script):
    with open(os.path.join(folder, "old.txt"), "wb") as f:
        f.write(OLD)
    for name in links:
        os.link(os.path.join(folder, "old.txt"), os.path.join(folder, name))
    with open(os.path.join(folder, "case.k"), "w") as f:
        f.write(script + "\n")
    fill(folder, ROOM)
    p = subprocess.run([exe, "case.k"], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    out = p.stdout.decode("latin-1")
    if out.startswith(BANNER):
        out = out.split("\n", 1)[1]
    with open(os.path.join(folder, "old.txt"), "rb") as f:
        kept = f.read()
    left = sorted(n for n in os.listdir(folder) if n not in ("old.txt", "filler", "case.k") and n not in links)
    return out, kept, left


def main():
    exe = os.path.abspath(sys.argv[1])
    if os.geteuid() != 0:
        print("full-disk tests skipped: mounting a small tmpfs needs root")
        return 0
    tally = Tally()
    for name, links, script, expected in CASES:
        with tempfile.TemporaryDirectory() as folder:
            if not mount(folder):
                print("full-disk tests skipped: this system does not allow mounting a tmpfs")
                return 0
            try:
                out, kept, left = run_case(exe, folder, links, script)
            finally:
                subprocess.run(["umount", folder])
        problems = []
        if out != expected:
            problems.append(f"output {out!r}, expected {expected!r}")
        if kept != OLD:
            problems.append(f"old.txt holds {len(kept)} bytes, {kept[:12]!r}..., not its old contents")
        if left:
            problems.append(f"left behind: {left}")
        tally.record(name, problems)
    return tally.finish()


if __name__ == "__main__":
    sys.exit(main())
