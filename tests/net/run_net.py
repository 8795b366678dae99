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
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
BANNER = "KELVO 2 clone -- "
# Passwords the servers accept; none may ever appear in a script's output.
SECRETS = ["s3cret", "p:w@d", "m41l-pw", "smtp-pw"]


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
    log = open(os.path.join(work, "servers.log"), "w")
    proc = subprocess.Popen([PYTHON, os.path.join(HERE, "servers.py"), work], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=log)
    line = proc.stdout.readline()
    if not line:
        raise RuntimeError("the test servers did not start")
    return proc, json.loads(line)


# The mailboxes Dovecot serves: (user, password, {mailbox: [messages]}).
# The messages hold what trips clients up: lines that are or start with a
# dot, lines that look like protocol, a long line and a large body.
MAIL_USERS = [
    ("carol", "m41l-pw", {
        "INBOX": [
            b"From: alice@example.com\nSubject: first\n\nHello carol.\n",
            b"From: bob@example.com\nSubject: dots\n\n.\n..\n.leading dot\nend\n",
            b"From: eve@example.com\nSubject: protocol\n\n* 1 FETCH (BODY[] {99}\na3 OK fake completion\n"
            b"+OK not a reply\n{5}\n",
            b"From: long@example.com\nSubject: long\n\n" + b"x" * 20000 + b"\n" +
            b"".join(b"line %06d of a large body\n" % i for i in range(12000)),
        ],
        "Work": [b"From: boss@example.com\nSubject: work\n\nA report.\n"],
    }),
    # A password with the characters IMAP must quote (user names may not
    # hold them).
    ('quoter', 'pa"ss\\m41l-pw', {"INBOX": [b"Subject: quoted\n\nok\n"]}),
    ("empty", "m41l-pw", {"INBOX": []}),
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_dovecot(work):
    """A private Dovecot on two free loopback ports, serving MAIL_USERS."""
    root = os.path.join(work, "dovecot")
    os.makedirs(root)
    # Dovecot's own processes run as its users and must reach the password
    # file (test passwords only).
    os.chmod(work, 0o711)
    os.chmod(root, 0o711)
    me = pwd.getpwuid(os.getuid()).pw_name
    # Dovecot will not serve mail as root: as root the mail belongs to nobody.
    owner = pwd.getpwnam("nobody") if os.getuid() == 0 else pwd.getpwuid(os.getuid())
    uid, gid = owner.pw_uid, owner.pw_gid
    with open(os.path.join(root, "users"), "w") as f:
        for user, password, _ in MAIL_USERS:
            f.write("%s:%s::::::\n" % (user, password))
    os.chmod(os.path.join(root, "users"), 0o644)
    for user, _, boxes in MAIL_USERS:
        for box, messages in boxes.items():
            folder = os.path.join(work, "mail", user, "Maildir", "" if box == "INBOX" else "." + box)
            for sub in ("cur", "new", "tmp"):
                os.makedirs(os.path.join(folder, sub), exist_ok=True)
            for n, text in enumerate(messages):
                with open(os.path.join(folder, "cur", "%d.M%dP1.test:2," % (1000000000 + n, n)), "wb") as f:
                    f.write(text)
    for top, dirs, files in os.walk(os.path.join(work, "mail")):
        for name in [top] + [os.path.join(top, n) for n in files]:
            os.chown(name, uid, gid)
    ports = {"pop": free_port(), "imap": free_port()}
    with open(os.path.join(HERE, "dovecot.conf")) as f:
        conf = f.read()
    for key, value in {"WORK": work, "UID": uid, "GID": gid, "POP_PORT": ports["pop"], "IMAP_PORT": ports["imap"],
                       "LOGIN_USER": "dovenull" if os.getuid() == 0 else me,
                       "INTERNAL_USER": "dovecot" if os.getuid() == 0 else me}.items():
        conf = conf.replace("@%s@" % key, str(value))
    conf_path = os.path.join(root, "dovecot.conf")
    with open(conf_path, "w") as f:
        f.write(conf)
    proc = subprocess.Popen(["/usr/sbin/dovecot", "-F", "-c", conf_path], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    deadline = time.time() + 30
    for port in ports.values():
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if proc.poll() is not None or time.time() > deadline:
                    raise RuntimeError("dovecot did not start; see " + os.path.join(root, "log"))
                time.sleep(0.1)
    return proc, {name: "127.0.0.1:%d" % port for name, port in ports.items()}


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
    servers = dovecot = None
    try:
        make_certificates(work)
        servers, addresses = start_servers(work)
        dovecot, mail = start_dovecot(work)
        addresses.update(mail)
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
        if failed:
            with open(os.path.join(work, "servers.log")) as f:
                print("servers.log:\n" + f.read()[-4000:])
        print(f"{len(scripts) - failed} passed, {failed} failed")
        sys.exit(1 if failed else 0)
    finally:
        for proc in (servers, dovecot):
            if proc:
                if proc.stdin:
                    proc.stdin.close()
                proc.terminate()
                proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
