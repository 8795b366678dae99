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
import os
import socket
import socketserver
import ssl
import sys
import threading
import time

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
    return listener.getsockname()[1]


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


def start_hostile():
    return {
        "silent": serve_raw(silent),
        "endless_line": serve_raw(endless_line),
        "half_reply": serve_raw(half_reply),
    }


# ---- main ------------------------------------------------------------------

def main():
    ports = {}
    ports.update(start_web())
    ports.update(start_hostile())
    sys.stdout.write(json.dumps(ports) + "\n")
    sys.stdout.flush()
    sys.stdin.read()


if __name__ == "__main__":
    main()
