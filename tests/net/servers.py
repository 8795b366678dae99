"""The loopback servers the network tests talk to, all in one process.

Run with Debian's python3 (it has pyftpdlib and aiosmtpd). Every server
listens on 127.0.0.1 on a port the system picks; once all are up, one line
of JSON naming each server's address is written to standard output. The
process serves until its standard input closes.

Usage: servers.py WORKDIR
WORKDIR holds the test certificates (made by the driver) and receives the
FTP trees and the mail the SMTP servers accept.
"""
import base64
import http.server
import json
import logging
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import warnings

# Logins without TLS are what the clients under test speak; the servers'
# own logging would only bury the test output.
warnings.filterwarnings("ignore")
logging.getLogger().addHandler(logging.NullHandler())
for name in ("pyftpdlib", "mail.log"):
    logging.getLogger(name).addHandler(logging.NullHandler())
    logging.getLogger(name).setLevel(logging.CRITICAL)

WORK = sys.argv[1]
HOST = "127.0.0.1"
PAGES = {
    "/hello": b"hello world\n",
    "/lines": b"one\r\ntwo\n\nthree",
    "/data.k": b"[alpha beta 3]",
    "/big": bytes((i * 7 + i // 256) & 0xFF for i in range(3 << 20)),
}


# ---- web -------------------------------------------------------------------

class WebHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path in PAGES:
            return self.reply(200, PAGES[path])
        if path.startswith("/echo"):
            # What the request carried: its target, agent and credentials.
            text = "target: %s\nagent: %s\nauthorization: %s\n" % (
                path, self.headers.get("User-Agent"), self.headers.get("Authorization"))
            return self.reply(200, text.encode())
        if path.startswith("/redirect/"):
            n = int(path.rsplit("/", 1)[1])
            return self.reply(302, b"moved", [("Location", "/redirect/%d" % (n - 1) if n > 1 else "/hello")])
        if path == "/loop":
            return self.reply(302, b"again", [("Location", "/loop")])
        if path == "/to-file":
            return self.reply(302, b"", [("Location", "file:///etc/hostname")])
        if path == "/missing":
            return self.reply(404, b"no such page\n")
        if path == "/empty":
            return self.reply(200)
        if path == "/silent":
            time.sleep(60)
            return
        if path == "/half":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"only part of it")
            self.wfile.flush()
            self.close_connection = True
            return
        if path == "/endless":
            self.send_response(200)
            self.end_headers()
            self.close_connection = True
            chunk = b"x" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                return
        return self.reply(404, b"unknown test page\n")


class WebServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are part of the tests


def tls_server(cert, key):
    server = WebServer((HOST, 0), WebHandler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


def start_web():
    servers = {
        "http": WebServer((HOST, 0), WebHandler),
        "https": tls_server(os.path.join(WORK, "server.pem"), os.path.join(WORK, "server.key")),
        "https_untrusted": tls_server(os.path.join(WORK, "rogue.pem"), os.path.join(WORK, "rogue.key")),
    }
    urls = {}
    for name, server in servers.items():
        threading.Thread(target=server.serve_forever, daemon=True).start()
        scheme = "http" if name == "http" else "https"
        urls[name] = "%s://%s:%d" % (scheme, HOST, server.server_address[1])
    return urls


# ---- ftp -------------------------------------------------------------------

FTP_USERS = {"alice": "s3cret", "bob@example.com": "p:w@d"}
ANON_PASSWORD = "visitorxy@"


def make_ftp_trees():
    anon = os.path.join(WORK, "ftp-anon")
    os.makedirs(os.path.join(anon, "sub", "deeper"), exist_ok=True)
    files = {
        "readme.txt": b"hello ftp\r\nsecond line\r\n",
        "data.bin": bytes(range(0, 256, 17)),
        "empty.txt": b"",
        "name with spaces.txt": b"spaced\n",
        "sub/inner.txt": b"inside\n",
    }
    for name, data in files.items():
        with open(os.path.join(anon, name), "wb") as f:
            f.write(data)
    homes = {}
    for user in FTP_USERS:
        homes[user] = os.path.join(WORK, "ftp-" + user.split("@")[0])
        os.makedirs(homes[user], exist_ok=True)
    return anon, homes


def ftp_handler(refuse=(), masquerade=None):
    from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler

    class Authorizer(DummyAuthorizer):
        def validate_authentication(self, username, password, handler):
            # Anonymous logins must give the client's fixed password.
            if username == "anonymous" and password != ANON_PASSWORD:
                raise AuthenticationFailed("wrong anonymous password")
            return DummyAuthorizer.validate_authentication(self, username, password, handler)

    anon, homes = make_ftp_trees()
    authorizer = Authorizer()
    authorizer.add_anonymous(anon)
    for user, password in FTP_USERS.items():
        authorizer.add_user(user, password, homes[user], perm="elradfmwMT")

    def refused(self, line):
        self.respond("502 Command not implemented.")

    attrs = {"authorizer": authorizer, "masquerade_address": masquerade, "log_prefix": ""}
    for cmd in refuse:
        attrs["ftp_" + cmd] = refused
    return type("Handler", (FTPHandler,), attrs)


def start_ftp():
    from pyftpdlib.servers import FTPServer
    servers = {
        "ftp": FTPServer((HOST, 0), ftp_handler()),
        # An older server: no PASV and no MLSD, so EPSV and LIST are used.
        "ftp_plain": FTPServer((HOST, 0), ftp_handler(refuse=("PASV", "MLSD"))),
        # Names a foreign host in its PASV replies, and has no EPSV.
        "ftp_masquerade": FTPServer((HOST, 0), ftp_handler(refuse=("EPSV",), masquerade="192.0.2.1")),
    }
    # All share one event loop; serving one serves them all.
    threading.Thread(target=servers["ftp"].serve_forever, daemon=True).start()
    return {name: "%s:%d" % (HOST, s.address[1]) for name, s in servers.items()}


# A listing in both formats, with the lines a client must skip.
ODD_LISTING = b"""total 3\r
drwxr-xr-x   2 u g  4096 Jan  1 00:00 .\r
drwxr-xr-x   2 u g  4096 Jan  1 00:00 ..\r
-rw-r--r--   1 u g    10 Jan  1 00:00 two  spaces.txt\r
lrwxrwxrwx   1 u g     4 Jan  1 00:00 link -> target\r
drwxr-xr-x   2 u g  4096 Jan  1 00:00 folder\r
crw-r--r--   1 u g  1, 3 Jan  1 00:00 device\r
-rw-r--r-- too few fields\r
type=file;size=3; machine.txt\r
Type=DIR;modify=20260101000000; Machine Dir\r
type=cdir; .\r
type=dir;no-space-after-facts\r
\r
"""


class ScriptedFtp:
    """An FTP server that logs anyone in, has no MLSD, and misbehaves on
    transfers: RETR /endless streams for ever, RETR of anything else sends
    part of a file and reports the transfer aborted, LIST /odd/ sends the
    listing above, and any other LIST hangs up half-way."""

    def __init__(self, conn):
        self.conn = conn
        self.data = None

    def send(self, text):
        self.conn.sendall(text.encode() + b"\r\n")

    def serve(self):
        self.send("220 scripted")
        for raw in self.conn.makefile("rb"):
            cmd, _, arg = raw.decode().strip().partition(" ")
            cmd = cmd.upper()
            if cmd == "USER":
                self.send("331 password please")
            elif cmd in ("PASS", "TYPE", "CWD"):
                self.send("230 fine" if cmd == "PASS" else "200 fine" if cmd == "TYPE" else "550 no")
            elif cmd == "PASV":
                self.data = socket.socket()
                self.data.bind((HOST, 0))
                self.data.listen(1)
                port = self.data.getsockname()[1]
                self.send("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port // 256, port % 256))
            elif cmd == "RETR" and arg == "/endless":
                self.send("150 here it comes")
                conn, _ = self.data.accept()
                try:
                    while True:
                        conn.sendall(b"z" * 65536)
                except OSError:
                    conn.close()
                return
            elif cmd == "RETR":
                self.send("150 here it comes")
                conn, _ = self.data.accept()
                conn.sendall(b"the first part")
                conn.close()
                self.send("426 Connection closed; transfer aborted.")
            elif cmd == "LIST" and arg == "/odd/":
                self.send("150 listing")
                conn, _ = self.data.accept()
                conn.sendall(ODD_LISTING)
                conn.close()
                self.send("226 done")
            elif cmd == "LIST":
                self.send("150 listing")
                conn, _ = self.data.accept()
                conn.sendall(b"-rw-r--r-- 1 u g 1 Jan 1 00:00 a.txt\r\n")
                conn.close()
                self.conn.sendall(b"22")
                self.conn.close()
                return
            else:
                self.send("502 no")


def scripted_ftp(conn):
    try:
        ScriptedFtp(conn).serve()
    except OSError:
        pass
    conn.close()


# ---- smtp ------------------------------------------------------------------

SMTP_USER, SMTP_PASSWORD = "dave", "smtp-pw"


def free_port():
    with socket.socket() as s:
        s.bind((HOST, 0))
        return s.getsockname()[1]


class MailLog:
    """Keeps what a server received, one JSON line per message, in
    WORK/smtp-NAME.log: the connection it came on, sender, recipients, the
    message as it arrived and how the client logged in."""

    def __init__(self, name):
        self.path = os.path.join(WORK, "smtp-%s.log" % name)
        self.connections = 0
        open(self.path, "w").close()

    async def handle_DATA(self, server, session, envelope):
        # Connections are numbered in the order they first send a message.
        if not hasattr(session, "kt_connection"):
            self.connections += 1
            session.kt_connection = self.connections
        record = {"connection": session.kt_connection, "from": envelope.mail_from, "to": envelope.rcpt_tos,
                  "data": envelope.original_content.decode("latin-1"),
                  "login": session.auth_data.decode() if isinstance(session.auth_data, bytes) else None,
                  "mechanism": getattr(session, "kt_mechanism", None)}
        with open(self.path, "a") as f:
            f.write(json.dumps(record) + "\n")
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    from aiosmtpd.smtp import AuthResult
    ok = auth_data.login == SMTP_USER.encode() and auth_data.password == SMTP_PASSWORD.encode()
    session.kt_mechanism = mechanism
    return AuthResult(success=ok, auth_data=auth_data.login if ok else None)


def start_smtp():
    from aiosmtpd.controller import Controller
    common = {"authenticator": authenticate, "auth_require_tls": False}
    servers = {
        # Logins by PLAIN or LOGIN, and mail without a login.
        "smtp": Controller(MailLog("smtp"), hostname=HOST, port=free_port(), **common),
        # Logins by LOGIN only, and none without.
        "smtp_login": Controller(MailLog("smtp_login"), hostname=HOST, port=free_port(), auth_required=True,
                                 auth_exclude_mechanism=["PLAIN"], **common),
    }
    for c in servers.values():
        c.start()
    return {name: "%s:%d" % (HOST, c.port) for name, c in servers.items()}


# ---- hostile peers ---------------------------------------------------------

def serve_raw(behaviour):
    """A listener whose every connection gets behaviour(conn) in a thread."""
    listener = socket.socket()
    listener.bind((HOST, 0))
    listener.listen(16)

    def loop():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=behaviour, args=(conn,), daemon=True).start()

    threading.Thread(target=loop, daemon=True).start()
    return "%s:%d" % (HOST, listener.getsockname()[1])


def silent(conn):
    # Accepts and never speaks.
    time.sleep(120)
    conn.close()


def endless_line(conn):
    # Bytes without a line feed, for ever.
    try:
        while True:
            conn.sendall(b"2" * 65536)
    except OSError:
        conn.close()


def half_reply(conn):
    conn.sendall(b"22")
    conn.close()


def scripted_pop(conn):
    """A POP3 server whose behaviour the user name picks: "endless" sends a
    message without end, "cut" hangs up inside one, "many" claims a million
    messages and gives none."""
    user = ""
    try:
        conn.sendall(b"+OK scripted\r\n")
        for raw in conn.makefile("rb"):
            cmd, _, arg = raw.decode().strip().partition(" ")
            cmd = cmd.upper()
            if cmd == "USER":
                user = arg
            if cmd == "STAT":
                conn.sendall(b"+OK 999999 0\r\n" if user == "many" else b"+OK 2 100\r\n")
            elif cmd == "RETR" and user == "many":
                conn.sendall(b"-ERR no such message\r\n")
            elif cmd == "RETR" and user == "endless":
                conn.sendall(b"+OK here\r\n")
                while True:
                    conn.sendall(b"more text\r\n" * 4096)
            elif cmd == "RETR":
                conn.sendall(b"+OK here\r\nSubject: cut\r\n\r\nthe first part")
                break
            else:
                conn.sendall(b"+OK\r\n")
    except OSError:
        pass
    conn.close()


def scripted_imap(conn):
    """An IMAP4 server whose FETCH the user name picks: "cut" hangs up inside
    a literal, "huge" sends a literal too large to be a message (holding a
    tagged reply) and then a small one, "absurd" announces an impossible
    literal, "chatty" sends untagged lines without end."""
    user = ""
    try:
        conn.sendall(b"* OK scripted\r\n")
        for raw in conn.makefile("rb"):
            tag, _, rest = raw.decode().strip().partition(" ")
            cmd, _, arg = rest.partition(" ")
            cmd = cmd.upper()
            if cmd == "LOGIN":
                user = arg.split(" ")[0].strip('"')
            if cmd != "FETCH":
                conn.sendall(b"%s OK done\r\n" % tag.encode())
            elif user == "cut":
                conn.sendall(b"* 1 FETCH (BODY[] {100}\r\nonly ten b")
                break
            elif user == "huge":
                inside = b"\r\na3 OK inside the literal\r\n"
                size = 33554432
                conn.sendall(b"* 1 FETCH (BODY[] {%d}\r\n" % size + inside + b"y" * (size - len(inside)) + b")\r\n")
                conn.sendall(b"* 2 FETCH (BODY[] {5}\r\nsmall)\r\na3 OK done\r\n")
            elif user == "absurd":
                conn.sendall(b"* 1 FETCH (BODY[] {99999999999999}\r\nabc")
            elif user == "chatty":
                while True:
                    conn.sendall(b"* OK still here\r\n" * 4096)
    except OSError:
        pass
    conn.close()


def start_hostile():
    return {
        "silent": serve_raw(silent),
        "endless_line": serve_raw(endless_line),
        "half_reply": serve_raw(half_reply),
        "ftp_scripted": serve_raw(scripted_ftp),
        "pop_scripted": serve_raw(scripted_pop),
        "imap_scripted": serve_raw(scripted_imap),
    }


# ---- main ------------------------------------------------------------------

def main():
    ports = {}
    ports.update(start_web())
    ports.update(start_ftp())
    ports.update(start_smtp())
    ports.update(start_hostile())
    sys.stdout.write(json.dumps(ports) + "\n")
    sys.stdout.flush()
    sys.stdin.read()


if __name__ == "__main__":
    main()
