#!/usr/bin/env python3
"""Runs the network client tests against real servers on 127.0.0.1.

Starts the loopback servers (servers.py under Debian's python3, and a private
Dovecot instance from dovecot.conf), then runs every NAME.k in this folder
beside its NAME.out, all at once: most of their time is spent waiting on
time-outs. Each script finds its servers in environment variables:
KT_<NAME> holds a base url or a port (see servers.py and dovecot.conf).

Usage: run_net.py KELVO-VIEW [filter]
       run_net.py --serve     start the servers and print their variables,
                              for trying scripts by hand; stop with Ctrl-D
"""
import concurrent.futures
import difflib
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
BANNER = "KELVO 2 clone -- "
# Passwords the servers accept; none may ever appear in a script's output.
SECRETS = ["s3cret", "m41l-pw", "smtp-pw"]


def make_certificates(work):
    """A test authority and a server certificate it signs, plus a
    self-signed certificate no one trusts."""
    def openssl(*args):
        subprocess.run(["openssl"] + list(args), cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    with open(os.path.join(work, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Kelvo Test CA",
            "-keyout", "ca.key", "-out", "ca.pem")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
            "-out", "server.csr")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-extfile", "san.ext", "-out", "server.pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", "rogue.key", "-out", "rogue.pem")


def start_servers(work):
    proc = subprocess.Popen([PYTHON, os.path.join(HERE, "servers.py"), work], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE)
    line = proc.stdout.readline()
    if not line:
        raise RuntimeError("the test servers did not start")
    return proc, json.loads(line)


def script_env(addresses, work):
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env.pop("QX_EXTRA_CA_FILE", None)
    env.pop("QX_TRANSFER_LIMIT", None)
    for name, value in addresses.items():
        env["KT_" + name.upper()] = str(value)
    env["KT_CA_FILE"] = os.path.join(work, "ca.pem")
    env["KT_WORK"] = work
    return env


def run_script(exe, path, env):
    with open(path[:-2] + ".out", encoding="latin-1") as f:
        expected = f.read()
    try:
        p = subprocess.run([exe, os.path.basename(path)], cwd=HERE, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=180)
        got = p.stdout.decode("latin-1")
    except subprocess.TimeoutExpired:
        got = "(timed out)"
    if got.startswith(BANNER):
        got = got.split("\n", 1)[1] if "\n" in got else ""
    problems = list(difflib.unified_diff(expected.splitlines(), got.splitlines(), "expected", "got", lineterm=""))
    problems += ["a password reached the output: " + s for s in SECRETS if s in got]
    return path, problems


def serve(env):
    for k, v in sorted(env.items()):
        if k.startswith("KT_"):
            print("export %s=%s" % (k, v))
    sys.stdout.flush()
    sys.stdin.read()


def main():
    exe = os.path.abspath(sys.argv[1])
    only = sys.argv[2] if len(sys.argv) > 2 else None
    scripts = sorted(os.path.join(HERE, n) for n in os.listdir(HERE)
                     if n.endswith(".k") and os.path.exists(os.path.join(HERE, n[:-2] + ".out"))
                     and (not only or only in n))
    work = tempfile.mkdtemp(prefix="kelvo-net-")
    servers = None
    try:
        make_certificates(work)
        servers, addresses = start_servers(work)
        env = script_env(addresses, work)
        if sys.argv[1] == "--serve":
            return serve(env)
        failed = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, len(scripts))) as pool:
            for path, problems in pool.map(lambda p: run_script(exe, p, env), scripts):
                if problems:
                    failed += 1
                    print("FAIL", os.path.basename(path))
                    for line in problems:
                        print("   ", line)
        print(f"{len(scripts) - failed} passed, {failed} failed")
        sys.exit(1 if failed else 0)
    finally:
        if servers:
            servers.stdin.close()
            servers.terminate()
            servers.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
