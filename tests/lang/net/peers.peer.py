"""Peers for peers.k, each on its own loopback port: one that sends a little
and closes, one that resets the connection once spoken to, one that accepts and then
neither speaks nor reads, an echo server reachable over IPv6 only, a bulk
peer that sends and receives 8 MiB, and a caller that connects back to the
script's own listener over both address families."""
import hashlib
import socket
import struct
import sys
import threading

BULK = bytes((i * 7 + (i >> 8)) & 255 for i in range(1 << 16)) * 128  # 8 MiB
report = []
lock = threading.Lock()


def say(line):
    with lock:
        report.append(line)


def listener(family=socket.AF_INET, host="127.0.0.1"):
    s = socket.socket(family, socket.SOCK_STREAM)
    if family == socket.AF_INET6:
        s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    s.bind((host, 0))
    s.listen(4)
    s.settimeout(60)
    return s


def serve(sock, handler):
    def run():
        try:
            conn, _ = sock.accept()
            conn.settimeout(60)
            with conn:
                handler(conn)
        except Exception as e:  # reported in the compared output
            say(f"{handler.__name__}: {type(e).__name__}")
    t = threading.Thread(target=run)
    t.start()
    return t


def closes(conn):
    conn.sendall(b"partial")


def resets(conn):
    conn.recv(100)
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))


def silent(conn):
    # Holds the connection open without reading until the script hangs up.
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    done.wait(60)


def echo6(conn):
    conn.sendall(conn.recv(100))


def bulk(conn):
    # Takes the script's 8 MiB first: a script that has seen the end of
    # the stream can no longer write.
    got = hashlib.sha1()
    n = 0
    while n < len(BULK):
        data = conn.recv(65536)
        if not data:
            break
        n += len(data)
        got.update(data)
    say(f"bulk peer received {n} bytes, sha1 {got.hexdigest().upper()}")
    conn.sendall(BULK)


def streams(conn):
    # Sends without reading, so the script's reads come in full chunks.
    conn.sendall(BULK)


def calls_back(conn):
    # The script sends its listener's port; call it over each family.
    port = int(conn.recv(100).decode())
    for host, family in (("127.0.0.1", socket.AF_INET), ("::1", socket.AF_INET6)):
        with socket.create_connection((host, port), timeout=30) as c:
            c.sendall(f"hello over {host}".encode())
            say(f"callback over {host}: {c.recv(100).decode()}")


done = threading.Event()
servers = {
    "CLOSES": (listener(), closes),
    "RESETS": (listener(), resets),
    "SILENT": (listener(), silent),
    "ECHO6": (listener(socket.AF_INET6, "::1"), echo6),
    "BULK": (listener(), bulk),
    "STREAM": (listener(), streams),
    "CALLBACK": (listener(), calls_back),
}
threads = {name: serve(sock, handler) for name, (sock, handler) in servers.items()}
print(" ".join(f"{name}={sock.getsockname()[1]}" for name, (sock, _) in servers.items()), flush=True)
print(f"bulk peer sent {len(BULK)} bytes, sha1 {hashlib.sha1(BULK).hexdigest().upper()}")
for name, t in threads.items():
    if name != "SILENT":
        t.join(90)
done.set()
threads["SILENT"].join(10)
for line in sorted(report):
    print(line)
sys.stdout.flush()
