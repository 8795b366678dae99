#!/usr/bin/env python3
"""launch and run against real processes.

Each case runs a parent script in a fresh scratch folder. launch starts
kelvo-view itself on child scripts that leave files behind; run starts a
stand-in xdg-open (first on PATH) that records the arguments it was given.
Children inherit the parent's output pipe, so once the parent's run returns
every child has ended too. A case then checks the parent's exit status and
output, and the files that must (and must not) exist.
"""
import os
import subprocess
import sys
import tempfile

from tally import Tally

# A name no shell could take literally: quotes, semicolons, spaces, a
# command substitution, backquotes and a pipe. Run through a shell it would
# leave a file named "injected" in the working folder.
ODD_NAME = "it's \"odd\"; $(touch injected) `touch injected` | touch injected & x.k"

# A child script writes the text it was asked to, into the file it names.
def child(out, text="ran"):
    return f'write %{out} "{text}"\n'

FAKE_XDG_OPEN = '#!/bin/sh\nprintf "%s\\0" "$@" >> "$KELVO_OPENED"\n'

# (name, files in the scratch folder, parent script, status, stdout of the
#  parent (None: not checked), files that must hold a text, files that must
#  not exist, argument vectors xdg-open must have received)
CASES = [
    ("a child script with an odd name runs; nothing is injected",
     {ODD_NAME: child("odd.txt")},
     'launch rejoin [what-folder {/' + ODD_NAME + '}]',
     0, None, {"odd.txt": "ran"}, ["injected"], None),
    ("a file value, relative to the working folder",
     {"child.k": child("child.txt")}, "launch %child.k print 1 + 1", 0, "2\n", {"child.txt": "ran"}, [], None),
    ("as-is: the text is split into arguments, quotes group",
     {"two words.k": child("as-is.txt")}, 'launch/as-is {"two words.k" ignored extra}', 0, None,
     {"as-is.txt": "ran"}, [], None),
    ("as-is leaves semicolons and substitutions alone",
     {"a;$(touch${IFS}injected).k": child("semi.txt")}, 'launch/as-is {a;$(touch${IFS}injected).k}', 0, None,
     {"semi.txt": "ran"}, ["injected"], None),
    ("install puts its option before the script",
     {"child.k": child("install.txt")}, "launch/install %child.k", 0, None, {"install.txt": "ran"}, [], None),
    ("quit ends the launching script at once, with status 0",
     {"child.k": child("child.txt")}, 'launch/quit %child.k write %after.txt "" print "not reached"', 0, "",
     {"child.txt": "ran"}, ["after.txt"], None),
    ("launch answers none", {"child.k": ""}, "print none? launch %child.k", 0, "true\n", {}, [], None),
    ("run hands the name over as one argument",
     {}, 'run to-file {notes; $(touch injected) "x".txt} run to-url {http://example.com/?a=1&b=$(x)}', 0, None, {},
     ["injected"], [["notes; $(touch injected) \"x\".txt"], ["http://example.com/?a=1&b=$(x)"]]),
    ("run of a name starting with a dash is not read as an option",
     {}, 'run "--help"', 0, None, {}, [], [["./--help"]]),
    ("run of none does nothing", {}, "print none? run none", 0, "true\n", {}, [], []),
]

BANNER = "KELVO 2 clone -- "


def main():
    exe = os.path.abspath(sys.argv[1])
    tally = Tally()
    for name, files, script, status, out, made, absent, opened in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            for fname, text in files.items():
                with open(os.path.join(tmp, fname), "w") as f:
                    f.write(text)
            bin_dir = os.path.join(tmp, "bin")
            os.mkdir(bin_dir)
            fake = os.path.join(bin_dir, "xdg-open")
            with open(fake, "w") as f:
                f.write(FAKE_XDG_OPEN)
            os.chmod(fake, 0o755)
            opened_log = os.path.join(tmp, "opened.log")
            env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""), KELVO_OPENED=opened_log)
            with open(os.path.join(tmp, "parent.k"), "w") as f:
                f.write("what-folder: {" + tmp + "}\n" + script + "\n")
            p = subprocess.run([exe, "parent.k"], cwd=tmp, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               env=env, timeout=60)
            got = p.stdout.decode("latin-1")
            problems = []
            if p.returncode != status:
                problems.append(f"status {p.returncode}, expected {status}")
            # Every process prints its banner on the same stream, the
            # children at any moment; child scripts print nothing else.
            parent_out = "".join(line for line in got.splitlines(True) if not line.startswith(BANNER))
            if out is not None and parent_out != out:
                problems.append(f"output {got!r}, expected {out!r} from the parent")
            if "Script error" in got:
                problems.append(f"output {got!r} reports an error")
            for fname, text in made.items():
                path = os.path.join(tmp, fname)
                if not os.path.exists(path):
                    problems.append(f"{fname} was not written")
                elif open(path).read() != text:
                    problems.append(f"{fname} holds {open(path).read()!r}, expected {text!r}")
            for fname in absent:
                if os.path.exists(os.path.join(tmp, fname)):
                    problems.append(f"{fname} exists")
            if opened is not None:
                calls = []
                if os.path.exists(opened_log):
                    calls = [[a] for a in open(opened_log, "rb").read().decode("latin-1").split("\0")[:-1]]
                # Detached children run in any order.
                if sorted(calls) != sorted(opened):
                    problems.append(f"xdg-open got {calls!r}, expected {opened!r}")
            tally.record(name, problems)
    sys.exit(tally.finish())


if __name__ == "__main__":
    main()
