#!/usr/bin/env python3
"""Command-line behaviour: options, scripts, exit statuses and streams.

Each case runs kelvo-view with arguments (and optional stdin) in a scratch
folder holding the fixture files, and checks the exit status, the exact
standard output and fragments of standard error. Shell cases run a command
line through /bin/sh instead, with kelvo-view first on PATH and also named
by $KELVO (its build folder by $BUILD), to test it the way scripts are
used: in pipes, as executables, installed.
"""
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time

from tally import Tally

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
    "args.k": "print mold system/options/script\nforeach a system/script/args [print rejoin [\"<\" a \">\"]]\n"
               "print equal? system/script/args system/options/args\n",
    "status.k": "quit/return to-integer first system/script/args\nprint \"not reached\"\n",
    "quiet.k": "#!/usr/bin/env -S kelvo-view -q\nprint \"only this\"\n",
    # Where errors happened: a library file that a script does, whose
    # function fails two calls deep; lines count from the top of each file,
    # header and "#!" line included.
    "stats.k": "average: func [blk /local total] [\n    total: 0\n    foreach x blk [total: total + x]\n"
               "    total / length? blk\n]\n",
    "report.k": "#!/usr/bin/env kelvo-view\nKELVO [\n    title: \"Report\"\n]\ndo %stats.k\n"
                "report: func [data] [\n    print [\"average\" average data]\n]\nreport [1 2 3]\nreport []\n"
                "print \"not reached\"\n",
    # The error is add's, after f has returned from a body on other lines.
    "after-call.k": "f: func [] [\n    \"text\"\n]\nx: add 1 f\n",
    # A library function fails: the place is the script's line that called it.
    "library.k": "print \"start\"\nforever [\n    1 / 0\n]\n",
    "missing.k": "x: 1\nprint add x\n",
    "where.k": "f: func [a] [g a]\ng: func [b] [\n    b / 0\n]\ne: disarm try [f 1]\n"
               "print [e/id mold e/near mold e/where]\ne: disarm try [add 1]\nprint [e/id e/arg1 e/arg2]\n"
               "proto: make object! [h: func [] [\n    1 / 0\n]]\no: make proto []\n"
               "print mold select disarm try [o/h] 'where\n",
    # Brackets that do not balance, each kind.
    "unclosed-block.k": "print 1\nf: func [x] [\n    print x\n",
    "stray-block.k": "print 1\n]\nprint 2\n",
    "unclosed-paren.k": "x: (1 +\n2\n",
    "stray-paren.k": "x: [1 2)\nprint 3\n",
    "unclosed-brace.k": "print 1\nprint {a {b}\nprint 2\n",
    "stray-brace.k": "print 1\nprint 2 }\n",
    "unclosed-quote.k": "print 1\n\nprint \"a\nprint 2\n",
    "does-unbalanced.k": "print \"ok\"\ndo %stray-block.k\n",
    "loads-unbalanced.k": "e: disarm try [load %unclosed-block.k]\nprobe reduce [e/arg2 e/arg3]\nprobe load \"1 ] 2\"\n",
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
    ("options only", ["--quiet", "-x"], None, 0, "", []),
    ("option prefix is not an option", ["-sx", "--dox"], None, 0, BANNER, []),
    ("script", ["hello.k"], None, 0, BANNER + "hello\n", []),
    ("-s script", ["-s", "hello.k"], None, 0, BANNER + "hello\n", []),
    ("options after the script are not run", ["hello.k", "--do", "print 9"], None, 0, BANNER + "hello\n", []),
    ("header title", ["header.k"], None, 0, BANNER + "Demo\n", []),
    ("untitled", ["noheader.k"], None, 0, BANNER + "Untitled\n", []),
    ("error in script", ["fails.k"], None, 1, BANNER + "before\n",
     ["** Script error: not-defined foo-undefined \n"]),
    ("missing script", ["nothere.k"], None, 1, BANNER, ["** Script error: cannot-open ./nothere.k \n"]),
    ("error in do text", ["--do", "1 / 0"], None, 1, BANNER, ["** Script error: divide-by-zero  \n"]),
    ("error caught in do text", ["--do", "attempt [1 / 0] print 2"], None, 0, BANNER + "2\n", []),
    ("quit status", ["--do", "print 1 quit print 2"], None, 0, BANNER + "1\n", []),
    ("halt status", ["--do", "halt print 2"], None, 0, BANNER, []),
    # A quit passes through every guard and function on its way out.
    ("quit/return", ["--do", "f: does [try [quit/return 7]] f print 2"], None, 7, BANNER, []),
    ("quit/return keeps the low byte", ["--do", "quit/return 258"], None, 2, BANNER, []),
    ("quit/return needs an integer", ["--do", "quit/return \"3\""], None, 1, BANNER,
     ["** Script error: expect-arg quit value"]),
    ("quit/return from a script", ["status.k", "4"], None, 4, BANNER, []),
    ("script arguments", ["args.k", "a b", "", "say \"hi\"", "it's", "\u00e9t\u00e9", b"\xff\xfe"], None, 0,
     BANNER + "%args.k\n<a b>\n<>\n<say \"hi\">\n<it's>\n<\u00c3\u00a9t\u00c3\u00a9>\n<\u00ff\u00fe>\ntrue\n", []),
    # Options after the script's name are the script's own.
    ("options after the script", ["-s", "args.k", "-q", "--do", "x", "-v"], None, 0,
     BANNER + "%args.k\n<-q>\n<--do>\n<x>\n<-v>\ntrue\n", []),
    ("no script arguments", ["--do", "probe system/script/args probe system/options/script"], None, 0,
     BANNER + "[]\nnone\n", []),
    ("do text arguments", ["--do", "probe system/options/args", "1", "two"], None, 0, BANNER + "[\"1\" \"two\"]\n", []),
    ("quiet", ["-q", "hello.k"], None, 0, "hello\n", []),
    ("long quiet", ["--quiet", "--do", "print system/options/quiet"], None, 0, "true\n", []),
    ("quiet before version", ["-q", "-v"], None, 0, "KELVO/Rude 2.7.8.3.1 (divo22-2026-11-14)\n", []),
    ("shebang line skipped", ["shebang.k"], None, 0, BANNER + "42\n", []),
    ("error in a function of a file the script did", ["-q", "report.k"], None, 1, "average 2\n",
     ["** Script error: divide-by-zero  \n** Where: ./stats.k:4\n** Near: total / length? blk\n"
      "** Stack: average <- report\n"]),
    ("error after a call returned", ["-q", "after-call.k"], None, 1, "",
     ["** Script error: cannot-use add string!\n** Where: ./after-call.k:4\n** Near: x: add 1 f\n"]),
    ("error in a library function", ["-q", "library.k"], None, 1, "start\n",
     ["** Where: ./library.k:3\n** Near: 1 / 0\n** Stack: forever\n"]),
    ("missing argument", ["-q", "missing.k"], None, 1, "",
     ["** Script error: no-arg add value2\n** add is missing its value2 argument\n** Where: ./missing.k:2\n"]),
    ("no place for --do text", ["--do", "1 / 0"], None, 1, BANNER, ["divide-by-zero  \n"]),
    ("near and where in error objects", ["-q", "where.k"], None, 0,
     "zero-divide [b / 0] [%./where.k 3 g f]\nno-arg add value2\n[%./where.k 10 h]\n", []),
    ("unclosed block", ["-q", "unclosed-block.k"], None, 1, "",
     ["** Script error: syntax unclosed [ ./unclosed-block.k:2\n"]),
    ("stray block closer", ["-q", "stray-block.k"], None, 1, "",
     ["** Script error: syntax stray ] ./stray-block.k:2\n"]),
    ("unclosed paren", ["-q", "unclosed-paren.k"], None, 1, "",
     ["** Script error: syntax unclosed ( ./unclosed-paren.k:1\n"]),
    ("closer of the other kind", ["-q", "stray-paren.k"], None, 1, "",
     ["** Script error: syntax stray ) ./stray-paren.k:1\n"]),
    ("unclosed brace", ["-q", "unclosed-brace.k"], None, 1, "",
     ["** Script error: syntax unclosed { ./unclosed-brace.k:2\n"]),
    ("stray brace", ["-q", "stray-brace.k"], None, 1, "", ["** Script error: syntax stray } ./stray-brace.k:2\n"]),
    ("unclosed quote", ["-q", "unclosed-quote.k"], None, 1, "",
     ["** Script error: syntax unclosed \" ./unclosed-quote.k:3\n"]),
    ("do of an unbalanced file", ["-q", "does-unbalanced.k"], None, 1, "ok\n",
     ["** Script error: syntax stray ] ./stray-block.k:2\n** Where: ./does-unbalanced.k:2\n"]),
    ("load of an unbalanced file, and of text", ["-q", "loads-unbalanced.k"], None, 0,
     "[\"unclosed [\" \"./unclosed-block.k:2\"]\n1\n", []),
    ("deep recursion is an error", ["deep.k"], None, 0, BANNER + "error\nstill here\n", []),
    ("deeply nested text", ["nested.k"], None, 1, BANNER, ["** Script error: stack-overflow"]),
    ("console", [], "1 + 2\nprint 1\nnone\n[\n\nreturn 5\n1 + 1\n", 0,
     BANNER + ">> == 3\n>> 1\n>> >> == []\n>> >> >> == 2\n>> ", []),
    # The console reports an error and goes on; its end of input is a normal end.
    ("console goes on after an error", [], "1 / 0\nprint 2\n", 0, BANNER + ">> >> 2\n>> ",
     ["** Script error: divide-by-zero"]),
]

# (name, shell command, status, stdout, stderr fragments)
SHELL_CASES = [
    ("quiet output in a pipe", '"$KELVO" -q hello.k | wc -c', 0, "6\n", []),
    ("failing script stops an && chain", '"$KELVO" -q fails.k && echo ran; echo "status $?"', 0,
     "before\nstatus 1\n", ["not-defined"]),
    ("executable script", "chmod +x quiet.k && ./quiet.k | wc -l", 0, "1\n", []),
    ("installed under a prefix", 'cmake --install "$BUILD" --prefix "$PWD/inst" >/dev/null && '
     'inst/bin/kelvo-view -q --do "print 42" && man -l inst/share/man/man1/kelvo-view.1 | grep -c "quit/return"',
     0, "42\n1\n", []),
    # The installed program finds its display module (here without a
    # display, so it says so; without the module it would say there is none).
    ("installed display module", 'QX_WINDOW_SYSTEM=fltk DISPLAY= inst/bin/kelvo-view -q --do "layout [text {x}] print 1"',
     0, "1\n", ["no display for the fltk window system"]),
]


def run_cases(exe, tmp):
    """Yields (name, completed process, status, stdout, stderr parts) for every case."""
    env = dict(os.environ, KELVO=exe, BUILD=os.path.dirname(exe), PATH=os.path.dirname(exe) + os.pathsep + os.environ.get("PATH", ""))
    for name, args, stdin, status, out, err_parts in CASES:
        # Generous: with the collector in stress mode on a loaded machine,
        # loading a million nested blocks takes a minute or more.
        p = subprocess.run([exe] + [a if isinstance(a, bytes) else a.encode() for a in args], cwd=tmp,
                           input=(stdin or "").encode(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=300)
        yield name, p, status, out, err_parts
    for name, command, status, out, err_parts in SHELL_CASES:
        p = subprocess.run(["/bin/sh", "-c", command], cwd=tmp, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=300)
        yield name, p, status, out, err_parts


def terminal_session(exe, keys, timeout=60):
    """What the console writes on a terminal given these keystrokes, sent
    one line at a time as each prompt appears; the last line is the end of
    input (Ctrl-D)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(exe, [exe])
    seen = b""
    deadline = time.time() + timeout
    pending = list(keys) + [b"\x04"]
    try:
        while time.time() < deadline:
            if pending and seen.count(b">> ") > len(keys) + 1 - len(pending):
                os.write(fd, pending.pop(0))
            ready, _, _ = select.select([fd], [], [], 0.2)
            if not ready:
                continue
            try:
                data = os.read(fd, 4096)
            except OSError:
                break
            if not data:
                break
            seen += data
    finally:
        # A console that is still running after the deadline is ended, so
        # a broken editor fails the case instead of hanging the suite.
        if os.waitpid(pid, os.WNOHANG) == (0, 0):
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(fd)
    return seen.decode("latin-1")


def main():
    exe = os.path.abspath(sys.argv[1])
    tally = Tally()
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in FILES.items():
            with open(os.path.join(tmp, name), "w") as f:
                f.write(text)
        for name, p, status, out, err_parts in run_cases(exe, tmp):
            got_out, got_err = p.stdout.decode("latin-1"), p.stderr.decode("latin-1")
            problems = []
            if p.returncode != status:
                problems.append(f"status {p.returncode}, expected {status}")
            if got_out != out:
                problems.append(f"stdout {got_out!r}, expected {out!r}")
            for part in err_parts:
                if part not in got_err:
                    problems.append(f"stderr {got_err!r} lacks {part!r}")
            tally.record(name, problems)
    # On a terminal the console edits lines: the up arrow brings back the
    # line before from the history, so 1 + 2 runs twice.
    seen = terminal_session(exe, [b"1 + 2\r", b"\x1b[A\r"])
    tally.record("terminal line editing and history", [] if seen.count("== 3") == 2 else [f"terminal showed {seen!r}"])
    sys.exit(tally.finish())


if __name__ == "__main__":
    main()
