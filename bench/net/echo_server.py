# Echoes one message on each of 2000 connections, one after the other.
import socket

listener = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
listener.bind(("::", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
for _ in range(2000):
    conn, _ = listener.accept()
    conn.sendall(conn.recv(8192))
    conn.close()
listener.close()
