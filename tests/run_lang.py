#!/usr/bin/env python3
"""Runs the language tests.

*.session files are console transcripts: each line starting with ">> " is
fed to the console, and the lines after it (up to the next ">> ") are what
that input must print, standard output and standard error merged. Lines
starting with ";;" are comments. A session may start with a line
"%env NAME=VALUE" to set an environment variable for it.

NAME.k scripts are run as `kelvo-view NAME.k` from their own folder; their
output after the banner, both streams merged, must equal NAME.out.

A script may have a peer, NAME.peer.py beside it: a Python program started
(with Debian's /usr/bin/python3) before the script, which prints one line of
NAME=VALUE words (the ports it listens on, say) that become environment
variables of the script. Whatever the peer prints after that line, once the
script has ended, follows the script's output in what is compared, so a
peer can report what it received.
"""
import os
import subprocess
import sys
import difflib

BANNER = "KELVO 2 clone -- "


def parse_session(path):
    env = {}
    inputs, expected = [], []
    with open(path, encoding="latin-1") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for line in lines:
        if line.startswith("%env "):
            k, _, v = line[5:].partition("=")
            env[k] = v
        elif line.startswith(";;"):
            continue
        elif line.startswith(">> ") or line == ">>":
            inputs.append(line[3:])
            expected.append(">> ")
        else:
            if not expected:
                continue
            expected[-1] += line + "\n"
    return env, inputs, "".join(expected) + ">> "


def run(cmd, cwd, stdin_text, env_extra, timeout=60):
    env = dict(os.environ)
    # Fixtures built with the executable (such as the shared library the
    # foreign-function tests call) are found through this.
    env["KELVO_BUILD_DIR"] = os.path.dirname(os.path.abspath(cmd[0]))
    # Windows opened by language tests are the headless kind, whatever
    # display the tests run beside.
    env["QX_WINDOW_SYSTEM"] = "headless"
    env.update(env_extra)
    p = subprocess.run(cmd, cwd=cwd, input=stdin_text.encode("latin-1"), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=env, timeout=timeout)
    return p.returncode, p.stdout.decode("latin-1")


def strip_banner(out):
    if out.startswith(BANNER):
        return out.split("\n", 1)[1] if "\n" in out else ""
    return out


def check_session(exe, path):
    env, inputs, expected = parse_session(path)
    code, out = run([exe], os.path.dirname(path), "".join(i + "\n" for i in inputs), env)
    got = strip_banner(out)
    return got == expected, expected, got


PEER_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def start_peer(peer_path):
    """Starts a script's peer; its environment words and the process."""
    p = subprocess.Popen([PEER_PYTHON, os.path.basename(peer_path)], cwd=os.path.dirname(peer_path),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    # Read a byte at a time: a buffered readline could take the lines after
    # the first into its buffer, where communicate would never see them.
    first = b""
    while not first.endswith(b"\n"):
        byte = os.read(p.stdout.fileno(), 1)
        if not byte:
            break
        first += byte
    words = first.decode("latin-1").split()
    return dict(word.split("=", 1) for word in words if "=" in word), p


def finish_peer(p):
    """What the peer printed after its first line, once it has ended."""
    try:
        out, _ = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        out, _ = p.communicate()
        out += b"(peer timed out)\n"
    return out.decode("latin-1")


def check_script(exe, path):
    out_path = path[:-2] + ".out"
    with open(out_path, encoding="latin-1") as f:
        expected = f.read()
    peer_path = path[:-2] + ".peer.py"
    env, peer = start_peer(peer_path) if os.path.exists(peer_path) else ({}, None)
    try:
        code, out = run([exe, os.path.basename(path)], os.path.dirname(path), "", env)
    finally:
        peer_out = finish_peer(peer) if peer else ""
    got = strip_banner(out) + peer_out
    return got == expected, expected, got


def main():
    exe = os.path.abspath(sys.argv[1])
    root = sys.argv[2]
    only = sys.argv[3] if len(sys.argv) > 3 else None
    cases = []
    for dirpath, _, files in os.walk(root):
        for name in sorted(files):
            full = os.path.join(dirpath, name)
            if only and only not in full:
                continue
            if name.endswith(".session"):
                cases.append((full, check_session))
            elif name.endswith(".k") and os.path.exists(full[:-2] + ".out"):
                cases.append((full, check_script))
    passed = failed = 0
    for path, check in sorted(cases):
        try:
            ok, expected, got = check(exe, path)
        except subprocess.TimeoutExpired:
            ok, expected, got = False, "", "(timed out)"
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAIL", os.path.relpath(path, root))
            for line in difflib.unified_diff(expected.splitlines(), got.splitlines(), "expected", "got", lineterm=""):
                print("   ", line)
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
