#!/usr/bin/env python3
"""Command-line behaviour: options, scripts, exit statuses and streams.

Each case runs kelvo-view with arguments (and optional stdin) in a scratch
folder holding the fixture files, and checks the exit status, the exact
standard output and fragments of standard error.
"""
import os
import subprocess
import sys
import tempfile

BANNER = "KELVO 2 clone -- 2.7.8.3.1 (divo22-2026-11-14)\n"
HELP = ("Usage: kelvo-view [options] [script]\n  -s file   run script\n  -q        quiet\n"
        "  --do code run code\n")

FILES = {
    "hello.k": 'print "hello"\n',
    "header.k": 'KELVO [title: "Demo"]\nprint system/script/title\n',
    "noheader.k": "print system/script/title\n",
    "fails.k": 'print "before"\nfoo-undefined\nprint "after"\n',
    "shebang.k": "#!/usr/bin/env kelvo-view\nprint 42\n",
    "deep.k": "f: func [n] [f n + 1]\nprint type? try [f 1]\nprint \"still here\"\n",
    "nested.k": "print length? load append/dup copy \"\" \"[\" 1000000\n",
}

# (name, args, stdin, status, stdout, stderr fragments)
CASES = [
    ("version", ["-v"], None, 0, BANNER + "KELVO/Rude 2.7.8.3.1 (divo22-2026-11-14)\n", []),
    ("long version", ["--version"], None, 0, BANNER + "KELVO/Rude 2.7.8.3.1 (divo22-2026-11-14)\n", []),
    ("help", ["-h"], None, 0, BANNER + HELP, []),
    ("long help", ["--help"], None, 0, BANNER + HELP, []),
    ("do text", ["--do", "print 1 + 2"], None, 0, BANNER + "3\n", []),
    ("do without text", ["--do"], None, 0, BANNER, []),
    ("-s without path", ["-s"], None, 0, BANNER, []),
    ("options only", ["-q", "--quiet", "-x"], None, 0, BANNER, []),
    ("option prefix is not an option", ["-sx", "--dox"], None, 0, BANNER, []),
    ("script", ["hello.k"], None, 0, BANNER + "hello\n", []),
    ("-s script", ["-s", "hello.k"], None, 0, BANNER + "hello\n", []),
    ("later arguments ignored", ["hello.k", "--do", "print 9"], None, 0, BANNER + "hello\n", []),
    ("header title", ["header.k"], None, 0, BANNER + "Demo\n", []),
    ("untitled", ["noheader.k"], None, 0, BANNER + "Untitled\n", []),
    ("error in script", ["fails.k"], None, 0, BANNER + "before\n",
     ["** Script error: not-defined foo-undefined \n"]),
    ("missing script", ["nothere.k"], None, 1, BANNER, ["** Script error: cannot-open ./nothere.k \n"]),
    ("error in do text", ["--do", "1 / 0"], None, 0, BANNER, ["** Script error: divide-by-zero  \n"]),
    ("quit status", ["--do", "print 1 quit print 2"], None, 0, BANNER + "1\n", []),
    ("shebang line skipped", ["shebang.k"], None, 0, BANNER + "42\n", []),
    ("deep recursion is an error", ["deep.k"], None, 0, BANNER + "error\nstill here\n", []),
    ("deeply nested text", ["nested.k"], None, 0, BANNER, ["** Script error: stack-overflow"]),
    ("console", [], "1 + 2\nprint 1\nnone\n[\n\nreturn 5\n1 + 1\n", 0,
     BANNER + ">> == 3\n>> 1\n>> >> == []\n>> >> >> == 2\n>> ", []),
]


def main():
    exe = os.path.abspath(sys.argv[1])
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in FILES.items():
            with open(os.path.join(tmp, name), "w") as f:
                f.write(text)
        for name, args, stdin, status, out, err_parts in CASES:
            # Generous: with the collector in stress mode on a loaded machine,
            # loading a million nested blocks takes a minute or more.
            p = subprocess.run([exe] + args, cwd=tmp, input=(stdin or "").encode(), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=300)
            got_out, got_err = p.stdout.decode("latin-1"), p.stderr.decode("latin-1")
            problems = []
            if p.returncode != status:
                problems.append(f"status {p.returncode}, expected {status}")
            if got_out != out:
                problems.append(f"stdout {got_out!r}, expected {out!r}")
            for part in err_parts:
                if part not in got_err:
                    problems.append(f"stderr {got_err!r} lacks {part!r}")
            if problems:
                failed += 1
                print("FAIL", name)
                for pr in problems:
                    print("   ", pr)
            else:
                passed += 1
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
