#!/usr/bin/env python3
# Checks that the folders of the interpreter include one way only: a file may
# include headers of its own folder and of the folders below it, never of a
# folder above or beside it. A lower folder that needs something from a
# higher one reaches it through a hook in core/ filled at start-up.
import os
import re
import sys

# Bottom to top. Folders on one line are peers and include nothing of each
# other; rude/ draws into images, so it sits above image/.
LAYERS = [
    ["platform"],
    ["core"],
    ["codec"],
    ["loader"],
    ["eval"],
    ["natives"],
    ["ports", "image"],
    ["rude"],
    ["boot"],
]
RANK = {folder: rank for rank, line in enumerate(LAYERS) for folder in line}
INCLUDE = re.compile(r'\s*#\s*include\s+"([a-z_0-9]+)/')


def main(root):
    faults = []
    for folder in RANK:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or m.group(1) == folder or m.group(1) not in RANK:
                            continue
                        if RANK[m.group(1)] >= RANK[folder]:
                            faults.append("%s:%d: %s/ includes %s/, which is not below it: %s"
                                          % (os.path.relpath(path, root), number, folder, m.group(1),
                                             line.strip()))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
